/*
 * Builds and paints the Map 2D plot from a snapshot of the tab (map2d_plot_input_t) and the
 * mapping data, and turns the two measurement fits into proposed entries. Two plot2d_t objects
 * share one screen rectangle and one x range. The map plot holds the 39 points of the map curve
 * and the proposal curve, in percent. The measure plot holds both fuels' fitted curves over 1 to
 * 25 ms, in pressure. Painting and clicking both scale the plots first and stop when the axis has
 * no width. mapping_data_t also spreads the re-summing that a step change leaves: about half is
 * done at the change, the rest in per-tick budgets.
 */
#include "maps/map2d_plot.h"

#include <QPainter>
#include <cmath>
#include <span>

#include "maps/curve_fit.h"
#include "maps/map2d_edit.h"
#include "platform/canvas.h"
#include "platform/format_float.h"
#include "platform/truncate.h"

namespace {

constexpr TColor petrol_curve_colour{0x4080FF};
constexpr int grid_step = 39;
static_assert(grid_step % 3 == 0, "the dotted grid is drawn from one tile of its pattern");

// The map plot's y range runs five points past each correction limit; with the defaults -25 and 50
// it spans -30 to 55. The grid, the axes and the "[%]" label all use these same bounds.
long double map_y_min(const map2d_plot_input_t& in) {
    return in.correction_min - 5;
}
long double map_y_max(const map2d_plot_input_t& in) {
    return in.correction_max + 5;
}

}  // namespace

// Both fuel tables get the same range up to measure_plot_ms, the same bin width, window length and
// averages per bin, so their seen ranges and fits lie on one time scale.
mapping_data_t::mapping_data_t() {
    for (measure_table_t* t : {&petrol, &gas}) {
        t->set_range(1, measure_plot_ms, 0.5);
        t->window.length = 6;
        t->set_averages_per_bin(200);
    }
}

namespace {

// The sums a fit at the set degree reads.
int fit_terms() {
    // With curve_degree 3 a fit reads 5 sums.
    return 2 * MappingSettings.curve_degree - 1;
}

}  // namespace

void mapping_data_t::set_step(long double step) {
    petrol.set_step(step);
    gas.set_step(step);
    const int terms = fit_terms();
    // Half of the two tables' combined stale means is summed now, petrol first and then gas, each
    // capped by its own count. With petrol 100 and gas 40 the share is 70: petrol does 70, gas
    // none. With petrol 10 and gas 90 the share is 50: petrol does 10, gas 40. The rest is left to
    // sum_stale_for.
    std::size_t share = (petrol.stale_means(terms) + gas.stale_means(terms)) / 2;
    for (measure_table_t* t : {&petrol, &gas}) {
        const std::size_t here = std::min(share, t->stale_means(terms));
        t->sum_stale(here, terms);
        share -= here;
    }
}

bool mapping_data_t::sum_stale_for(std::chrono::steady_clock::duration budget) {
    using clock = std::chrono::steady_clock;
    // The clock is read only between bites, so one call can overrun the budget by up to one bite.
    const clock::time_point until = clock::now() + budget;
    // A bite takes well under a millisecond.
    constexpr std::size_t bite = 2000;
    // The terms of the set degree come first, then max_power_sums, and petrol before gas within
    // each. The function returns false the moment time is up with a table still reporting work,
    // and true only after every table has finished both term counts.
    for (const int terms : {fit_terms(), max_power_sums})
        for (measure_table_t* t : {&petrol, &gas})
            while (!t->sum_stale(bite, terms))
                if (clock::now() >= until) return false;
    return true;
}

void place_map2d_plot(map2d_plot_input_t& in, QSize size) {
    // These fixed margins leave 35 pixels to the right and 28 below, and width and height never
    // drop under 1 in a tiny box.
    in.left = 45;
    in.top = 12;
    in.width = std::max(1, size.width() - 80);
    in.height = std::max(1, size.height() - 40);
}

