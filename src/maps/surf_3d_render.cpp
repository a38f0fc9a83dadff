/*
 * Projects a surface sampled over a box onto the screen and orders its cells for back-to-front
 * painting. update_view derives the view basis, the per-axis scales into the cube and the eye
 * position, build_mesh lays out the vertex grid, and sampling fills the heights before every
 * vertex is projected and the cells are sorted. Later changes rerun only what they touch:
 * rotate_points reprojects everything, rescale_heights only the heights, apply_distance only the
 * depth, project_points only the perspective divide. The box-edge and tick helpers share the
 * projection and leave their last point in the scratch fields.
 */
#include "maps/surf_3d_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/aprox_funct.h"
#include "platform/truncate.h"

// The constant height that set-up samples before any grid is loaded.
long double flat_surface(long double, long double) {
    return 15;
}

// update_view runs first so that the basis, scales and eye exist before the mesh is built and
// sampled. At 45 and 90 degrees with distance 180 the eye sits level with the box centre at about
// (127.3, 127.3, 0).
void surf_3d_render_t::set_up_initial_view(const rpoint2d_t& display_pixels_per_metre) {
    constexpr long double degree = std::numbers::pi_v<long double> / 180;
    pixels_per_metre = display_pixels_per_metre;
    mesh = {75, 75};
    screen_size = {100, 100};
    screen_origin = {0, 0};
    box_min = {0, 0, -25};
    box_max = {20, 6600, 50};
    screen_distance = 0.2L;
    viewer_distance = 180;
    azimuth = 45 * degree;
    polar = 90 * degree;
    update_view();
    build_mesh();
    sample_function(flat_surface);
}

// ex is the screen's right, ey its up and ez the line of sight. At polar 90 degrees ey is (0, 0,
// 1), so world z is drawn upward, and ez is (-cos a, -sin a, 0), pointing from the eye toward the
// centre.
void surf_3d_render_t::update_view() {
    const long double sin_a = std::sin(azimuth), cos_a = std::cos(azimuth);
    const long double sin_p = std::sin(polar), cos_p = std::cos(polar);
    ex_x_ = -sin_a;
    ex_y_ = cos_a;
    ey_x_ = -cos_a * cos_p;
    ey_y_ = -sin_a * cos_p;
    ey_z_ = sin_p;
    ez_x_ = -cos_a * sin_p;
    ez_y_ = -sin_a * sin_p;
    ez_z_ = -cos_p;
    kx_ = pixels_per_metre.x();
    cx_ = screen_origin.x() + screen_size.x() * 0.5L;
    ky_ = -pixels_per_metre.y();  // screen y grows downward, +z is drawn upward
    cy_ = screen_origin.y() + screen_size.y() * 0.5L;
    for (std::size_t k = 0; k < 3; ++k) {
        const long double span = std::fabs(box_max[k] - box_min[k]);
        // Every axis is scaled to cube_side; a span below min_axis_span is clamped so that a flat
        // axis does not divide by zero.
        axis_scale_[k] = cube_side / (span >= min_axis_span ? span : min_axis_span);
        box_centre_[k] = (box_min[k] + box_max[k]) / 2;
    }
    const long double r = viewer_distance;
    viewer_ = rpoint3d_t(r * cos_a * sin_p, r * sin_a * sin_p, r * cos_p);
}

void surf_3d_render_t::build_mesh() {
    // A mesh below 1 counts as 1, so there is always at least one cell. The default 75 x 75 gives
    // 5776 vertices and 5625 cells.
    nx_ = mesh.x() < 1 ? 1 : mesh.x();
    ny_ = mesh.y() < 1 ? 1 : mesh.y();
    const long double dx = (box_max.x() - box_min.x()) / nx_;
    const long double dy = (box_max.y() - box_min.y()) / ny_;
    const long double cube_dx = cube_side / nx_, cube_dy = cube_side / ny_;
    const std::size_t vertices = (nx_ + 1) * (ny_ + 1);
    world_points_.resize(vertices);
    cube_points_.resize(vertices);
    eye_points_.resize(vertices);
    screen_points_.resize(vertices);
    depths_.resize(vertices);
    quads_.resize(nx_ * ny_);
    // Accumulated step by step along rows and columns, not computed from the index.
    long double wy = box_min.y(), cy = -cube_side / 2;
    std::size_t v = 0;
    // Vertices are stored row by row with x running fastest, so vertex v = r * (nx_ + 1) + c.
    // sort_quads and build_draw_list depend on this layout through the row stride.
    for (std::size_t r = 0; r <= ny_; ++r) {
        long double wx = box_min.x(), cx = -cube_side / 2;
        for (std::size_t c = 0; c <= nx_; ++c, ++v) {
            world_points_[v].x = wx;
            world_points_[v].y = wy;
            cube_points_[v].x = cx;
            cube_points_[v].y = cy;
            wx += dx;
            cx += cube_dx;
        }
        wy += dy;
        cy += cube_dy;
    }
}

