/*
 * Draws the program's pictures in code into transparent, antialiased ARGB images and returns them
 * as pixmaps: the reserve glass, the check-engine lamp, the application icon at any size and the
 * full-screen caption buttons. Each drawing function makes its own image and painter through the
 * two helpers below, so calls share no state. The icon and the caption buttons are laid out on a
 * fixed grid (32 and 46 units). Their painter is scaled to the size asked for, so their
 * coordinates stay in grid units at every size.
 */
#include "shell/pictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

// Premultiplied ARGB filled with transparent, so every pixel left unpainted stays see-through when
// the pixmap lies over a panel.
QImage transparent_image(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void smooth(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// One lamp segment of the reserve indicator: lit with a soft highlight, or dark.
void draw_segment(QPainter& p, const QRectF& r, const QColor& lit_colour, bool lit) {
    // Every dark segment shares one grey, while a lit one takes the colour given. The gradient
    // runs top to bottom from a lighter tint (150% when lit, 115% when dark) down to the body
    // colour, which puts the highlight at the top.
    QColor body = lit ? lit_colour : QColor(0x4a, 0x4f, 0x55);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, body.lighter(lit ? 150 : 115));
    g.setColorAt(1, body);
    p.setPen(QPen(body.darker(160), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 2, 2);
}

}  // namespace

QPixmap draw_clips_picture(int level) {
    // Levels out of range, 6 and 7 among them, draw as level 0, where no segment is lit.
    if (level < 0 || level > 5) level = 0;
    QImage image = transparent_image(64, 64);
    QPainter p(&image);
    smooth(p);

    // The glass: a rounded tube holding five segments, reserve at the bottom.
    const QRectF glass(14.5, 3.5, 35, 57);
    p.setPen(QPen(QColor(0x2b, 0x30, 0x36), 1.5));
    p.setBrush(QColor(0x1e, 0x22, 0x27));
    p.drawRoundedRect(glass, 6, 6);

    const double gap = 2;
    // Five segments fill the glass less 4 px at top and bottom and four gaps: (57 - 8 - 8) / 5 =
    // 8.2 px each.
    const double height = (glass.height() - 8 - 4 * gap) / 5;
    for (int i = 0; i < 5; ++i) {
        // Segments stack upward from 4 px above the glass bottom, with i = 0 lowest; its top lies
        // at 60.5 - 4 - 8.2 = 48.3.
        const QRectF r(glass.left() + 5, glass.bottom() - 4 - (i + 1) * height - i * gap,
                       glass.width() - 10, height);
        const bool reserve = i == 0;
        // The red reserve segment lights only at level 1. Green segment i lights for level >= i +
        // 1, so level 1 lights none of them, level 2 lights one and level 5 lights all four.
        const bool lit = reserve ? level == 1 : level >= i + 1;
        draw_segment(p, r, reserve ? QColor(0xe5, 0x32, 0x2d) : QColor(0x2e, 0xc4, 0x4a), lit);
    }
    return QPixmap::fromImage(image);
}

QPixmap draw_check_engine_picture(bool lit) {
    const QColor colour = lit ? QColor(0xff, 0x98, 0x00) : QColor(0x9a, 0x9d, 0xa1);
    QImage image = transparent_image(70, 40);
    QPainter p(&image);
    smooth(p);

    // The engine seen from the side: block, valve cover with filler, intake on the left,
    // exhaust flare on the right.
    QPainterPath engine;
    engine.addRect(19, 9, 30, 18);                                          // block
    engine.addRect(23, 5, 20, 4);                                           // valve cover
    engine.addRect(30, 2, 6, 3);                                            // filler neck
    engine.addRect(13, 13, 6, 10);                                          // intake
    engine.addRect(9, 11, 3, 14);                                           // intake flange
    engine.addPolygon(QPolygonF({{49, 13}, {58, 8}, {58, 28}, {49, 23}}));  // exhaust
    // Winding fill plus simplified() merges the overlapping rectangles and the polygon into one
    // outline, so the pen draws no seams where the parts overlap.
    engine.setFillRule(Qt::WindingFill);
    p.setPen(QPen(colour.darker(135), 1));
    p.setBrush(colour);
    p.drawPath(engine.simplified());

    // A pixel size, not a point size, keeps the caption the same height in the 12 px strip under
    // the engine on any screen.
    QFont font("Arial");
    font.setPixelSize(10);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(0, 28, 70, 12), Qt::AlignCenter, "CHECK");
    return QPixmap::fromImage(image);
}

