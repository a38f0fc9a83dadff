/*
 * Implements TCanvas, a drawing layer with fixed pen, brush and text conventions over QPainter,
 * and TBitmap's picture handling. Every drawing call first goes through begin(), which uses the
 * caller's painter if one was set, or else opens an owned painter on device_ on first use;
 * release() ends that owned painter so the device can be read or resized. Pen, brush and font
 * fields are converted at each call, and the font conversion is cached, keyed by the TFont it came
 * from.
 */
#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "platform/font_height.h"

namespace {

// Color is not compared, so a change of text colour alone keeps the cached QFont.
bool same_font(const TFont& a, const TFont& b) {
    return a.Name == b.Name && a.Height == b.Height && a.Bold == b.Bold && a.Italic == b.Italic;
}

}  // namespace

TCanvas::TCanvas(QPaintDevice* device) : device_(device) {}

TCanvas::~TCanvas() {
    release();
}

// The device and an external painter never coexist: each setter clears the other after closing the
// owned painter.
void TCanvas::set_device(QPaintDevice* device) {
    release();
    external_ = nullptr;
    device_ = device;
}

void TCanvas::set_painter(QPainter* painter) {
    release();
    device_ = nullptr;
    external_ = painter;
}

void TCanvas::release() {
    if (own_) {
        own_->end();
        own_.reset();
    }
}

// True when a painter is ready. A device with no area is refused before opening a painter, and a
// failed open leaves own_ empty so the next call tries again.
bool TCanvas::begin() {
    if (external_) return true;
    if (own_) return true;
    if (!device_) return false;
    if (device_->width() <= 0 || device_->height() <= 0) return false;
    own_ = std::make_unique<QPainter>();
    if (!own_->begin(device_)) {
        own_.reset();
        return false;
    }
    return true;
}

// The fallback painter is never begun and is shared by every canvas.
QPainter& TCanvas::painter() {
    begin();
    if (external_) return *external_;
    if (own_) return *own_;
    // Nothing to draw on: hand out a painter that draws nowhere.
    static QPainter idle;
    return idle;
}

// The QFont is rebuilt only when the fields in Font differ from those it was built from; it is
// then sized to the cell height Font.Height.
QFont TCanvas::qfont() {
    if (!font_valid_ || !same_font(font_key_, Font)) {
        QFont f;
        if (!Font.Name.isEmpty()) f.setFamily(Font.Name);
        f.setBold(Font.Bold);
        f.setItalic(Font.Italic);
        font_cache_ = font_with_cell_height(f, Font.Height);
        font_key_ = Font;
        font_valid_ = true;
    }
    return font_cache_;
}

// Storing the given font as the cache with its own key makes qfont() return this exact QFont until
// Font is changed.
void TCanvas::set_font(const QFont& font, TColor colour) {
    Font.Name = font.family();
    Font.Height = font_cell_height(font);
    Font.Bold = font.bold();
    Font.Italic = font.italic();
    Font.Color = colour;
    font_cache_ = font;
    font_key_ = Font;
    font_valid_ = true;
}

