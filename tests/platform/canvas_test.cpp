/*
 * Tests the canvas drawing layer: colour conversion between TColor values and QColor, and how
 * FillRect, Rectangle, dotted lines, Polyline, Ellipse and TextOut paint, checked pixel by pixel.
 * Each drawing test hands a lambda to canvas_image, which draws on a new bitmap's canvas and
 * returns its image. inked reduces that image to the bounding box of its non-white pixels, which
 * most tests compare with the coordinates they drew. The last test checks that
 * font_with_cell_height and TextHeight give the asked cell height within one pixel.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/font_height.h"

namespace {

// Draws with `draw` on a new w x h bitmap, 20 x 20 unless given. The test lambdas capture nothing,
// so they convert to this function pointer.
QImage canvas_image(void (*draw)(TCanvas&), int w = 20, int h = 20) {
    TBitmap bmp;
    bmp.SetSize(w, h);
    draw(bmp.Canvas);
    return bmp.image();
}

bool is(const QImage& img, int x, int y, QColor c) {
    return img.pixelColor(x, y) == c;
}

// Bounding box of the pixels that are not white.
QRect inked(const QImage& img) {
    // An empty QRect united with each one-pixel rect grows into the smallest box holding them all.
    // With no ink it stays empty, which the TextOut test checks before reading its edges.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(Colour, ConvertsBlueGreenRedValues) {
    // TColor keeps red in its low byte: 0x0456FF gives red 0xFF, green 0x56 = 86 and blue 0x04.
    EXPECT_EQ(to_qcolor(TColor(0x0000FF)), QColor(255, 0, 0));
    EXPECT_EQ(to_qcolor(TColor(0xFF0000)), QColor(0, 0, 255));
    EXPECT_EQ(to_qcolor(TColor(0x0456FF)), QColor(255, 86, 4));
    EXPECT_EQ(to_qcolor(TColor(13485502)), QColor(0xBE, 0xC5, 0xCD));
    EXPECT_EQ(from_qcolor(QColor(255, 86, 4)), TColor(0x0456FF));
}

TEST(Canvas, FillRectLeavesTheRightAndBottomEdgeOut) {
    const QImage img = canvas_image([](TCanvas& c) {
        c.Brush.Color = clBlack;
        c.FillRect(2, 3, 6, 8);
    });
    // FillRect(2, 3, 6, 8) inks x 2..5 and y 3..7, because the right and bottom coordinates are
    // left out.
    EXPECT_EQ(inked(img), QRect(QPoint(2, 3), QPoint(5, 7)));
}

TEST(Canvas, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    const QImage img = canvas_image([](TCanvas& c) {
        c.Pen.Color = clRed;
        c.Brush.Color = clBlue;
        c.Rectangle(1, 1, 6, 6);
    });
    // The outline also stops one short of the corner (6, 6), so its last column and row are at 5.
    EXPECT_EQ(inked(img), QRect(QPoint(1, 1), QPoint(5, 5)));
    EXPECT_TRUE(is(img, 1, 3, Qt::red));
    EXPECT_TRUE(is(img, 5, 3, Qt::red));
    EXPECT_TRUE(is(img, 3, 5, Qt::red));
    EXPECT_TRUE(is(img, 3, 3, Qt::blue));
}

TEST(Canvas, AClearBrushLeavesTheInsideAlone) {
    const QImage img = canvas_image([](TCanvas& c) {
        c.Brush.Color = clBlack;
        c.FillRect(0, 0, 20, 20);
        c.Brush.Style = bsClear;
        c.Pen.Color = clLime;
        c.Rectangle(2, 2, 10, 10);
    });
    EXPECT_TRUE(is(img, 2, 5, Qt::green));
    EXPECT_TRUE(is(img, 5, 5, Qt::black));
}

TEST(Canvas, DottedPensLeaveGaps) {
    const QImage img = canvas_image([](TCanvas& c) {
        c.Pen.Style = psDot;
        c.MoveTo(0, 5);
        c.LineTo(19, 5);
    });
    int inked_pixels = 0;
    // Counting x 0..18 of row 5 and asking for between 4 and 14 inked pixels shows gaps without
    // fixing the dot pattern.
    for (int x = 0; x < 19; ++x) inked_pixels += img.pixelColor(x, 5) != QColor(Qt::white);
    EXPECT_GT(inked_pixels, 3);
    EXPECT_LT(inked_pixels, 15);
}

TEST(Canvas, PolylineAndEllipseStayInsideTheirPoints) {
    const QImage line = canvas_image([](TCanvas& c) {
        const QPoint pts[] = {{2, 2}, {10, 2}, {10, 8}};
        c.Polyline(pts, 3);
    });
    EXPECT_TRUE(is(line, 6, 2, Qt::black));
    EXPECT_TRUE(is(line, 10, 5, Qt::black));
    const QImage ellipse = canvas_image([](TCanvas& c) {
        c.Brush.Color = clRed;
        c.Ellipse(2, 4, 18, 12);
    });
    // The ellipse's box also leaves out its right and bottom edges, (18, 12).
    EXPECT_TRUE(QRect(QPoint(2, 4), QPoint(17, 11)).contains(inked(ellipse)));
    EXPECT_TRUE(is(ellipse, 10, 8, Qt::red));
}

TEST(Canvas, TextOutPutsTheTextCellAtTheTopLeftPoint) {
    const QImage img = canvas_image(
        [](TCanvas& c) {
            c.Font.Height = 20;
            c.Font.Color = clBlack;
            c.Brush.Style = bsClear;
            c.TextOut(10, 20, QStringLiteral("Hg"));
        },
        80, 60);
    const QRect ink = inked(img);
    ASSERT_FALSE(ink.isEmpty());
    // With a 20-pixel cell placed at (10, 20), the ink must lie right of and below that point and
    // end before row 40.
    EXPECT_GE(ink.left(), 10);
    EXPECT_GE(ink.top(), 20);
    EXPECT_LT(ink.bottom(), 40);
}

TEST(Canvas, TextOutPaintsTheBrushBehindTheText) {
    const QImage img = canvas_image(
        [](TCanvas& c) {
            c.Font.Height = 16;
            c.Brush.Color = clYellow;
            c.TextOut(5, 5, QStringLiteral("ab"));
        },
        60, 40);
    // (5, 5) is the text cell's top-left corner, so it is yellow from the brush even where no
    // glyph is drawn.
    EXPECT_TRUE(is(img, 5, 5, Qt::yellow));
}

TEST(FontHeight, CellHeightsComeOutAsAsked) {
    for (const char* family : {"Arial", "Carlito", "DejaVu Sans"}) {
        for (int h : {11, 13, 16, 26, 40}) {
            const QFont f = font_with_cell_height(QFont(QString::fromLatin1(family)), h);
            EXPECT_NEAR(font_cell_height(f), h, 1) << family << " " << h;
        }
    }
    TCanvas c;
    c.Font.Height = 26;
    EXPECT_NEAR(c.TextHeight(QStringLiteral("X")), 26, 1);
}

}  // namespace
