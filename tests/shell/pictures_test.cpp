/*
 * Checks the drawn pictures by sampling single pixels and sorting their colours with HSV tests
 * instead of exact RGB values. The pictures checked are the clips gauge at each level, the
 * check-engine lamp off and lit, the caption buttons in their normal and hover looks, and the
 * application icon. Because the helpers accept any shade within a hue band, small changes in how a
 * picture is drawn still pass.
 */
#include "shell/pictures.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A colour counts as lit only when it is both strongly saturated and bright. Greys, dark shades
// and pale shades fail this test, so the hue checks built on it never match them.
bool is_lit(const QColor& c) {
    return c.hsvSaturation() > 120 && c.value() > 150;
}
bool is_red(const QColor& c) {
    // Red wraps around hue 0, so its band is split into below 15 and above 345. Achromatic colours
    // report hue -1, but is_lit has already rejected them.
    return is_lit(c) && (c.hsvHue() < 15 || c.hsvHue() > 345);
}
bool is_green(const QColor& c) {
    return is_lit(c) && c.hsvHue() > 90 && c.hsvHue() < 150;
}

// Centre of segment i of the reserve glass, 0 the reserve segment at the bottom.
QColor segment(const QImage& image, int i) {
    // Segment centres sit 10 pixels apart up column 32. Segment 0 is at y 52, segment 1 at y 42,
    // and segment 4 at y 12.
    return image.pixelColor(32, 52 - i * 10);
}

TEST(Pictures, ClipsPictureLightsTheSegmentsOfItsLevel) {
    for (int level = 0; level < clips_picture_count; ++level) {
        SCOPED_TRACE(level);
        const QImage image = draw_clips_picture(level).toImage();
        ASSERT_EQ(image.size(), QSize(64, 64));
        // The reserve segment is red only at level 1; at level 0 it is not lit.
        EXPECT_EQ(is_red(segment(image, 0)), level == 1);
        // Segment i is green from level i + 1 up to level 5. So segment 1 is green at levels 2 to
        // 5 and segment 4 only at level 5, while levels above 5 light no green segment.
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(is_green(segment(image, i)), level >= i + 1 && level <= 5) << "segment " << i;
    }
}

TEST(Pictures, CheckEngineLampIsGreyWhenOffAndOrangeWhenLit) {
    const QImage off = draw_check_engine_picture(false).toImage();
    const QImage lit = draw_check_engine_picture(true).toImage();
    ASSERT_EQ(off.size(), QSize(70, 40));
    ASSERT_EQ(lit.size(), QSize(70, 40));
    const QColor off_block = off.pixelColor(34, 18);
    const QColor lit_block = lit.pixelColor(34, 18);
    EXPECT_LT(off_block.hsvSaturation(), 40);
    EXPECT_GT(off_block.alpha(), 200);
    EXPECT_TRUE(is_lit(lit_block));
    // A lit lamp must be orange, with a hue between 26 and 46.
    EXPECT_NEAR(lit_block.hsvHue(), 36, 10);
}

TEST(Pictures, CaptionButtonsShowTheirSymbolAndHoverLook) {
    struct {
        caption_button button;
        QPoint on_symbol;
    } cases[] = {{caption_button::minimise, {23, 29}},
                 {caption_button::restore, {14, 25}},
                 {caption_button::close, {23, 23}}};
    for (const auto& c : cases) {
        const QImage normal = draw_caption_button(c.button, false, 46).toImage();
        const QImage hover = draw_caption_button(c.button, true, 46).toImage();
        ASSERT_EQ(normal.size(), QSize(46, 46));
        EXPECT_GT(normal.pixelColor(c.on_symbol).lightness(), 200);
        EXPECT_GT(hover.pixelColor(c.on_symbol).lightness(), 200);
        // Pixel (3, 3) is background, away from every symbol. Hover must change that background
        // while the symbol stays light in both looks.
        EXPECT_NE(normal.pixelColor(3, 3), hover.pixelColor(3, 3));
        EXPECT_LT(normal.pixelColor(3, 3).lightness(), 100);
    }
    // Only the close button's hover background is red.
    EXPECT_TRUE(
        is_red(draw_caption_button(caption_button::close, true, 46).toImage().pixelColor(3, 3)));
}

TEST(Pictures, ApplicationIconIsATileWithTransparentCorners) {
    const QImage icon = draw_application_icon(32).toImage();
    // The corner pixel is fully transparent, while a pixel inside the tile is opaque.
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(icon.pixelColor(16, 8).alpha(), 255);
    // The icon set must offer at least five sizes.
    EXPECT_GE(application_icon().availableSizes().size(), 5);
}

}  // namespace
