/*
 * Checks that correction_colour turns a percentage into a colour value: white at zero, bluer as it
 * rises and redder as it falls.
 */
#include "maps/map_colours.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CorrectionColour, RunsFromBlueThroughWhiteToRed) {
    const struct {
        int percent;
        std::uint32_t colour;
    } cases[] = {{0, 0xFFFFFF},   {90, 0x4B4BFF},  {-25, 0xFF9B9B}, {1, 0xFDFDFF},
                 {127, 0x0101FF}, {200, 0x0101FF}, {-63, 0xFF0303}, {-120, 0xFF0303}};
    // Beyond 127 and below -63 the colour no longer changes, so 200 and -120 expect the limits'
    // colours.
    for (const auto& c : cases)
        EXPECT_EQ(correction_colour(c.percent).value, c.colour) << c.percent;
}
