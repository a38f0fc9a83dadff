#include "scopes/legend_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/canvas.h"
#include "platform/format_float.h"
#include "plots/multiscope.h"

namespace {

// Scale values are counted in these steps.
constexpr long double units_per_value = 100000;
// Kept well inside 64 bits, so stepping past the top cannot overflow.
constexpr long double unit_limit = 1e17L;

std::int64_t units(long double value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::int64_t>(
        std::trunc(std::clamp(value * units_per_value, -unit_limit, unit_limit)));
}

// Tick and label offsets from the axis.
constexpr int tick_length = 6;
constexpr int label_gap = 10;
constexpr int axis_pen_width = 3;

}  // namespace

std::vector<scale_tick_t> scale_ticks(const rpoint2d_t& range) {
    std::vector<scale_tick_t> ticks;
    const std::int64_t lo = units(range[0]);
    const std::int64_t hi = units(range[1]);
    if (hi < lo) return ticks;
    auto tick = [&](std::int64_t v) {
        ticks.push_back({static_cast<long double>(v) * 0.00001L, v == lo, v == hi});
    };
    const std::int64_t step = (hi - lo) / 10;
    if (step == 0) {
        // Narrower than ten units: a step of 0 would never reach the top.
        tick(lo);
        if (hi != lo) tick(hi);
        return ticks;
    }
    for (std::int64_t v = lo; v <= hi; v += step) tick(v);
    return ticks;
}

void draw_scale(TCanvas& canvas, const multiscope_group_t& group, bool odd_slot, int box_width) {
    const TColor colour = group.first_visible_color();
    canvas.Font.Color = colour;
    canvas.Pen.Color = colour;
    const QString& format = group.format(multiscope_group_t::scale_format_index);
    const int column = odd_slot ? box_width / 2 + 1 : box_width / 2 - 1;
    for (const scale_tick_t& t : scale_ticks(group.range())) {
        const QString text = format_float(format, t.value);
        const int h = canvas.TextHeight(text);
        const int w = canvas.TextWidth(text);
        const spoint2d_t tick_end(odd_slot ? tick_length : -tick_length, 0);
        const spoint2d_t label_at(odd_slot ? label_gap : -w - label_gap, -(h / 2));
        std::array<QPoint, 3> p = group.tick_points(t.value, column, tick_end, label_at);
        canvas.MoveTo(p[0].x(), p[0].y());
        canvas.LineTo(p[1].x(), p[1].y());
        // The end labels stay inside the plot area instead of centring on their ticks.
        if (t.bottom) p[2].ry() -= h / 2 - 2;
        if (t.top) p[2].ry() += h / 2 - 2;
        canvas.TextOut(p[2].x(), p[2].y(), text);
    }
    const multiscope_t& plot = group.owner();
    const int x = odd_slot ? box_width / 2 + 2 : box_width / 2 - 2;
    const int top = static_cast<int>(plot.origin().y());
    canvas.Pen.Width = axis_pen_width;
    canvas.MoveTo(x, top);
    canvas.LineTo(x, top + static_cast<int>(plot.size().y()));
    canvas.Pen.Width = 1;
}
