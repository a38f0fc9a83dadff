#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "platform/colour.h"

class QPainter;
class QPaintDevice;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;  // 0 draws one pixel wide, like 1
    TPenStyle Style = psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TFont {
    QString Name;    // empty: the application's font family
    int Height = 0;  // cell height in pixels (ascent + descent); 0: the application's size
    bool Bold = false;
    bool Italic = false;
    TColor Color = clWindowText;
};

// A painter with the drawing conventions the paint handlers are written against:
// - Rectangle, FillRect and Ellipse take (left, top, right, bottom) with right and bottom
//   excluded; Rectangle outlines with the pen and fills with the brush;
// - TextOut puts the top-left corner of the text cell at (x, y), on the brush colour unless the
//   brush is clear;
// - the pen, brush and font are plain fields, read at every drawing call.
// The canvas draws onto a QPaintDevice (usually the QImage of a TBitmap), opening its painter
// on first use and closing it at release(); or onto a painter that somebody else holds.
class TCanvas {
  public:
    TPen Pen;
    TBrush Brush;
    TFont Font;

    explicit TCanvas(QPaintDevice* device = nullptr);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Draw on `device` from now on (closes the current painter).
    void set_device(QPaintDevice* device);
    // Draw through a painter owned by the caller (for example inside a paint event) until
    // set_device or another set_painter.
    void set_painter(QPainter* painter);
    // Ends painting on the device, so that the device can be read, copied or resized.
    void release();

    QPoint PenPos;
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const QRect& r) {
        Rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    void FillRect(int left, int top, int right, int bottom);
    void FillRect(const QRect& r) {
        FillRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    void FrameRect(int left, int top, int right, int bottom);  // one pixel, brush colour
    void Ellipse(int left, int top, int right, int bottom);
    void Polyline(const QPoint* points, int count);
    void Polyline(const std::vector<QPoint>& points) {
        Polyline(points.data(), int(points.size()));
    }
    void Polygon(const QPoint* points, int count);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text);
    int TextHeight(const QString& text);
    QSize TextExtent(const QString& text);
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const QRect& target, const QImage& image);

    // The font as Qt sees it (face, bold, italic, cell height converted).
    QFont qfont();
    // Takes over a control's font exactly as it is (and its text colour).
    void set_font(const QFont& font, TColor colour);
    // The open painter with no state applied, for drawing the conventions above do not cover.
    QPainter& painter();

  private:
    bool begin();
    void apply_pen();
    void apply_no_pen();
    void apply_brush();

    QPaintDevice* device_ = nullptr;
    std::unique_ptr<QPainter> own_;
    QPainter* external_ = nullptr;
    QFont font_cache_;
    TFont font_key_;
    bool font_valid_ = false;
};

// An off-screen picture with its own canvas.
class TBitmap {
  public:
    TBitmap() : Canvas(&image_) {}
    // The picture goes before the canvas; a painter still open on it is ended first.
    ~TBitmap() { Canvas.release(); }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    TCanvas Canvas;

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // Resizes the picture; new contents are white.
    void SetSize(int width, int height);
    // The picture with every drawing call so far applied.
    const QImage& image();

  private:
    QImage image_;
};