void surf_3d_render_t::sample_grid(const aprox_funct_t& grid) {
    // A grid that cannot be evaluated gives a flat surface at 0 instead of reading past it.
    const std::size_t needed = grid.x_points.size() * grid.y_points.size();
    // The grid must also report as many columns as it has x points, or value_at would index the
    // values with the wrong stride.
    if (needed == 0 || grid.values.size() < needed || grid.nx() != int(grid.x_points.size())) {
        sample_function([](long double, long double) { return 0.0L; });
        return;
    }
    sample_function([&grid](long double x, long double y) { return grid.value_at(x, y); });
}

surf_3d_render_t::r_triple surf_3d_render_t::to_cube(long double x, long double y,
                                                     long double z) const {
    return {(x - box_centre_.x()) * axis_scale_.x(), (y - box_centre_.y()) * axis_scale_.y(),
            (z - box_centre_.z()) * axis_scale_.z()};
}

surf_3d_render_t::u_double surf_3d_render_t::to_screen(const r_triple& e) const {
    // Perspective divide by the depth along the line of sight. screen_distance times
    // pixels_per_metre turns the result into pixels.
    const long double t = screen_distance / e.z;
    return {trunc_to_pixel(t * kx_ * e.x + cx_), trunc_to_pixel(t * ky_ * e.y + cy_)};
}

void surf_3d_render_t::project_vertex(std::size_t v) {
    const r_triple& c = cube_points_[v];
    eye_points_[v] = {eye_x(c), eye_y(c), eye_z(c)};
    screen_points_[v] = to_screen(eye_points_[v]);
}

// A cell's depth is the sum of its corners' distances along the line of sight, so the cells
// farther from the eye are painted first whatever the direction of view.
void surf_3d_render_t::update_depths() {
    for (std::size_t v = 0; v < depths_.size(); ++v) depths_[v] = eye_points_[v].z;
}

void surf_3d_render_t::finish_sampling() {
    for (std::size_t v = 0; v < world_points_.size(); ++v) {
        // Heights reach the cube only here, after sampling has filled the world z values; every
        // vertex is then projected in full.
        cube_points_[v].z = (world_points_[v].z - box_centre_.z()) * axis_scale_.z();
        project_vertex(v);
    }
    update_depths();
    sort_quads();
}

void surf_3d_render_t::rotate_points() {
    for (std::size_t v = 0; v < cube_points_.size(); ++v) project_vertex(v);
    update_depths();
    sort_quads();
}

// Uses the z scale and centre from the last update_view, so a changed z range must go through
// update_view before this call.
void surf_3d_render_t::rescale_heights() {
    for (std::size_t v = 0; v < world_points_.size(); ++v) {
        r_triple& c = cube_points_[v];
        c.z = (world_points_[v].z - box_centre_.z()) * axis_scale_.z();
        // Eye x does not depend on height and stays.
        eye_points_[v].y = eye_y(c);
        eye_points_[v].z = eye_z(c);
        screen_points_[v] = to_screen(eye_points_[v]);
    }
    update_depths();
    sort_quads();
}

// With resort false the existing cell order is kept although the depths have changed.
void surf_3d_render_t::apply_distance(bool resort) {
    for (std::size_t v = 0; v < cube_points_.size(); ++v) {
        // Only the depth along the line of sight depends on the distance.
        eye_points_[v].z = eye_z(cube_points_[v]);
        screen_points_[v] = to_screen(eye_points_[v]);
    }
    if (!resort) return;
    update_depths();
    sort_quads();
}

// Reuses the eye points unchanged; the centre and scale it applies come from the last update_view.
void surf_3d_render_t::project_points() {
    for (std::size_t v = 0; v < eye_points_.size(); ++v)
        screen_points_[v] = to_screen(eye_points_[v]);
}

