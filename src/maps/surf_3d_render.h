// The software renderer of the 3D map view: a height field z = f(x, y) over a world box, drawn
// in perspective as quadrilateral cells painted back to front. It computes the picture's
// geometry only; the 3D view paints the draw list it builds.
//
// Frames: world (the box's units), cube (the box scaled to a cube of side 64 centred on the
// origin) and eye (x' to the right, y' up, z' the distance along the line of sight; the eye sits
// at the eye origin).
#pragma once

#include <QPoint>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/points.h"

class aprox_funct_t;

class surf_3d_render_t {
  public:
    struct r_triple {
        long double x = 0, y = 0, z = 0;
    };
    struct u_double {
        std::int32_t x = 0, y = 0;
    };
    // One cell of the painting order: the sum of its corners' depths and its index.
    struct quad_t {
        long double depth = 0;
        std::uint32_t index = 0;
    };
    // One cell ready to fill: its corners on the screen in drawing order and its mean height.
    struct user_quad_t {
        std::array<QPoint, 4> points;
        long double height = 0;
    };
    using segment_t = std::array<QPoint, 2>;

    // Points nearer the eye plane than this (or behind it) are drawn as if this near.
    static constexpr long double min_eye_depth = 0.01L;
    static constexpr long double cube_side = 64;
    static constexpr long double min_axis_span = 0.00001L;
    static constexpr long double min_tick_length = 0.001L;

    // Parameters, set by the view; every change is followed by update_view and the stage that
    // depends on it (rotate_points, rescale_heights, apply_distance, project_points, or
    // build_mesh and a sampling).
    rpoint2d_t pixels_per_metre;
    upoint2d_t mesh;  // cells along x and along y, at least 1 each
    upoint2d_t screen_size;
    spoint2d_t screen_origin;  // pan offset in pixels
    rpoint3d_t box_min, box_max;
    long double screen_distance = 0;  // D, metres from the eye to the screen
    long double viewer_distance = 0;  // R, cube units from the box centre
    long double azimuth = 0;          // radians in the x-y plane from +x
    long double polar = 0;            // radians from +z

    // The view the 3D window starts with, for a display of the given density: mesh 75 x 75,
    // drawing area 100 x 100 without pan, box (0, 0, -25) to (20, 6600, 50), eye 0.2 m from the
    // screen and 180 cube units from the box centre at azimuth 45 and polar angle 90 degrees,
    // sampled from flat_surface.
    void set_up_initial_view(const rpoint2d_t& display_pixels_per_metre);
    void update_view();
    void build_mesh();
    // Heights from f(x, y), then the whole vertex pipeline and the painting order.
    template <class F>
    void sample_function(F&& f) {
        for (r_triple& w : world_points_) w.z = static_cast<long double>(f(w.x, w.y));
        finish_sampling();
    }
    // Heights from the grid's bilinear values.
    void sample_grid(const aprox_funct_t& grid);
    // The stages after a change of the angles (eye, screen, depth and order of every vertex),
    // of the box's z bounds (cube heights onward), of the viewer distance (eye depth and screen;
    // depths and order only when asked to resort: the distance shifts every depth alike, so
    // the order holds without), and of the drawing area or pan (screen only).
    void rotate_points();
    void rescale_heights();
    void apply_distance(bool resort);
    void project_points();
    // Cell depths (the sum over the four corners) and the painting order.
    void sort_quads();
    // One entry per cell in the order of quads(); the list's storage is reused.
    void build_draw_list(std::vector<user_quad_t>& list) const;

    // Screen point of one world point (also left in screen_scratch).
    QPoint project_world_point(const rpoint3d_t& p);
    // The three box edges through corner c, one per axis x, y, z: the segment from c with that
    // coordinate taken from lo to c with it taken from hi.
    std::array<segment_t, 3> corner_edges(const rpoint3d_t& lo, const rpoint3d_t& hi,
                                          const rpoint3d_t& c);
    // A screen vector of `length` pixels perpendicular to the projected segment p0-p1; for a
    // segment running left to right a positive length points down the screen.
    QPoint tick_vector(const rpoint3d_t& p0, const rpoint3d_t& p1, long double length);