bool scale_map2d_plots(const map2d_plot_input_t& in, plot2d_t& map, plot2d_t& measure) {
    // The two plots differ only in their y ranges: the map in percent, the measure from 0.1 up to
    // 1.1, or up to 2.0 with turbo.
    const long double right = in.axis[13];
    for (plot2d_t* p : {&map, &measure}) {
        p->set_screen_origin({in.left, in.top});
        p->set_screen_size({in.width, in.height});
    }
    map.set_world_min({0, map_y_min(in)});
    map.set_world_max({right, map_y_max(in)});
    measure.set_world_min({0, 0.1L});
    measure.set_world_max({right, 1.1L + 0.9L * (in.turbo ? 1 : 0)});
    // An axis without width (a blank controller or file) has no scale: nothing is placed on it.
    if (!(right > 0)) return false;
    // Because of the &&, the measure plot's scale is not updated when the map plot's update fails.
    return map.update_scale() && measure.update_scale();
}

void set_map2d_points(const map2d_plot_input_t& in, const std::array<long double, 14>& proposals,
                      plot2d_t& map) {
    map.resize(map2d_plot_points);
    const auto& a = in.axis;
    // Odd points 1 to 23 sit at the middle of each entry's interval and carry the entry's value.
    for (int k = 1; k <= 12; ++k) {
        map.set_x(std::size_t(2 * k - 1), (a[std::size_t(k - 1)] + a[std::size_t(k)]) * 0.5L);
        map.set_y(std::size_t(2 * k - 1), in.entries[std::size_t(k - 1)]);
    }
    map.set_x(0, a[0]);
    map.set_y(0, in.entries[0]);
    // Even points 2 to 22 sit on the inner axis points, at the straight line between the
    // neighbouring middles. With axis 2, 4, 6 and entries 10 and 20, the middles are 3 and 5, so
    // the point at 4 gets 10 + 10 * 1 / 2 = 15.
    for (int k = 1; k <= 11; ++k) {
        const std::size_t l = std::size_t(2 * k - 1), r = std::size_t(2 * k + 1);
        const rpoint2d_t pl = map.point(l), pr = map.point(r);
        const long double x = a[std::size_t(k)];
        long double y;
        // Middles at the same x would divide by zero; their mean is used instead.
        if (pl.x() == pr.x())
            y = (pl.y() + pr.y()) * 0.5L;
        else
            y = pl.y() + (pr.y() - pl.y()) * (x - pl.x()) / (pr.x() - pl.x());
        map.set_x(std::size_t(2 * k), x);
        map.set_y(std::size_t(2 * k), y);
    }
    // Points 0 and 24 lie at the axis ends and hold the first and the last entry, so the map curve
    // spans the whole axis flat at both ends.
    map.set_x(24, a[13]);
    map.set_y(24, in.entries[11]);
    // The proposal curve, points 25 to 38, reuses the x of points 0, 1, 3, ..., 23 and 24 with
    // proposals 0 to 13.
    map.set_x(25, map.point(0).x());
    map.set_y(25, proposals[0]);
    for (int k = 1; k <= 12; ++k) {
        map.set_x(std::size_t(25 + k), map.point(std::size_t(2 * k - 1)).x());
        map.set_y(std::size_t(25 + k), proposals[std::size_t(k)]);
    }
    map.set_x(38, map.point(24).x());
    map.set_y(38, proposals[13]);
    map.update_screen_points();
}

std::optional<map2d_click_t> map2d_click(const map2d_plot_input_t& in, const plot2d_t& map, int x,
                                         int y) {
    // An axis without width has no scale, so nothing is read back from the screen.
    if (!(in.axis[13] > 0)) return std::nullopt;
    rpoint2d_t w;
    map.from_screen(w, x, y);
    // A click counts only up to axis point 12, not 13, and only within 1.1 times each limit; with
    // -25 and 50 that is -27.5 to 55.
    if (w.x() < 0 || w.x() > in.axis[12] || w.y() < 1.1L * in.correction_min ||
        w.y() > 1.1L * in.correction_max)
        return std::nullopt;
    // The entry is the first i in 1 to 11 whose axis point lies right of the click, else 12, so a
    // click between points i-1 and i picks entry i.
    int entry = 12;
    for (int i = 1; i <= 11; ++i)
        if (in.axis[std::size_t(i)] > w.x()) {
            entry = i;
            break;
        }
    // The value is truncated toward zero: -7.8 gives -7.
    return map2d_click_t{entry, int(std::trunc(w.y()))};
}