void surf_3d_render_t::sort_quads() {
    const std::size_t row = nx_ + 1, n = quads_.size();
    // Each cell becomes one 64-bit item: its depth sum on top, as a double whose bits are
    // arranged so that unsigned order is numeric order, and its index in the low bits (16 of
    // them for the finest mesh of 40,000 cells, leaving 48 bits of the depth: sums closer than
    // one part in 10^10 count as equal).
    const int index_bits = std::max(1, int(std::bit_width(n)));
    cell_depths_.resize(n);
    sort_items_.resize(n);
    for (std::size_t q = 0; q < n; ++q) {
        const std::size_t v0 = first_corner(q);
        cell_depths_[q] = depths_[v0] + depths_[v0 + 1] + depths_[v0 + row] + depths_[v0 + row + 1];
        const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(cell_depths_[q]));
        // For negative doubles every bit is inverted; positive ones get the sign bit set. Unsigned
        // order then matches numeric order: -1.0 sorts below 0.0, which sorts below 1.0.
        const std::uint64_t key = bits >> 63 ? ~bits : bits | (1ull << 63);
        // The low index_bits are cleared and hold the cell index. For 5625 cells bit_width gives
        // 13 bits.
        sort_items_[q] = (key >> index_bits << index_bits) | q;
    }
    // The finest mesh is sorted again at every turn of the view: a radix sort by 11-bit digits
    // of the depth does it in a few passes instead of comparing long doubles. Digits that every
    // cell shares are skipped.
    constexpr int digit_bits = 11;
    constexpr std::uint64_t digit_mask = (1u << digit_bits) - 1;
    // For 13 index bits this gives (51 + 10) / 11 = 5 digits. Because index_bits is at least 1,
    // there are never more than 6, which is the number of counter rows.
    const int digits = (64 - index_bits + digit_bits - 1) / digit_bits;
    sort_scratch_.resize(n);
    std::array<std::array<std::uint32_t, 1u << digit_bits>, 6> counts{};
    auto digit = [&](std::uint64_t item, int d) {
        return (item >> (index_bits + digit_bits * d)) & digit_mask;
    };
    for (std::uint64_t item : sort_items_)
        for (int d = 0; d < digits; ++d) ++counts[std::size_t(d)][digit(item, d)];
    for (int d = 0; d < digits && n > 0; ++d) {
        auto& count = counts[std::size_t(d)];
        // If the first item's bucket holds all n items, every item shares this digit, and the pass
        // would not change the order.
        if (count[digit(sort_items_[0], d)] == n) continue;
        std::uint32_t offset = 0;
        // Turns the counts into exclusive start offsets for the buckets.
        for (std::uint32_t& c : count) offset += std::exchange(c, offset);
        // The scatter is stable, so the order from the lower digits survives each higher pass. The
        // result is ascending depth sum.
        for (std::uint64_t item : sort_items_) sort_scratch_[count[digit(item, d)]++] = item;
        sort_items_.swap(sort_scratch_);
    }
    const std::uint64_t index_mask = (std::uint64_t(1) << index_bits) - 1;
    for (std::size_t b = 0; b < n; ++b) {
        const auto q = std::uint32_t(sort_items_[b] & index_mask);
        quads_[b] = {cell_depths_[q], q};
    }
}

void surf_3d_render_t::build_draw_list(std::vector<user_quad_t>& list) const {
    list.resize(quads_.size());
    const std::size_t row = nx_ + 1;
    auto screen = [this](std::size_t v) {
        return QPoint(screen_points_[v].x, screen_points_[v].y);
    };
    for (std::size_t b = 0; b < quads_.size(); ++b) {
        const std::size_t v0 = first_corner(quads_[b].index);
        // The corners are listed around the cell rather than row by row, so the four points form
        // an outline that does not cross itself.
        const std::size_t corners[4] = {v0, v0 + 1, v0 + row + 1, v0 + row};
        user_quad_t& out = list[b];
        long double z = 0;
        for (int k = 0; k < 4; ++k) {
            out.points[std::size_t(k)] = screen(corners[k]);
            z += world_points_[corners[k]].z;
        }
        // The mean of the four world heights, which the painter maps to a colour.
        out.height = z * 0.25L;
    }
}

// Besides returning the pixel, it overwrites the three scratch fields with this point's cube, eye
// and screen coordinates.
QPoint surf_3d_render_t::project_world_point(const rpoint3d_t& p) {
    const r_triple c = to_cube(p.x(), p.y(), p.z());
    const r_triple e{eye_x(c), eye_y(c), eye_z(c)};
    cube_scratch.x() = c.x;
    cube_scratch.y() = c.y;
    cube_scratch.z() = c.z;
    eye_scratch.x() = e.x;
    eye_scratch.y() = e.y;
    eye_scratch.z() = e.z;
    const u_double s = to_screen(e);
    screen_scratch.x() = s.x;
    screen_scratch.y() = s.y;
    return {s.x, s.y};
}

std::array<surf_3d_render_t::segment_t, 3> surf_3d_render_t::corner_edges(const rpoint3d_t& lo,
                                                                          const rpoint3d_t& hi,
                                                                          const rpoint3d_t& c) {
    std::array<segment_t, 3> edges;
    for (std::size_t k = 0; k < 3; ++k) {
        rpoint3d_t a = c, b = c;
        a[k] = lo[k];
        b[k] = hi[k];
        // The box edge through c along axis k runs from the low bound to the high bound on that
        // axis.
        edges[k] = {project_world_point(a), project_world_point(b)};
    }
    return edges;
}

QPoint surf_3d_render_t::tick_vector(const rpoint3d_t& p0, const rpoint3d_t& p1,
                                     long double length) {
    const QPoint s0 = project_world_point(p0);
    const QPoint s1 = project_world_point(p1);
    // Rotates the screen direction s0 to s1 by a quarter turn. For s0 = (0,0) and s1 = (100,0)
    // this gives (0, 100), so a positive length points down the screen. min_tick_length keeps a
    // zero length from dividing when both ends fall on the same pixel.
    const long double dx = static_cast<long double>(s0.y()) - s1.y();
    const long double dy = static_cast<long double>(s1.x()) - s0.x();
    const long double len = std::max(std::sqrt(dx * dx + dy * dy), min_tick_length);
    return {trunc_to_pixel(length * dx / len), trunc_to_pixel(length * dy / len)};
}

// The renderer and draw list that the painting code shares.
surf_3d_render_t SurfaceRenderer;
std::vector<surf_3d_render_t::user_quad_t> SurfaceDrawList;