QPixmap draw_application_icon(int size) {
    QImage image = transparent_image(size, size);
    QPainter p(&image);
    smooth(p);
    // Everything from here on is drawn on a 32 x 32 grid; at size 64 each unit becomes 2 pixels.
    p.scale(size / 32.0, size / 32.0);

    // A blue tile with a gas flame.
    QLinearGradient tile(0, 0, 0, 32);
    tile.setColorAt(0, QColor(0x2f, 0x8c, 0xd8));
    tile.setColorAt(1, QColor(0x12, 0x4f, 0x8f));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);

    QPainterPath flame;
    flame.moveTo(17, 3);
    flame.cubicTo(19, 9, 24.5, 12, 24.5, 19.5);
    flame.cubicTo(24.5, 25, 20.5, 28.5, 16, 28.5);
    flame.cubicTo(11.5, 28.5, 7.5, 25, 7.5, 19.5);
    flame.cubicTo(7.5, 15.5, 9.5, 12.5, 11.5, 10.5);
    flame.cubicTo(11.5, 13.5, 12.5, 15.5, 14, 16.5);
    flame.cubicTo(13.5, 11, 14.5, 7, 17, 3);
    p.setBrush(Qt::white);
    p.drawPath(flame);

    // The blue core is the same flame, smaller, low in the white one.
    QTransform into_core;
    // Later transform calls act on points first. So translate(-7.5, -3) moves the flame's box
    // corner to the origin, the scale shrinks the 17 x 25.5 box (x 7.5 to 24.5, y 3 to 28.5) to 9
    // x 12.3, and this translate puts it at (11.5, 14.5).
    into_core.translate(11.5, 14.5);
    into_core.scale(9 / 17.0, 12.3 / 25.5);
    into_core.translate(-7.5, -3);
    const QPainterPath core = into_core.map(flame);
    p.setBrush(QColor(0x5b, 0xb8, 0xf5));
    p.drawPath(core);
    return QPixmap::fromImage(image);
}

QIcon application_icon() {
    QIcon icon;
    // Each size is drawn on its own rather than scaled from one pixmap, so small sizes stay sharp;
    // QIcon picks the nearest size for each use.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(draw_application_icon(size));
    return icon;
}

QPixmap draw_caption_button(caption_button button, bool hover, int size) {
    // Filled opaque rather than transparent, since the button face covers the whole square; hover
    // turns the close button red and the others a lighter grey.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    QColor background(0x3c, 0x46, 0x50);
    if (hover)
        background =
            button == caption_button::close ? QColor(0xe8, 0x11, 0x23) : QColor(0x5d, 0x6c, 0x7b);
    image.fill(background);
    QPainter p(&image);
    smooth(p);
    // The glyphs are laid out on a 46 x 46 grid and scaled to the size asked for, so the 2.2-unit
    // pen thickens with it.
    p.scale(size / 46.0, size / 46.0);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    switch (button) {
        case caption_button::minimise:
            p.drawLine(QPointF(15, 29), QPointF(31, 29));
            break;
        case caption_button::restore:
            p.drawRect(QRectF(14, 19, 13, 13));
            p.drawPolyline(QPolygonF({{18, 19}, {18, 15}, {31, 15}, {31, 28}, {27, 28}}));
            break;
        case caption_button::close:
            p.drawLine(QPointF(16, 16), QPointF(30, 30));
            p.drawLine(QPointF(30, 16), QPointF(16, 30));
            break;
    }
    return QPixmap::fromImage(image);
}