void paint_map2d_plot(TCanvas& c, QSize size, const map2d_plot_input_t& in, mapping_data_t& data,
                      plot2d_t& map, plot2d_t& measure) {
    c.Brush.Color = clWhite;
    c.Brush.Style = bsSolid;
    c.Pen.Color = in.frame_colour;
    c.Pen.Width = 1;
    c.Pen.Style = psSolid;
    c.Rectangle(0, 0, size.width(), size.height());
    // The white frame is drawn before the scale test, so a plot without scale still shows an empty
    // box.
    if (!scale_map2d_plots(in, map, measure)) return;

    // The points are rebuilt on every paint from the current input, so the curve follows the
    // entries with no separate update.
    set_map2d_points(in, data.proposals, map);
    const int degree = MappingSettings.curve_degree;
    measure.resize(measure_plot_points);
    // Point l-1 holds petrol and point l+24 holds gas at l ms. A y value is set only for a valid
    // fit; otherwise the point keeps its earlier y.
    for (int l = 1; l <= measure_plot_ms; ++l) {
        measure.set_x(std::size_t(l - 1), l);
        measure.set_x(std::size_t(l + 24), l);
        if (data.petrol_valid)
            measure.set_y(std::size_t(l - 1), curve_value(data.petrol_coefficients, degree, l));
        if (data.gas_valid)
            measure.set_y(std::size_t(l + 24), curve_value(data.gas_coefficients, degree, l));
    }
    measure.update_screen_points();

    // Grid: dotted lines, one pixel on and two off as the dotted pen draws them. Their pattern
    // repeats every grid step (a multiple of three), so the plot area is filled with one tile of
    // it instead of drawing dashed lines, by far the slowest thing to draw at large sizes.
    const QPoint p0 = map.to_screen(0, map_y_min(in));
    const QPoint p1 = map.to_screen(in.axis[13], map_y_max(in));
    // The tile is built once, on the first paint, and shared from then on; its colours are fixed
    // at that moment.
    static const QImage grid_tile = [] {
        QImage tile(grid_step, grid_step, QImage::Format_RGB32);
        tile.fill(to_qcolor(clWhite));
        const QRgb dot = to_qcolor(clSilver).rgb();
        for (int k = 0; k < grid_step; k += 3) {
            tile.setPixel(0, k, dot);              // the vertical line at the tile's left
            tile.setPixel(k, grid_step - 1, dot);  // the horizontal line at its bottom
        }
        return tile;
    }();
    // Screen y grows downward, so p0 (the world minimum) lies below p1; only an area of positive
    // size is filled.
    if (p1.x() > p0.x() && p0.y() > p1.y()) {
        QPainter& painter = c.painter();
        painter.save();
        // The brush origin is set at the area's top-left corner, so the tile's left column falls
        // on the area's left edge.
        painter.setBrushOrigin(p0.x(), p1.y());
        painter.fillRect(QRect(p0.x(), p1.y(), p1.x() - p0.x(), p0.y() - p1.y()),
                         QBrush(grid_tile));
        painter.restore();
    }

    // Measurements of the fuel in use, then both fitted curves over the times their tables saw.
    if (in.mapping_shown) {
        c.Brush.Style = bsSolid;
        const int s = trunc_to<int>(in.square);
        // Only the fuel in use shows its squares, while both fitted curves are drawn.
        const measure_table_t& shown = in.on_gas ? data.gas : data.petrol;
        sample_marks_t& marks = in.on_gas ? data.gas_marks : data.petrol_marks;
        c.Pen.Color = c.Brush.Color = in.on_gas ? clGreen : clMaroon;
        marks.draw(c, s, shown, measure, size);
        c.Pen.Width = 3;
        auto curve = [&](const measure_table_t& t, bool valid, int first_point, TColor colour) {
            // An empty table's seen range runs backwards: a fit made without samples draws
            // nothing.
            if (!valid || t.seen_min() > t.seen_max()) return;
            c.Pen.Color = colour;
            std::vector<QPoint> pts;
            // Curve point l-1 of each half belongs to l ms, so l is kept within 1 to 25.
            for (unsigned l = t.seen_min(); l <= t.seen_max() && l <= measure_plot_ms; ++l)
                if (l >= 1) pts.push_back(measure.screen_point(std::size_t(first_point) + l - 1));
            if (pts.size() > 1) c.Polyline(pts);
        };
        curve(data.petrol, data.petrol_valid, 0, petrol_curve_colour);
        curve(data.gas, data.gas_valid, 25, clLime);
    }

    // Axes.
    const auto axes = map.axis_lines({0, map_y_min(in)}, {0, 0}, {in.axis[13], map_y_max(in)});
    c.Pen.Color = clBlue;
    c.Pen.Width = 5;
    c.MoveTo(axes[0].x(), axes[0].y());
    c.LineTo(axes[1].x(), axes[1].y());
    c.MoveTo(axes[2].x(), axes[2].y());
    c.LineTo(axes[3].x(), axes[3].y());

    // The live column c is drawn between map points 2c-2 and 2c, its left and right axis points;
    // for column 3 these are points 4 and 6.
    const int col = std::clamp(in.current_column, 1, 12);
    c.Pen.Color = clAqua;
    const QPoint a = map.screen_point(std::size_t(2 * col - 2));
    const QPoint b = map.screen_point(std::size_t(2 * col));
    c.MoveTo(a.x(), a.y());
    c.LineTo(b.x(), b.y());

    const std::vector<QPoint> pts = map.screen_points();
    c.Pen.Color = clFuchsia;
    // Only the first 25 points are drawn here, which form the map curve.
    c.Polyline(pts.data(), 25);

    if (in.obd_marks) {
        c.Pen.Color = clBlack;
        for (int i = 1; i <= 12; ++i)
            if (in.settled[std::size_t(i - 1)]) c.Polyline(pts.data() + 2 * i - 2, 3);
        c.Pen.Color = clGray;
        c.Pen.Width = 3;
        for (const QPoint& m : {a, b}) {
            c.MoveTo(m.x(), m.y() + 15);
            c.LineTo(m.x(), m.y() - 15);
        }
    }

    // The gray proposal curve shows only while the mapping runs with a proposal ready.
    if (data.proposal_ready && in.mapping_running) {
        c.Pen.Color = clGray;
        c.Pen.Width = 1;
        c.Polyline(pts.data() + 25, 14);
    }

    // Y labels.
    c.Pen.Color = clBlue;
    c.Pen.Width = 2;
    c.Brush.Style = bsClear;
    c.Font.Color = clBlack;
    auto y_label = [&](long double v, const QString& text, int dy, bool tick) {
        const QPoint s = map.to_screen(0, v);
        if (tick) {
            c.MoveTo(s.x(), s.y());
            c.LineTo(s.x() - 5, s.y());
        }
        c.TextOut(s.x() - 10 - c.TextWidth(text), s.y() + dy, text);
    };
    // Labels fall on multiples of ten, starting from the minimum rounded toward zero: -25 / 10 *
    // 10 is -20. So -25 to 50 gives -20, -10, 10 ... 50. The skip drops 0, which the separate "0"
    // label draws.
    for (int v = in.correction_min / 10 * 10; v <= in.correction_max; v += 10) {
        if (v > -5 && v < 5) continue;
        const QString t = format_float(QStringLiteral("+00;-00"), v);
        y_label(v, t, -c.TextHeight(t) / 2, true);
    }
    y_label(0, QStringLiteral("0"), -6, true);
    y_label(map_y_max(in), QStringLiteral("[%]"), -10, false);

    // X labels, alternating below and above the axis; the current column's bounds in aqua.
    const int fh = c.TextHeight(QStringLiteral("0"));
    // Only inner axis points 1 to 11 are labelled, odd ones below the axis and even ones above,
    // alternating.
    for (int l = 1; l <= 11; ++l) {
        const QString t = format_float(QStringLiteral("#0.0"), in.axis[std::size_t(l)]);
        const int w = c.TextWidth(t) / 2;
        // Column col spans axis points col-1 and col, so both of its bounds are drawn in aqua.
        const bool current = l == col - 1 || l == col;
        c.Pen.Color = current ? clAqua : clBlue;
        c.Font.Color = current ? clAqua : clBlack;
        const QPoint s = map.to_screen(in.axis[std::size_t(l)], 0);
        c.MoveTo(s.x(), s.y());
        if (l % 2 == 1) {
            c.LineTo(s.x(), s.y() + 5);
            c.TextOut(s.x() - w, s.y() + 6, t);
        } else {
            c.LineTo(s.x(), s.y() - 5);
            c.TextOut(s.x() - w, s.y() - 5 - fh, t);
        }
    }
    c.Pen.Color = clBlue;
    c.Font.Color = clBlack;
    const QPoint ms = map.to_screen(1.1L * in.axis[11], 0);
    c.TextOut(ms.x() - 7, ms.y() - 5 - fh, QStringLiteral("[ms]"));

    if (in.mapping_running) {
        c.Pen.Color = clRed;
        c.Pen.Width = trunc_to<int>(in.pen);
        c.Brush.Style = bsClear;
        // The live circle sits on the measure plot at the live injection time and pressure, so it
        // shares the fitted curves' scale.
        const QPoint s = measure.to_screen(in.live_time, in.live_pressure);
        const long double r = in.radius;
        c.Ellipse(trunc_to<int>(s.x() - r), trunc_to<int>(s.y() - r), trunc_to<int>(s.x() + r),
                  trunc_to<int>(s.y() + r));
    }
    c.Brush.Style = bsSolid;
}