// A width of 0 draws like 1; wide pens get round caps and joins. Dash patterns are in units of the
// pen width, as QPen counts them.
void TCanvas::apply_pen() {
    QPainter& p = painter();
    if (Pen.Style == psClear) {
        p.setPen(Qt::NoPen);
        return;
    }
    QPen pen(to_qcolor(Pen.Color));
    const int w = Pen.Width < 1 ? 1 : Pen.Width;
    pen.setWidth(w);
    pen.setCapStyle(w > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(w > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    switch (Pen.Style) {
        case psDash:
            pen.setDashPattern({6, 2});
            break;
        case psDot:
            pen.setDashPattern({1, 2});
            break;
        case psDashDot:
            pen.setDashPattern({6, 2, 1, 2});
            break;
        case psDashDotDot:
            pen.setDashPattern({6, 2, 1, 2, 1, 2});
            break;
        default:
            break;
    }
    p.setPen(pen);
}

void TCanvas::apply_no_pen() {
    painter().setPen(Qt::NoPen);
}

void TCanvas::apply_brush() {
    QPainter& p = painter();
    if (Brush.Style == bsClear)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(to_qcolor(Brush.Color));
}

void TCanvas::MoveTo(int x, int y) {
    PenPos = QPoint(x, y);
}

// PenPos moves even when there is nothing to draw on.
void TCanvas::LineTo(int x, int y) {
    if (begin()) {
        apply_pen();
        painter().drawLine(PenPos, QPoint(x, y));
    }
    PenPos = QPoint(x, y);
}

// Rectangle(0, 0, 10, 5) fills 10 x 5 pixels, then outlines QRectF(0.5, 0.5, 9, 4), running
// through columns 0..9 and rows 0..4.
void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (!begin() || right <= left || bottom <= top) return;
    QPainter& p = painter();
    if (Brush.Style != bsClear)
        p.fillRect(QRect(left, top, right - left, bottom - top), to_qcolor(Brush.Color));
    if (Pen.Style == psClear) return;
    apply_pen();
    p.setBrush(Qt::NoBrush);
    // The outline runs through the outermost pixels (centred there for wide pens).
    p.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
}

void TCanvas::FillRect(int left, int top, int right, int bottom) {
    if (!begin() || right <= left || bottom <= top || Brush.Style == bsClear) return;
    painter().fillRect(QRect(left, top, right - left, bottom - top), to_qcolor(Brush.Color));
}

// Uses the brush colour whatever the brush style, and never the pen.
void TCanvas::FrameRect(int left, int top, int right, int bottom) {
    if (!begin() || right <= left || bottom <= top) return;
    QPainter& p = painter();
    const QColor c = to_qcolor(Brush.Color);
    p.fillRect(QRect(left, top, right - left, 1), c);
    p.fillRect(QRect(left, bottom - 1, right - left, 1), c);
    p.fillRect(QRect(left, top, 1, bottom - top), c);
    p.fillRect(QRect(right - 1, top, 1, bottom - top), c);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (!begin() || right <= left || bottom <= top) return;
    QPainter& p = painter();
    apply_pen();
    apply_brush();
    p.drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
}

void TCanvas::Polyline(const QPoint* points, int count) {
    if (!begin() || count < 2) return;
    apply_pen();
    painter().drawPolyline(points, count);
    PenPos = points[count - 1];
}

void TCanvas::Polygon(const QPoint* points, int count) {
    // Unlike Polyline, PenPos is left where it was.
    if (!begin() || count < 2) return;
    apply_pen();
    apply_brush();
    painter().drawPolygon(points, count);
}

// The background covers the text's advance by one line height, the text is drawn on its baseline
// at y + ascent, and PenPos moves to the text's right end.
void TCanvas::TextOut(int x, int y, const QString& text) {
    if (!begin()) return;
    QPainter& p = painter();
    const QFont f = qfont();
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text);
    if (Brush.Style != bsClear) p.fillRect(QRect(x, y, w, fm.height()), to_qcolor(Brush.Color));
    p.setFont(f);
    p.setPen(to_qcolor(Font.Color));
    p.drawText(QPoint(x, y + fm.ascent()), text);
    PenPos = QPoint(x + w, y);
}

int TCanvas::TextWidth(const QString& text) {
    return QFontMetrics(qfont()).horizontalAdvance(text);
}

// The text is not looked at: every string gets the font's line height.
int TCanvas::TextHeight(const QString&) {
    return QFontMetrics(qfont()).height();
}

QSize TCanvas::TextExtent(const QString& text) {
    const QFontMetrics fm(qfont());
    return QSize(fm.horizontalAdvance(text), fm.height());
}

void TCanvas::Draw(int x, int y, const QImage& image) {
    if (begin()) painter().drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const QRect& target, const QImage& image) {
    if (begin()) painter().drawImage(target, image);
}

// The painter is ended even when the size is unchanged; a new size discards the old contents, and
// negative sizes become 0.
void TBitmap::SetSize(int width, int height) {
    Canvas.release();
    if (width == image_.width() && height == image_.height()) return;
    image_ = QImage(width > 0 ? width : 0, height > 0 ? height : 0, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

const QImage& TBitmap::image() {
    // Ending the painter here flushes pending drawing into image_; the next drawing call opens a
    // new one.
    Canvas.release();
    return image_;
}
