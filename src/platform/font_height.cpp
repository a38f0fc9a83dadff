#include "platform/font_height.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace {

// Cell height per em, measured once per face at a large size where rounding does not matter.
qreal cell_per_em(const QFont& font) {
    static QHash<QString, qreal> cache;
    const QString key = font.family() + QLatin1Char('/') + QString::number(font.weight()) +
                        (font.italic() ? QLatin1String("/i") : QLatin1String(""));
    const auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    QFont probe(font);
    probe.setPixelSize(100);
    const QFontMetricsF fm(probe);
    qreal ratio = (fm.ascent() + fm.descent()) / 100.0;
    if (!(ratio > 0.5 && ratio < 3)) ratio = 1.2;  // a broken face must not yield absurd sizes
    cache.insert(key, ratio);
    return ratio;
}

}  // namespace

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

QFont shrink_font_until(QFont font, const std::function<bool(const QFont&)>& fits, int min_pixels) {
    while (font.pixelSize() > min_pixels && !fits(font)) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QFont shrink_font_to_width(QFont font, const QString& text, int room, int min_pixels) {
    return shrink_font_until(
        std::move(font),
        [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(text) <= room; },
        min_pixels);
}
