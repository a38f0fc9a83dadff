#include "maps/plot3d_paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "link/parameter_accessors.h"
#include "platform/canvas.h"
#include "platform/format_float.h"
#include "platform/truncate.h"

namespace {

constexpr long double plot3d_pi = std::numbers::pi_v<long double>;

// r(j) = 255 * j / 16 rounded, j = 0..16: the steps of the jet ramp.
constexpr int ramp(int j) {
    return (255 * j + 8) / 16;
}

constexpr std::uint32_t jet_entry(int red, int green, int blue) {
    return std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16;
}

constexpr std::array<TColor, plot3d_colour_count> make_colour_table() {
    std::array<TColor, plot3d_colour_count> t{};
    for (int k = 1; k <= 64; ++k) {
        std::uint32_t c = 0;
        if (k <= 8)
            c = jet_entry(0, 0, ramp(8 + k));
        else if (k <= 24)
            c = jet_entry(0, ramp(k - 8), 255);
        else if (k <= 40)
            c = jet_entry(ramp(k - 24), 255, ramp(40 - k));
        else if (k <= 56)
            c = jet_entry(255, ramp(56 - k), 0);
        else
            c = jet_entry(ramp(72 - k), 0, 0);
        t[std::size_t(k)] = TColor(c);
    }
    t[0] = t[1];
    t[65] = t[66] = t[64];
    return t;
}
constexpr std::array<TColor, plot3d_colour_count> colour_table = make_colour_table();

// Where one axis runs: the two coordinates it keeps (for the x axis y and z, for the y axis x and
// z, for the z axis x and y; false the box's low bound, true its high bound, and z always the
// colour range's low end), the side its ticks point to and the label's alignment.
struct axis_place_t {
    bool first_high, second_high;
    int sign;
    long double ax, ay;
};
struct axes_row_t {
    axis_place_t x, y, z;
};
constexpr axes_row_t axes_table[8] = {
    {{true, false, -1, 0, -0.5L}, {true, false, +1, -0.5L, 0}, {true, false, -1, -1, -0.5L}},
    {{true, false, -1, -0.5L, 0}, {true, false, +1, -1, 0}, {false, true, +1, 0, -0.5L}},
    {{true, false, -1, -0.5L, 0}, {false, false, -1, 0, -0.5L}, {true, true, -1, -1, -0.5L}},
    {{true, false, -1, -1, -0.5L}, {false, false, -1, -0.5L, 0}, {false, false, +1, 0, -0.5L}},
    {{false, false, +1, 0, -0.5L}, {false, false, -1, -0.5L, 0}, {false, true, -1, -1, -0.5L}},
    {{false, false, +1, -0.5L, 0}, {false, false, -1, -1, -0.5L}, {true, false, +1, 0, -0.5L}},
    {{false, false, +1, -0.5L, 0}, {true, false, +1, 0, -0.5L}, {false, false, -1, -1, -0.5L}},
    {{false, false, +1, -1, -0.5L}, {true, false, +1, -0.5L, 0}, {true, true, +1, 0, -0.5L}},
};

// Fills a four-cornered face with the even-odd rule, pixels whose centres lie inside: the faces
// are many and small, and a scanline fill straight into the picture costs a fraction of a
// general polygon fill. Corners far off the picture only bound the loops.
struct pixels_t {
    QRgb* bits;
    qsizetype stride;  // pixels per line
    int width, height;
};

void fill_quad(const pixels_t& image, const std::array<QPoint, 4>& q, QRgb colour) {
    int top = q[0].y(), bottom = q[0].y();
    for (const QPoint& p : q) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height - 1);
    const int width = image.width;
    for (int y = top; y <= bottom; ++y) {
        const double yc = y + 0.5;
        double xs[4];
        int n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            QPoint a = q[k], b = q[(k + 1) % 4];
            if ((a.y() <= yc) == (b.y() <= yc)) continue;
            // Each edge computed from its upper end, so the two faces that share it agree on
            // every crossing to the last bit and leave no gap between them.
            if (a.y() > b.y()) std::swap(a, b);
            xs[n++] = a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        }
        for (int i = 1; i < n; ++i)  // at most four crossings
            for (int j = i; j > 0 && xs[j] < xs[j - 1]; --j) std::swap(xs[j], xs[j - 1]);
        QRgb* line = image.bits + y * image.stride;
        for (int k = 0; k + 1 < n; k += 2) {
            // Pixels x with x + 0.5 in [xs[k], xs[k + 1]).
            const double from = std::ceil(xs[k] - 0.5), to = std::ceil(xs[k + 1] - 0.5);
            const int x0 = int(std::max(from, 0.0));
            const int x1 = int(std::min(to, double(width)));
            if (x1 > x0) std::fill_n(line + x0, x1 - x0, colour);
        }
    }
}