void propose_map2d(mapping_data_t& data, const std::array<long double, 14>& axis,
                   const std::array<int, 12>& entries) {
    const int degree = MappingSettings.curve_degree;
    // Matching is done only inside the overlap of both tables' seen ranges.
    const long double lo = std::max(data.petrol.seen_min(), data.gas.seen_min());
    const long double hi = std::min(data.petrol.seen_max(), data.gas.seen_max());
    std::array<long double, 14> p{};
    std::array<bool, 14> marked{};
    for (int m = 1; m <= 12; ++m) {
        const std::size_t i = std::size_t(m);
        const long double r = (axis[i - 1] + axis[i]) * 0.5L;
        // An entry whose middle lies below the overlap keeps p = 0 and stays unmarked.
        if (r < lo) continue;
        long double g = 0;
        if (r <= hi) {
            const long double x = curve_value(data.petrol_coefficients, degree, r);
            if (find_curve_root(data.gas_coefficients, degree, x, r, lo, hi, g)) {
                // The weight is 1 above 10 ms and otherwise falls linearly: 4.0 at 2 ms and 1.0 at
                // 10 ms, so the two parts meet.
                const long double weight = r > 10 ? 1.0L : 4.75L - 0.375L * r;
                p[i] = (g - r) * weight * 100 / axis[11];
                continue;
            }
        }
        // An entry above the overlap, or one without a root, repeats the previous entry's value
        // and is marked.
        p[i] = p[i - 1];
        marked[i] = true;
    }
    std::array<long double, map2d_entries> raw{};
    for (int m = 0; m < 12; ++m) raw[std::size_t(m)] = p[std::size_t(m + 1)];
    const auto smooth = smooth_map2d(raw);
    std::array<long double, 14> q{};
    for (int m = 1; m <= 12; ++m) {
        const long double s = smooth[std::size_t(m - 1)];
        const int entry = entries[std::size_t(m - 1)];
        // Changes below 3 % are not proposed.
        q[std::size_t(m)] = std::abs(std::trunc(s)) >= 3 ? entry + s : entry;
    }
    q[0] = q[1];
    int n;
    // If entry 12 matched, only end point 13 copies entry 12.
    if (!marked[12]) {
        n = 13;
    } else {
        n = 0;
        // Otherwise n is the highest unmarked entry that is followed by a marked one. n stays 0
        // only when entries 1 to 12 are all marked, because marked[0] is never set.
        for (int k = 11; k >= 0; --k)
            if (!marked[std::size_t(k)] && marked[std::size_t(k + 1)]) {
                n = k;
                break;
            }
        if (n == 0) return;  // nothing matched: the last proposal stands
    }
    // From n to 13 every proposal repeats q[n-1]. With entries 1 to 8 matched and 9 to 12 marked,
    // n is 8 and q[8] to q[13] take q[7].
    for (int k = n; k <= 13; ++k) q[std::size_t(k)] = q[std::size_t(n - 1)];
    data.proposals = q;
    data.proposal_ready = true;
}
