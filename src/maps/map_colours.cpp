/*
 * Turns a cell's correction percent into its paint colour for the 2D and 3D map views.
 */
#include "maps/map_colours.h"

#include <algorithm>
#include <cstdint>

#include "link/parameter_accessors.h"

TColor correction_colour(int percent) {
    constexpr std::uint32_t white = 0xFFFFFF;
    // Beyond these the colour channels would run below zero.
    if (percent > 0) {
        // Each percent takes 2 from two channels, capped at 127 so at most 254 goes, e.g. 10
        // subtracts 0x141400.
        return TColor(white - static_cast<std::uint32_t>(std::min(percent, 127)) * 0x020200u);
    }
    if (percent < 0) {
        return TColor(white - static_cast<std::uint32_t>(std::min(-percent, 63)) * 0x0404u);
    }
    return TColor(white);
}

TColor map2d_colour(int i) {
    return correction_colour(map2d_value(i));
}

TColor map3d_colour(int c, int r) {
    return correction_colour(map3d_value(c, r));
}