// The ticks and labels along one box edge: `start` with its coordinate k running over the ticks.
void draw_axis(TCanvas& canvas, surf_3d_render_t& r, rpoint3d_t start, std::size_t k,
               const axis_place_t& place, const QString& format,
               const std::vector<long double>& ticks, long double length) {
    if (ticks.empty()) return;
    rpoint3d_t p0 = start, p1 = start;
    p0[k] = ticks.front();
    p1[k] = ticks.back();
    const QPoint n = r.tick_vector(p0, p1, length * place.sign);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        rpoint3d_t p = start;
        p[k] = ticks[i];
        QPoint s = r.project_world_point(p);
        canvas.MoveTo(s.x(), s.y());
        // Every second tick is three times as long, starting with a short one.
        s += i % 2 == 0 ? n : 3 * n;
        canvas.LineTo(s.x(), s.y());
        const QString label = format_float(format, ticks[i]);
        const QSize extent = canvas.TextExtent(label);
        canvas.TextOut(trunc_to_pixel(s.x() + extent.width() * place.ax),
                       trunc_to_pixel(s.y() + extent.height() * place.ay), label);
    }
}

}  // namespace

// ---- the grid ----

plot3d_axes_t plot3d_axes_from_image() {
    plot3d_axes_t a;
    for (int i = 0; i < int(a.inj_time.size()); ++i) a.inj_time[std::size_t(i)] = inj_time_point(i);
    for (int i = 0; i < int(a.rpm.size()); ++i) a.rpm[std::size_t(i)] = rpm_point(i);
    return a;
}

void build_plot3d_grid(aprox_funct_t& grid, const plot3d_axes_t& axes, const plot3d_cell_t& cell) {
    grid.x_points.clear();
    grid.y_points.clear();
    grid.values.clear();
    const auto& t = axes.inj_time;
    grid.x_points.push_back(t[0]);
    for (std::size_t i = 1; i <= 12; ++i) grid.x_points.push_back((t[i - 1] + t[i]) * 0.5L);
    grid.x_points.push_back(t[13]);
    const auto& s = axes.rpm;
    grid.y_points.push_back(s[0]);
    // Whole engine speeds, halved as whole numbers.
    for (std::size_t i = 1; i <= 7; ++i) grid.y_points.push_back((s[i - 1] + s[i]) / 2);
    grid.y_points.push_back(s[8]);
    for (int i = 0; i < plot3d_grid_y_count; ++i)
        for (int j = 0; j < plot3d_grid_x_count; ++j) grid.values.push_back(cell(i, j));
    grid.update_size();
}

// ---- colours ----

TColor plot3d_colour(int k) {
    return colour_table[std::size_t(std::clamp(k, 0, plot3d_colour_count - 1))];
}

int plot3d_colour_index(long double height, long double zmin, long double zmax) {
    // In double: one call per face, and the long double conversions of the x87 unit cost more
    // than the rest of the fill.
    const double span = double(zmax - zmin);
    const double t = span > 0 ? (double(height) - double(zmin)) / span : 0;
    if (!(t >= 0)) return 1;  // below the range, or not a number
    if (!(t <= 1.1)) return plot3d_colour_count - 1;
    return std::min(int(t * 64 + 1), plot3d_colour_count - 1);
}

// ---- axes ----

std::vector<long double> plot3d_z_ticks(long double box_min_z, long double box_max_z,
                                        long double zmin, long double zmax) {
    long long step = trunc_to<long long>(box_max_z - box_min_z) / 10;
    if (step <= 1) step = 1;
    // The colour range lies within -25..90, so a hundred-odd ticks at most; the cap only keeps a
    // nonsensical range from filling memory.
    constexpr long long most = 1000;
    const long long n = std::min(trunc_to<long long>((zmax - zmin) / step - 1), most);
    std::vector<long double> ticks;
    ticks.push_back(zmin);
    for (long long i = 1; i < n; ++i) ticks.push_back(zmin + i * step);
    ticks.push_back(zmax);
    return ticks;
}

int plot3d_axis_row(long double azimuth) {
    const long long a = trunc_to<long long>(azimuth * 180 / plot3d_pi);
    if (a < 0 || a >= 315) return 7;
    return int(a / 45);
}

long double plot3d_zoom(int track_bar_position) {
    return 18000.0L / std::max(track_bar_position, 1);
}

// ---- view arithmetic ----

long double wrap_angle(long double radians) {
    const long double turn = 2 * plot3d_pi;
    long double rest = radians - std::trunc(radians / turn) * turn;
    if (rest < 0) rest += turn;
    if (!(rest < turn)) rest = 0;  // rounding up to a full turn, or not a number
    return rest;
}

