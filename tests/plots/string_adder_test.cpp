/*
 * Tests string_adder_t, which collects coloured text labels with their rectangles and places them
 * for drawing. sort orders the labels, fit_vertically keeps each one inside the bitmap height, and
 * resolve_overlaps moves a label that covers another to the right. resolve_overlaps also reports
 * the bounding boxes of labels that overlapped as clusters. The placed helper runs those three
 * steps in that order and returns the rectangles in the order they were added.
 */
#include "plots/string_adder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "platform/canvas.h"

namespace {

using rect_t = string_adder_t::priv_rect_t;

// Fits and separates labels of known extents on a bitmap 200 pixels high.
std::vector<rect_t> placed(const std::vector<rect_t>& added, int height = 200,
                           std::vector<rect_t>* clusters = nullptr) {
    string_adder_t adder;
    int n = 0;
    for (const rect_t& r : added) adder.add(QString::number(n++), r, clBlack);
    adder.sort();
    adder.fit_vertically(height);
    adder.resolve_overlaps();
    // Back in the order they were added (the texts are their numbers).
    std::vector<rect_t> out(added.size());
    // Sorting reorders the labels, so each result goes back to the slot named by its text.
    for (const auto& l : adder.labels()) out[static_cast<std::size_t>(l.text.toInt())] = l.rect;
    if (clusters != nullptr) *clusters = adder.clusters();
    return out;
}

TEST(StringAdder, RectanglesThatShareOnlyAnEdgeDoNotOverlap) {
    EXPECT_FALSE(rect_t(0, 0, 10, 13).overlaps(rect_t(0, 13, 10, 13)));
    EXPECT_FALSE(rect_t(0, 0, 10, 13).overlaps(rect_t(10, 0, 10, 13)));
    EXPECT_TRUE(rect_t(0, 0, 10, 13).overlaps(rect_t(9, 12, 10, 13)));
    // Rectangles are half-open: a shared edge is no overlap, one shared pixel at (9, 12) is, and a
    // zero-width rectangle overlaps nothing.
    EXPECT_FALSE(rect_t(0, 0, 0, 13).overlaps(rect_t(0, 0, 10, 13)));  // an empty text
}

TEST(StringAdder, KeepsLabelsInsideTheBitmapsHeight) {
    const auto r = placed({{0, -5, 40, 13}, {100, 95, 40, 13}}, 100);
    // Tops are clamped to 0 through height - 13, so -5 becomes 0 and 95 becomes 87.
    EXPECT_EQ(r[0], rect_t(0, 0, 40, 13));
    EXPECT_EQ(r[1], rect_t(100, 87, 40, 13));
}

TEST(StringAdder, PushesCoveringLabelsRightPastTheirCluster) {
    struct case_t {
        const char* what;
        std::vector<rect_t> added;
        std::vector<rect_t> placed;
        std::vector<rect_t> clusters;
    };
    // A moved label starts at the right edge of the cluster it overlaps: 40, then 40 + 30 = 70. A
    // cluster is the box around its labels; y 50 to 58 + 13 gives a height of 21. A label clear of
    // every placed rectangle stays put and forms its own cluster, even when it lies inside another
    // cluster's box.
    const case_t cases[] = {
        {"two names",
         {{0, 50, 40, 13}, {0, 58, 30, 13}},
         {{0, 50, 40, 13}, {40, 58, 30, 13}},
         {{0, 50, 70, 21}}},
        {"a third covering the first",
         {{0, 50, 40, 13}, {0, 58, 30, 13}, {0, 60, 50, 13}},
         {{0, 50, 40, 13}, {40, 58, 30, 13}, {70, 60, 50, 13}},
         {{0, 50, 120, 23}}},
        {"a third inside the box but clear of both names",
         {{0, 50, 40, 13}, {0, 58, 30, 13}, {0, 66, 20, 13}},
         {{0, 50, 40, 13}, {40, 58, 30, 13}, {0, 66, 20, 13}},
         {{0, 50, 70, 21}, {0, 66, 20, 13}}},
        {"one at the bottom edge",
         {{0, 100, 40, 13}, {0, 95, 30, 13}},
         {{0, 100, 40, 13}, {40, 95, 30, 13}},
         {{0, 95, 70, 18}}},
        {"sharing an edge",
         {{0, 0, 40, 13}, {0, 13, 40, 13}},
         {{0, 0, 40, 13}, {0, 13, 40, 13}},
         {{0, 0, 40, 13}, {0, 13, 40, 13}}},
        {"sorted by left edge first",
         {{50, 10, 40, 13}, {30, 10, 40, 13}},
         {{70, 10, 40, 13}, {30, 10, 40, 13}},
         {{30, 10, 80, 13}}},
    };
    for (const case_t& c : cases) {
        std::vector<rect_t> clusters;
        EXPECT_EQ(placed(c.added, 200, &clusters), c.placed) << c.what;
        EXPECT_EQ(clusters, c.clusters) << c.what;
    }
}

TEST(StringAdder, PaintsEveryLabelInItsColourAndRestoresTheBrush) {
    TBitmap bmp;
    bmp.SetSize(200, 60);
    bmp.Canvas.Font.Height = 13;
    bmp.Canvas.Brush.Style = bsSolid;
    bmp.Canvas.Brush.Color = clYellow;
    string_adder_t adder;
    // With no labels the yellow brush fills nothing, and the brush style comes back as solid.
    adder.draw(bmp);
    EXPECT_EQ(bmp.Canvas.Brush.Style, bsSolid);
    EXPECT_EQ(bmp.image().pixelColor(5, 5), QColor(Qt::white));

    // The label at y 22 overlaps the one at y 20, so it is pushed right to start at the first
    // label's measured width.
    adder.add(bmp.Canvas, "MMMM", 0, 20, clRed);
    adder.add(bmp.Canvas, "MMMM", 0, 22, clBlue);
    adder.draw(bmp);
    EXPECT_EQ(bmp.Canvas.Brush.Style, bsSolid);
    const QImage img = bmp.image();
    // The second label was pushed right of the first; no background was filled.
    const int width = adder.labels()[0].rect.width;
    ASSERT_GT(width, 0);
    EXPECT_EQ(adder.labels()[1].rect.left, width);
    int red = 0, blue = 0, yellow = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            red += c == QColor(Qt::red) && x < width;
            blue += c == QColor(Qt::blue) && x >= width;
            yellow += c == QColor(Qt::yellow);
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    EXPECT_EQ(yellow, 0);
}

}  // namespace
