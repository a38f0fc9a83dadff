/*
 * Tests how scale ticks are computed and drawn. scale_ticks takes a range whose [0] is the bottom
 * and [1] the top, and returns ticks with a value and bottom/top flags. draw_scale paints a
 * multiscope group's axis and ticks onto a TBitmap canvas, and the test checks the result by pixel
 * colour.
 */
#include "scopes/legend_scale.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "platform/canvas.h"
#include "platform/locale_guard.h"
#include "plots/multiscope.h"

namespace {

// Ticks step by a tenth of the range, e.g. {-10, 90} gives a step of 100 / 10 = 10 and ticks -10,
// 0, ..., 90; the last tick is flagged top only when it lands on the range's end.
TEST(ScaleTicks, StepByTenthsOfTheRangeFromItsBottom) {
    struct case_t {
        rpoint2d_t range;
        std::size_t count;
        long double first, second, last;
        bool top_marked;
    };
    const case_t cases[] = {
        {{0, 8000}, 11, 0, 800, 8000, true},
        {{0, 36}, 11, 0, 3.6L, 36, true},
        {{-10, 90}, 11, -10, 0, 90, true},
        {{0.8L, 1.6L}, 11, 0.8L, 0.88L, 1.6L, true},
        // A range that is no multiple of its step: the top gets no tick.
        {{0, 1.00003L}, 11, 0, 0.1L, 1, false},
    };
    for (const case_t& c : cases) {
        const auto t = scale_ticks(c.range);
        ASSERT_EQ(t.size(), c.count) << double(c.range[1]);
        EXPECT_NEAR(double(t[0].value), double(c.first), 1e-9);
        EXPECT_NEAR(double(t[1].value), double(c.second), 1e-9);
        EXPECT_NEAR(double(t.back().value), double(c.last), 1e-9);
        EXPECT_TRUE(t[0].bottom);
        EXPECT_EQ(t.back().top, c.top_marked);
    }
}

// Degenerate ranges: a span below one step yields just its two ends, equal ends give one tick
// flagged both bottom and top, an inverted range gives none, and a huge range stays within 11
// ticks.
TEST(ScaleTicks, ARangeTooNarrowForAStepGetsItsEndsInsteadOfEndlessTicks) {
    auto t = scale_ticks({1, 1.00005L});
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0].bottom);
    EXPECT_TRUE(t[1].top);
    EXPECT_NEAR(double(t[1].value), 1.00005, 1e-12);
    t = scale_ticks({2, 2});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(t[0].bottom && t[0].top);
    EXPECT_TRUE(scale_ticks({3, 1}).empty());
    EXPECT_TRUE(scale_ticks({0, 1e300L}).size() <= 11u);
}

// Height 200 from origin y 20 puts the axis at y 20 to 220; ten steps of 800 over 200 pixels give
// a tick every 20 pixels.
TEST(DrawScale, PutsTicksAtThePlotsHeightsAndTheAxisAlongThePlotArea) {
    c_locale_guard c_locale;
    multiscope_t plot;
    plot.set_size({300, 200});
    plot.set_origin({0, 20}, false);
    multiscope_group_t& g = plot.group("RPM");  // created after the move: offset 0
    g.set_range({0, 8000});
    g.set_format(multiscope_group_t::scale_format_index, "#0");
    g.set_offset(20);
    g.channel(nullptr).set_visible(true);
    g.channel(nullptr).set_color(clBlue);

    TBitmap bmp;
    bmp.SetSize(96, 240);
    bmp.Canvas.Font.Height = 13;
    // With false, the axis is centred in the 96-pixel slot at x 46.
    draw_scale(bmp.Canvas, g, false, 96);
    QImage img = bmp.image();
    // The axis, 3 wide, centred at x 46, from y 20 to 220.
    for (int y : {21, 120, 219}) {
        EXPECT_EQ(img.pixelColor(46, y), QColor(Qt::blue)) << y;
        EXPECT_EQ(img.pixelColor(45, y), QColor(Qt::blue)) << y;
    }
    EXPECT_NE(img.pixelColor(46, 10), QColor(Qt::blue));
    // Ticks to the left of column 47, every 20 pixels from the top (8000) down.
    for (int y : {20, 40, 120, 200}) EXPECT_EQ(img.pixelColor(43, y), QColor(Qt::blue)) << y;
    EXPECT_NE(img.pixelColor(43, 30), QColor(Qt::blue));
    // Drawing the scale leaves the owning plot's height at 200.
    EXPECT_EQ(g.owner().size().y(), 200);

    // An odd slot: the axis right of the centre, labels to the right.
    bmp.SetSize(96, 240);
    // Repainting white removes the first drawing, so any ink left of x 44 can only come from the
    // odd-slot drawing.
    bmp.Canvas.Brush.Color = clWhite;
    bmp.Canvas.FillRect(0, 0, 96, 240);
    draw_scale(bmp.Canvas, g, true, 96);
    img = bmp.image();
    EXPECT_EQ(img.pixelColor(50, 120), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(53, 40), QColor(Qt::blue));
    // Counts non-white pixels in columns 0 to 43, where nothing may be drawn when the labels go
    // right.
    int left_ink = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 44; ++x) left_ink += img.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_EQ(left_ink, 0);
}

}  // namespace