long double degrees_to_radians(long double degrees) {
    return degrees * plot3d_pi / 180;
}

int radians_to_whole_degrees(long double radians) {
    // Whole degrees turned by whole-degree drags come back a hair below the whole number; they
    // must not lose a degree to the truncation.
    constexpr long double noise = 1e-9L;
    const long double degrees = radians * 180 / plot3d_pi;
    return trunc_to<int>(degrees + (degrees < 0 ? -noise : noise));
}

void drag_rotation(long double& azimuth, long double& polar, QPoint last, QPoint now) {
    polar = wrap_angle(polar + degrees_to_radians(last.y() - now.y()));
    azimuth = wrap_angle(azimuth + degrees_to_radians(last.x() - now.x()));
}

rpoint2d_t display_pixels_per_metre(QSize pixels, QSizeF millimetres) {
    auto density = [](int px, qreal mm) -> long double {
        const long double d = mm > 0 ? px * 1000.0L / mm : 0;
        return d > 0 && std::isfinite(d) ? d : fallback_pixels_per_metre;
    };
    return {density(pixels.width(), millimetres.width()),
            density(pixels.height(), millimetres.height())};
}

bool eye_inside_box(const surf_3d_render_t& r) {
    for (std::size_t k = 0; k < 3; ++k)
        if (!(r.box_min[k] < r.viewer()[k] && r.viewer()[k] < r.box_max[k])) return false;
    return true;
}

// ---- painting ----

void paint_plot3d(QImage& image, const plot3d_paint_input_t& in, surf_3d_render_t& r,
                  std::vector<surf_3d_render_t::user_quad_t>& draw_list) {
    if (image.isNull()) return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    image.fill(Qt::white);

    // The faces, farthest first; no outline, a solid colour by mean height.
    r.build_draw_list(draw_list);
    std::array<QRgb, plot3d_colour_count> colours;
    for (int k = 0; k < plot3d_colour_count; ++k)
        colours[std::size_t(k)] = to_qcolor(plot3d_colour(k)).rgb();
    const pixels_t pixels{reinterpret_cast<QRgb*>(image.bits()), image.bytesPerLine() / 4,
                          image.width(), image.height()};
    for (std::size_t b = draw_list.size(); b-- > 0;) {
        const auto& face = draw_list[b];
        fill_quad(pixels, face.points,
                  colours[std::size_t(plot3d_colour_index(face.height, in.zmin, in.zmax))]);
    }

    TCanvas canvas(&image);
    // The box: the three edges through each of four corners give the twelve, each once.
    canvas.Pen = {clBlack, 1, psSolid};
    const rpoint3d_t lo(r.box_min.x(), r.box_min.y(), in.zmin);
    const rpoint3d_t hi(r.box_max.x(), r.box_max.y(), in.zmax);
    const rpoint3d_t corners[4] = {
        lo, {hi.x(), hi.y(), lo.z()}, {lo.x(), hi.y(), hi.z()}, {hi.x(), lo.y(), hi.z()}};
    for (const rpoint3d_t& c : corners)
        for (const auto& edge : r.corner_edges(lo, hi, c)) canvas.Polyline(edge.data(), 2);

    // The axes along the three edges the view direction picks.
    const axes_row_t& row = axes_table[plot3d_axis_row(r.azimuth)];
    const long double v = plot3d_zoom(in.distance_position);
    const long double tick = 10 * v;
    canvas.Brush.Style = bsClear;
    canvas.Pen = {clBlack, 1, psDot};
    canvas.Font.Height = trunc_to<int>(8 * v);
    canvas.Font.Bold = true;
    std::vector<long double> x_ticks, y_ticks;
    for (std::size_t i = 0; i <= 12; ++i) x_ticks.push_back(in.axes.inj_time[i]);
    for (std::size_t i = 0; i <= 7; ++i) y_ticks.push_back(in.axes.rpm[i]);
    const std::vector<long double> z_ticks =
        plot3d_z_ticks(r.box_min.z(), r.box_max.z(), in.zmin, in.zmax);
    auto x_or = [&](bool high) { return high ? r.box_max.x() : r.box_min.x(); };
    auto y_or = [&](bool high) { return high ? r.box_max.y() : r.box_min.y(); };
    draw_axis(canvas, r, {0, y_or(row.x.first_high), in.zmin}, 0, row.x, QStringLiteral("#0.0"),
              x_ticks, tick);
    draw_axis(canvas, r, {x_or(row.y.first_high), 0, in.zmin}, 1, row.y, QStringLiteral("#0"),
              y_ticks, tick);
    draw_axis(canvas, r, {x_or(row.z.first_high), y_or(row.z.second_high), 0}, 2, row.z,
              QStringLiteral("+#0;-#0"), z_ticks, tick);
    canvas.release();
}
