// The colours the map views paint their cells in: each cell's correction as a shade.
#pragma once

#include "platform/colour.h"

// White for no correction, reddish for more gas, bluish for less.
TColor correction_colour(int percent);
// The colour of 2D entry i (1-12) and of 3D cell (column c 1-7, row r 1-12).
TColor map2d_colour(int i);
TColor map3d_colour(int c, int r);
