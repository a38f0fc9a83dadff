/*
 * Checks the simulator's parameter image: a 463-byte dump whose words are laid out little-endian,
 * with byte offsets pinned here for several blocks. Loading a dump back reproduces the same bytes,
 * a four-byte parameter slot is cut to its low sixteen bits, and an image of the wrong size is
 * refused without changing the core's values.
 */
#include <gtest/gtest.h>

#include "controller_sim/sim_core.h"

namespace sim {
namespace {

TEST(SimImage, DumpsTheSevenBlocksLittleEndian) {
    sim_core_t core;
    core.extras[0] = 0x1234;
    core.axes[0] = 0x6C00;
    core.map3d[0] = 120;
    core.gas_points[4] = 55;
    const bytes_t image = core.image();
    ASSERT_EQ(image.size(), 463u);
    EXPECT_EQ(bytes_t(image.begin(), image.begin() + 4), (bytes_t{0xAA, 0xAA, 0x00, 0x00}));
    // extras[0] = 0x1234 lands low byte first at 256, and axes[0] = 0x6C00 at 288 and 289.
    EXPECT_EQ(image[256], 0x34);
    EXPECT_EQ(image[257], 0x12);
    EXPECT_EQ(image[288], 0x00);
    EXPECT_EQ(image[289], 0x6C);
    EXPECT_EQ(image[356], 120);
    EXPECT_EQ(image[440], 100) << "2D map at 0 %";
    EXPECT_EQ(image[462], 55);
}

TEST(SimImage, LoadsWhatItDumped) {
    sim_core_t source;
    source.params[63] = 0xBEEF;
    source.map2d[11] = 140;
    source.gas_values[5] = 90;
    sim_core_t target;
    ASSERT_TRUE(target.load_image(source.image()));
    EXPECT_EQ(target.image(), source.image());
    EXPECT_EQ(target.params[63], 0xBEEF);
}

TEST(SimImage, TakesTheLowSixteenBitsOfANegativeSlot) {
    sim_core_t core;
    bytes_t image = core.image();
    const bytes_t minus_five = {0xFB, 0xFF, 0xFF, 0xFF};
    // -5 as four little-endian bytes in the slot of params[3], which starts at byte 12; the load
    // keeps 0xFFFB.
    std::copy(minus_five.begin(), minus_five.end(), image.begin() + 3 * 4);
    ASSERT_TRUE(core.load_image(image));
    EXPECT_EQ(core.params[3], 0xFFFB);
}

TEST(SimImage, RejectsAFileOfTheWrongSizeAndKeepsItsValues) {
    sim_core_t core;
    bytes_t image = core.image();
    image[356] = 140;
    // One byte short, with a changed map cell; map3d[0] must stay at its default of 100.
    image.pop_back();
    EXPECT_FALSE(core.load_image(image));
    EXPECT_EQ(core.map3d[0], 100);
}

}  // namespace
}  // namespace sim