    // Scratch of the single-point projection.
    spoint2d_t screen_scratch;
    rpoint3d_t cube_scratch;
    rpoint3d_t eye_scratch;

    // Derived by update_view.
    const rpoint3d_t& viewer() const { return viewer_; }  // the eye in cube coordinates
    const rpoint3d_t& axis_scale() const { return axis_scale_; }
    const rpoint3d_t& box_centre() const { return box_centre_; }
    long double screen_centre_x() const { return cx_; }
    long double screen_centre_y() const { return cy_; }

    // Vertex v = r * (nx + 1) + c (row r along y, column c along x); cell q = r * nx + c.
    const std::vector<r_triple>& world_points() const { return world_points_; }
    const std::vector<r_triple>& cube_points() const { return cube_points_; }
    const std::vector<r_triple>& eye_points() const { return eye_points_; }
    const std::vector<u_double>& screen_points() const { return screen_points_; }
    const std::vector<long double>& depths() const { return depths_; }
    // The cells, in ascending order of depth once sorted; painting runs from the last.
    const std::vector<quad_t>& quads() const { return quads_; }
    // The mesh the vectors were built for (mesh held to at least 1 x 1).
    std::size_t nx() const { return nx_; }
    std::size_t ny() const { return ny_; }
    // The first corner (low x, low y) of cell q.
    std::size_t first_corner(std::size_t q) const { return q + q / nx_; }

  private:
    void finish_sampling();
    r_triple to_cube(long double x, long double y, long double z) const;
    // Eye coordinates of a cube point.
    long double eye_x(const r_triple& c) const { return ex_x_ * c.x + ex_y_ * c.y; }
    long double eye_y(const r_triple& c) const { return ey_x_ * c.x + ey_y_ * c.y + ey_z_ * c.z; }
    long double eye_z(const r_triple& c) const {
        const long double z = ez_x_ * c.x + ez_y_ * c.y + ez_z_ * c.z + viewer_distance;
        // Beside or behind the eye a point has no sensible projection; drawing it as if just
        // in front keeps the numbers finite. NaN is caught here too.
        return z >= min_eye_depth ? z : min_eye_depth;
    }
    u_double to_screen(const r_triple& e) const;
    void project_vertex(std::size_t v);
    void update_depths();

    std::size_t nx_ = 1, ny_ = 1;
    rpoint3d_t viewer_;
    rpoint3d_t axis_scale_;
    rpoint3d_t box_centre_;
    // The rows of the rotation into eye coordinates.
    long double ex_x_ = 0, ex_y_ = 1;
    long double ey_x_ = -1, ey_y_ = 0, ey_z_ = 0;
    long double ez_x_ = 0, ez_y_ = 0, ez_z_ = -1;
    long double kx_ = 0, ky_ = 0;  // screen scale of eye x and eye y
    long double cx_ = 0, cy_ = 0;  // pixel position of the line of sight

    std::vector<r_triple> world_points_;
    std::vector<r_triple> cube_points_;
    std::vector<r_triple> eye_points_;
    std::vector<u_double> screen_points_;
    std::vector<long double> depths_;
    std::vector<quad_t> quads_;
    // Scratch of sort_quads, kept between calls.
    std::vector<long double> cell_depths_;
    std::vector<std::uint64_t> sort_items_, sort_scratch_;
};

// The surface the view shows before any map data exists: 15 everywhere.
long double flat_surface(long double x, long double y);

// The program's one renderer and the draw list its painting rebuilds.
extern surf_3d_render_t SurfaceRenderer;
extern std::vector<surf_3d_render_t::user_quad_t> SurfaceDrawList;
