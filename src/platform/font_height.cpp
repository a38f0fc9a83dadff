#include "platform/font_height.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The faces whose cells are measured in another face (measure_cells_as).
QHash<QString, QString>& cell_references() {
    static QHash<QString, QString> references;
    return references;
}

struct face_t {
    QString family;
    int weight;
    bool italic;
    qreal ratio;
};

std::vector<face_t>& measured_faces() {
    static std::vector<face_t> faces;
    return faces;
}

// Cell height per em, measured once per face at a large size where rounding does not matter.
// Looked up on every control of every layout pass: the few faces in use are compared in place
// rather than through a composed key.
qreal cell_per_em(const QFont& font) {
    std::vector<face_t>& faces = measured_faces();
    const QString family = font.family();
    const int weight = font.weight();
    const bool italic = font.italic();
    for (const face_t& f : faces)
        if (f.weight == weight && f.italic == italic && f.family == family) return f.ratio;
    QFont probe(font);
    probe.setPixelSize(100);
    const auto reference = cell_references().constFind(family);
    if (reference != cell_references().constEnd()) probe.setFamily(*reference);
    const QFontMetricsF fm(probe);
    qreal ratio = (fm.ascent() + fm.descent()) / 100.0;
    if (!(ratio > 0.5 && ratio < 3)) ratio = 1.2;  // a broken face must not yield absurd sizes
    faces.push_back({family, weight, italic, ratio});
    return ratio;
}

struct measure_key_t {
    QFont font;
    QString text;
    QRect rect;  // empty for a one-line advance
    int flags;
    bool operator==(const measure_key_t& o) const {
        return flags == o.flags && rect == o.rect && text == o.text && font == o.font;
    }
};

size_t qHash(const measure_key_t& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.font, k.text, k.rect.x(), k.rect.y(), k.rect.width(), k.rect.height(),
                      k.flags);
}

// Measurements of pixel-sized fonts; cleared when fonts are added or removed, and when it grows
// past any plausible set of captions (a long drag through many sizes).
QHash<measure_key_t, QRect>& measurements() {
    static QHash<measure_key_t, QRect> memory;
    static const bool watched = [] {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app,
                             [] { measurements().clear(); });
        return true;
    }();
    (void)watched;
    if (memory.size() > 20000) memory.clear();
    return memory;
}

template <class Measure>
QRect remembered(const QFont& font, const QString& text, const QRect& rect, int flags,
                 Measure measure) {
    if (font.pixelSize() <= 0) return measure();
    QHash<measure_key_t, QRect>& memory = measurements();
    measure_key_t key{font, text, rect, flags};
    const auto it = memory.constFind(key);
    if (it != memory.constEnd()) return *it;
    const QRect r = measure();
    memory.insert(std::move(key), r);
    return r;
}

}  // namespace

void measure_cells_as(const QString& face, const QString& reference) {
    QHash<QString, QString>& references = cell_references();
    if (face == reference ? !references.remove(face) : references.value(face) == reference) return;
    if (face != reference) references.insert(face, reference);
    std::erase_if(measured_faces(), [&](const face_t& f) { return f.family == face; });
}

int font_pixel_size(const QFont& font, int cell_height) {
    if (cell_height < 0) return -cell_height;
    const int px = int(std::lround(cell_height / cell_per_em(font)));
    return px < 1 ? 1 : px;
}

QFont font_with_cell_height(QFont font, int cell_height) {
    if (cell_height != 0) font.setPixelSize(font_pixel_size(font, cell_height));
    return font;
}

int font_cell_height(const QFont& font) {
    const QFontMetricsF fm(font);
    return int(std::lround(fm.ascent() + fm.descent()));
}

int text_advance(const QFont& font, const QString& text) {
    return remembered(font, text, QRect(), -1,
                      [&] { return QRect(0, 0, QFontMetrics(font).horizontalAdvance(text), 0); })
        .width();
}

QRect text_bounds(const QFont& font, const QRect& rect, int flags, const QString& text) {
    return remembered(font, text, rect, flags,
                      [&] { return QFontMetrics(font).boundingRect(rect, flags, text); });
}

