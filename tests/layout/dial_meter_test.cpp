#include <gtest/gtest.h>

#include "layout/frame_layout.h"

TEST(DialMeterRect, ShapesTheDialInsideItsBand) {
    const struct {
        QRect band;
        int parent_width;
        QRect want;
    } cases[] = {
        // Wider than the dial: moved right by (300 - 214.994) x 0.55, 215 wide.
        {{0, 5, 300, 130}, 400, {46, 5, 215, 130}},
        // Taller: full width, centred in the band.
        {{0, 5, 200, 150}, 400, {0, 19, 200, 122}},
        // Exactly the dial's shape: unchanged.
        {{0, 5, 215, 130}, 400, {0, 5, 215, 130}},
        // The registered band is wider than the panel: the dial keeps to the panel.
        {{0, 5, 215, 130}, 130, {0, 30, 130, 80}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dial_meter_rect(c.band, c.parent_width), c.want) << c.band.width();
}

TEST(DialMeterRect, NeverLeavesItsPanelOrBand) {
    for (int pw = 20; pw <= 400; pw += 7)
        for (int w = 0; w <= 500; w += 13)
            for (int h = 0; h <= 400; h += 11) {
                const QRect band(0, 3, w, h);
                const QRect r = dial_meter_rect(band, pw);
                EXPECT_GE(r.left(), 0);
                EXPECT_LE(r.left() + r.width(), std::max(pw, 0));
                EXPECT_GE(r.top(), band.top());
                EXPECT_LE(r.top() + r.height(), band.top() + band.height());
            }
}
