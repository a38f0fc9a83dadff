// The value scales beside a plot: a legend box shows two axes back to back, the one of an even
// legend slot just left of the box's centre with its labels to the left, the one of an odd slot
// just right of it with its labels to the right. Ticks lie at the heights the plot draws the
// values at.
#pragma once

#include <vector>

#include "platform/points.h"

class TCanvas;
class multiscope_group_t;

// One tick: its value, and whether it is the scale's bottom or top end.
struct scale_tick_t {
    long double value = 0;
    bool bottom = false;
    bool top = false;
};

// Ticks from the bottom of the range to its top in tenths of the range, counted in units of
// 0.00001 and truncated; the top end gets a tick only when the step divides the range. A range
// too narrow for a step of one unit gets ticks at its two ends; a range whose top is below its
// bottom gets none.
std::vector<scale_tick_t> scale_ticks(const rpoint2d_t& range);

// Draws the scale of the axis on a legend box `box_width` wide, in the colour of its first
// shown trace: ticks, labels in the axis's scale format, and the axis line along the plot area.
void draw_scale(TCanvas& canvas, const multiscope_group_t& group, bool odd_slot, int box_width);