QFont shrink_font_until(QFont font, const std::function<bool(const QFont&)>& fits, int min_pixels) {
    while (font.pixelSize() > min_pixels && !fits(font)) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QFont shrink_font_to_width(QFont font, const QString& text, int room, int min_pixels) {
    return shrink_font_until(
        std::move(font), [&](const QFont& f) { return text_advance(f, text) <= room; }, min_pixels);
}

QFont shrink_font_to_last_resort(QFont font, const std::function<bool(const QFont&)>& fits) {
    QFont shrunk = shrink_font_until(std::move(font), fits);
    if (fits(shrunk)) return shrunk;
    QFont smaller = shrink_font_until(shrunk, fits, last_resort_font_pixels);
    return fits(smaller) ? smaller : shrunk;
}

line_fit_t fit_on_one_or_two_lines(const QFont& font,
                                   const std::function<bool(const QFont&)>& one_line,
                                   const std::function<bool(const QFont&)>& two_lines) {
    // A font not yet sized by the layout is left as it is.
    if (font.pixelSize() <= 0 || one_line(font)) return {font, false};
    // A way that does not fit at the smallest size goes down to the last resort; it is taken
    // there only where the other way does not fit at a larger size.
    QFont single = shrink_font_to_last_resort(font, one_line);
    QFont wrapped = shrink_font_to_last_resort(font, two_lines);
    // Two lines where they give the larger size, or where one line does not fit at the smallest.
    if (two_lines(wrapped) && (wrapped.pixelSize() > single.pixelSize() || !one_line(single)))
        return {std::move(wrapped), true};
    return {std::move(single), false};
}

namespace {

// Whether `a` and `b` hold the attribute `bit` (one QFont::ResolveProperties flag) at the same
// value; an attribute not known here counts as different.
bool same_attribute(const QFont& a, const QFont& b, uint bit) {
    switch (bit) {
        case QFont::FamilyResolved:
            return a.family() == b.family();
        case QFont::FamiliesResolved:
            return a.families() == b.families();
        case QFont::SizeResolved:
            return a.pixelSize() == b.pixelSize() && a.pointSizeF() == b.pointSizeF();
        case QFont::StyleHintResolved:
            return a.styleHint() == b.styleHint();
        case QFont::StyleStrategyResolved:
            return a.styleStrategy() == b.styleStrategy();
        case QFont::WeightResolved:
            return a.weight() == b.weight();
        case QFont::StyleResolved:
            return a.style() == b.style();
        case QFont::UnderlineResolved:
            return a.underline() == b.underline();
        case QFont::OverlineResolved:
            return a.overline() == b.overline();
        case QFont::StrikeOutResolved:
            return a.strikeOut() == b.strikeOut();
        case QFont::FixedPitchResolved:
            return a.fixedPitch() == b.fixedPitch();
        case QFont::StretchResolved:
            return a.stretch() == b.stretch();
        case QFont::KerningResolved:
            return a.kerning() == b.kerning();
        case QFont::CapitalizationResolved:
            return a.capitalization() == b.capitalization();
        case QFont::LetterSpacingResolved:
            return a.letterSpacing() == b.letterSpacing() &&
                   a.letterSpacingType() == b.letterSpacingType();
        case QFont::WordSpacingResolved:
            return a.wordSpacing() == b.wordSpacing();
        case QFont::HintingPreferenceResolved:
            return a.hintingPreference() == b.hintingPreference();
        case QFont::StyleNameResolved:
            return a.styleName() == b.styleName();
        default:
            return false;
    }
}

}  // namespace

uint parents_font_attributes(const QWidget* w, const QFont& font, uint among) {
    const QWidget* parent = w->parentWidget();
    // A window takes nothing from its parent's font; under a style sheet Qt merges the sheet's
    // font, the widget's and its parent's by rules of its own, and everything counts as the
    // widget's.
    if (!parent || w->isWindow() || w->testAttribute(Qt::WA_StyleSheet) ||
        parent->testAttribute(Qt::WA_StyleSheet))
        return 0;
    const QFont& inherited = parent->font();
    const uint shared = font.resolveMask() & inherited.resolveMask() & among;
    if (!shared) return 0;
    // A control that set nothing itself holds every attribute at its parent's value; `font` is
    // its font() or a change of it, whose changed attributes are not asked about.
    if (!w->testAttribute(Qt::WA_SetFont)) return shared;
    // Each attribute compared by itself: the layout pass asks this of every control it resizes,
    // and a trial resolve of the font would allocate and compare a whole font each time.
    uint taken = 0;
    for (uint bit = 1; bit <= QFont::AllPropertiesResolved; bit <<= 1)
        if ((shared & bit) && same_attribute(font, inherited, bit)) taken |= bit;
    return taken;
}

void set_widget_font(QWidget* w, const QFont& wanted, uint own) {
    QFont font(wanted);
    font.setResolveMask(wanted.resolveMask() & ~parents_font_attributes(w, wanted, ~own));
    w->setFont(font);
}

void set_widget_font_size(QWidget* w, const QFont& sized) {
    if (w->font().pixelSize() == sized.pixelSize() && w->font() == sized) return;
    set_widget_font(w, sized, QFont::SizeResolved);
}

namespace {

// The first row and the row past the last that hold ink. A pixel at a quarter of full ink or more
// is part of a glyph; the faint edge of smoothing alone is not.
std::pair<int, int> ink_rows(const QImage& image) {
    int top = 0;
    int bottom = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        if (std::any_of(row, row + image.width(), [](uchar a) { return a >= 64; })) {
            if (bottom == 0) top = y;
            bottom = y + 1;
        }
    }
    return {top, bottom};
}

// A text drawn in a rectangle, as a key of measurements.
struct drawn_text_t {
    QFont font;
    QString text;
    QSize room;
    int flags;
    bool operator==(const drawn_text_t&) const = default;
};
size_t qHash(const drawn_text_t& d, size_t seed = 0) {
    return qHashMulti(seed, d.font, d.text, d.room.width(), d.room.height(), d.flags);
}

}  // namespace

