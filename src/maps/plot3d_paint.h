// What the 3D view of the map computes and paints, without a window: the grid it takes from the
// 3D map and its axes, the jet colour table, the axis ticks, the angle and drag arithmetic, and
// the whole picture painted onto a canvas from the renderer's state.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <array>
#include <functional>
#include <vector>

#include "maps/surf_3d_render.h"
#include "platform/aprox_funct.h"
#include "platform/colour.h"
#include "platform/points.h"

// ---- the grid ----

constexpr int plot3d_grid_x_count = 14;  // injection-time lines
constexpr int plot3d_grid_y_count = 9;   // engine-speed lines

// The 3D map's axes as the view reads them: inj_time_point(0..13) in ms and rpm_point(0..8).
struct plot3d_axes_t {
    std::array<long double, 14> inj_time{};
    std::array<int, 9> rpm{};
};
plot3d_axes_t plot3d_axes_from_image();

// A map cell's correction by column (1-7) and row (1-12); positions beyond read the nearest
// cell, as map3d_value does.
using plot3d_cell_t = std::function<int(int column, int row)>;

// The 14 x 9 grid: every map cell at the middle of its axis intervals, the outermost lines
// repeating the edge cells (x = injection time running fastest).
void build_plot3d_grid(aprox_funct_t& grid, const plot3d_axes_t& axes, const plot3d_cell_t& cell);

// ---- colours ----

constexpr int plot3d_colour_count = 67;
// Entry k (0-66) of the jet table: dark blue, blue, cyan, yellow, red, dark red.
TColor plot3d_colour(int k);
// The entry of a face of mean height h in the colour range zmin..zmax: 1 at zmin, 65 at zmax.
// Heights beyond the range are held to the table's ends, and a range without width paints
// every face in its start colour.
int plot3d_colour_index(long double height, long double zmin, long double zmax);

// ---- axes ----

// The z ticks: the step from the box's z range (a tenth of it, at least 1), the values from
// the colour range, ending with zmax.
std::vector<long double> plot3d_z_ticks(long double box_min_z, long double box_max_z,
                                        long double zmin, long double zmax);

// Which of the eight rows of the axis table the view direction picks: the azimuth in whole
// degrees by 45-degree sectors; a negative angle counts as the last sector.
int plot3d_axis_row(long double azimuth);

// The track bar's zoom factor: 1 at the default position 18000.
long double plot3d_zoom(int track_bar_position);

// ---- view arithmetic ----

// An angle in radians brought into [0, 2 pi).
long double wrap_angle(long double radians);
long double degrees_to_radians(long double degrees);
// Whole degrees shown in the angle fields.
int radians_to_whole_degrees(long double radians);

// A mouse move from `last` to `now` with the right button held turns the view one degree per
// pixel: moving right lowers the azimuth, moving down lowers the polar angle.
void drag_rotation(long double& azimuth, long double& polar, QPoint last, QPoint now);

// Display density for the projection from the screen's size in pixels and in millimetres; a
// screen that reports no physical size counts as 96 dpi (3780 pixels per metre).
constexpr long double fallback_pixels_per_metre = 3780;
rpoint2d_t display_pixels_per_metre(QSize pixels, QSizeF millimetres);

// Whether the eye (cube coordinates) lies strictly inside the box bounds on every axis: the
// viewer-distance change then resorts the faces.
bool eye_inside_box(const surf_3d_render_t& r);

// ---- painting ----

struct plot3d_paint_input_t {
    long double zmin = -25, zmax = 50;  // colour range, also the drawn box's z extent
    int distance_position = 18000;      // the zoom track bar
    plot3d_axes_t axes;
};

// Paints the whole picture (white background, faces back to front, box edges, axes with ticks
// and labels) into the image, which must not have a painter open on it. Rebuilds `draw_list`
// from the renderer.
void paint_plot3d(QImage& image, const plot3d_paint_input_t& in, surf_3d_render_t& renderer,
                  std::vector<surf_3d_render_t::user_quad_t>& draw_list);