int centred_ink_height(const QFont& font, const QString& text) {
    // Asked at every pass of the captions that can run short of height: remembered.
    static QHash<QPair<QFont, QString>, int> measured;
    if (measured.size() > 4000) measured.clear();
    const auto key = qMakePair(font, text);
    if (const auto it = measured.constFind(key); it != measured.constEnd()) return *it;
    const QFontMetricsF fm(font);
    const int line = int(std::ceil(fm.ascent() + fm.descent()));
    const int baseline = 2 * line;
    QImage image(int(std::ceil(fm.horizontalAdvance(text))) + 2 * line, 4 * line,
                 QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(QPointF(line, baseline), text);
    }
    const auto [top, bottom] = ink_rows(image);
    int need = 0;
    if (top < bottom) {
        // The middle of the line, as far above the baseline as Qt centres it.
        const qreal middle = baseline - (fm.ascent() - fm.descent()) / 2;
        need = int(std::ceil(2 * std::max(middle - top, bottom - middle)));
    }
    measured.insert(key, need);
    return need;
}

QRect label_text_rect(const QLabel* label, const QFont& font) {
    const int margin = label->margin();
    QRect rect = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent <= 0) return rect;
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (align & Qt::AlignLeft) rect.setLeft(rect.left() + indent);
    if (align & Qt::AlignRight) rect.setRight(rect.right() - indent);
    if (align & Qt::AlignTop) rect.setTop(rect.top() + indent);
    if (align & Qt::AlignBottom) rect.setBottom(rect.bottom() - indent);
    return rect;
}

ink_rows_t drawn_ink_rows(const QFont& font, QSize room, int flags, const QString& text) {
    // Asked for each size a fit tries, at every pass of the captions and panels that fit their
    // texts.
    static QHash<drawn_text_t, ink_rows_t> measured;
    if (measured.size() > 4000) measured.clear();
    const drawn_text_t key{font, text, room, flags};
    if (const auto it = measured.constFind(key); it != measured.constEnd()) return *it;
    // Drawn unclipped, with room around the rectangle for whatever leaves it, at whole pixels from
    // it as on a widget, so that the glyphs fall on the same rows.
    const int margin = 4 * QFontMetrics(font).lineSpacing();
    QImage image(room.width() + 2 * margin, room.height() + 2 * margin, QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(QRect(QPoint(margin, margin), room), flags | Qt::TextDontClip, text);
    }
    const auto [top, bottom] = ink_rows(image);
    const ink_rows_t rows = top < bottom ? ink_rows_t{top - margin, bottom - margin} : ink_rows_t{};
    measured.insert(key, rows);
    return rows;
}

bool label_shows_whole(const QLabel* label, const QFont& font, bool wrapped) {
    const QString text = label->text();
    const QSize room = label_text_rect(label, font).size();
    const int wrap = wrapped ? int(Qt::TextWordWrap) : 0;
    const QRect need = text_bounds(font, QRect(QPoint(), room), wrap, text);
    const int pitch = std::max(1, QFontMetrics(font).lineSpacing());
    const int lines = (need.height() + pitch / 2) / pitch;
    return need.width() <= room.width() && lines <= (wrapped ? 2 : 1) &&
           drawn_ink_rows(font, room, int(label->alignment()) | wrap, text).inside(room.height());
}
