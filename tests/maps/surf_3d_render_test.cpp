#include "maps/surf_3d_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <set>

#include "platform/aprox_funct.h"

namespace {

constexpr long double degree = std::numbers::pi_v<long double> / 180;

// The renderer as the 3D view sets it up when it is created.
void set_up_as_the_view(surf_3d_render_t& r) {
    r.set_up_initial_view({3780, 3780});
}

// Falls from 50 % at the low corner of the box to -25 % at the high corner.
long double slope_down_from_origin(long double x, long double y) {
    return 50 - 75 * (x / 20 + y / 6600) / 2;
}

TEST(SurfaceRenderer, ProjectsTheWorkedExamplePoint) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    r.screen_size = {600, 600};
    r.box_min = {0, 0, 0};
    r.box_max = {64, 64, 64};  // one world unit per cube unit, centre (32, 32, 32)
    r.update_view();
    // Cube (0, 0, 32): 0.2 / 180 x (-3780) x 32 = -134.4 pixels from the centre row 300.
    EXPECT_EQ(r.project_world_point({32, 32, 64}), QPoint(300, 165));
    EXPECT_EQ(r.screen_scratch, spoint2d_t(300, 165));
    EXPECT_NEAR(double(r.cube_scratch.z()), 32, 1e-15);
    EXPECT_NEAR(double(r.eye_scratch.y()), 32, 1e-15);
    EXPECT_NEAR(double(r.eye_scratch.z()), 180, 1e-15);
}

struct view_case_t {
    long double azimuth, polar, distance;
    long origin_x, origin_y;
    unsigned long width, height;
};

TEST(SurfaceRenderer, DrawsTheBoxCentreAtTheScreenCentreFromEveryView) {
    const view_case_t cases[] = {
        {45, 90, 180, 0, 0, 600, 600},
        {0, 0, 40, 7, -3, 601, 400},
        {200, 30, 200, -50, 20, 477, 261},
        {315, 135, 90, 0, 0, 100, 100},
    };
    for (const view_case_t& c : cases) {
        surf_3d_render_t r;
        set_up_as_the_view(r);
        r.azimuth = c.azimuth * degree;
        r.polar = c.polar * degree;
        r.viewer_distance = c.distance;
        r.screen_origin = {c.origin_x, c.origin_y};
        r.screen_size = {c.width, c.height};
        r.update_view();
        const long double cx = c.origin_x + c.width * 0.5L, cy = c.origin_y + c.height * 0.5L;
        EXPECT_EQ(r.project_world_point({10, 3300, 12.5L}), QPoint(int(cx), int(cy)))
            << "azimuth " << double(c.azimuth) << ", polar " << double(c.polar);
    }
}

TEST(SurfaceRenderer, LaysTheMeshOverTheBoxInCubeCoordinates) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    ASSERT_EQ(r.world_points().size(), 76u * 76u);
    ASSERT_EQ(r.quads().size(), 75u * 75u);
    const auto& cube = r.cube_points();
    const auto& world = r.world_points();
    EXPECT_EQ(cube.front().x, -32.0L);
    EXPECT_EQ(cube.front().y, -32.0L);
    EXPECT_NEAR(double(cube[75].x), 32, 1e-12);
    EXPECT_NEAR(double(cube.back().y), 32, 1e-12);
    EXPECT_NEAR(double(world[75].x), 20, 1e-12);
    EXPECT_NEAR(double(world.back().y), 6600, 1e-9);
    // A constant surface is level in the cube: (15 - 12.5) x 64 / 75.
    for (const auto& c : cube) ASSERT_NEAR(double(c.z), 2.5 * 64 / 75, 1e-15);
}

TEST(SurfaceRenderer, DrawsTheBoxEdgesThroughTheMeshCorners) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    r.mesh = {4, 2};
    r.screen_size = {600, 600};
    r.update_view();
    r.build_mesh();
    r.sample_function(flat_surface);
    const auto edges = r.corner_edges({0, 0, 15}, {20, 6600, 15}, {0, 0, 15});
    const auto& s = r.screen_points();
    auto at = [&](std::size_t v) { return QPoint(s[v].x, s[v].y); };
    EXPECT_EQ(edges[0][0], at(0));        // x edge: from the first vertex ...
    EXPECT_EQ(edges[0][1], at(4));        // ... to the end of row 0
    EXPECT_EQ(edges[1][1], at(10));       // y edge: to the first vertex of the last row
    EXPECT_EQ(edges[2][0], edges[2][1]);  // the z edge is a point at this height
}

TEST(SurfaceRenderer, PlacesTheEyeByItsAngles) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    EXPECT_NEAR(double(r.viewer().z()), 0, 1e-15);  // level with the box centre
    EXPECT_NEAR(double(r.viewer().x()), 180 / std::sqrt(2.0), 1e-12);
    r.polar = 0;
    r.update_view();
    EXPECT_EQ(r.viewer(), rpoint3d_t(0, 0, 180));
    // Looking straight down: the higher of two points is the nearer.
    r.project_world_point({10, 3300, 40});
    const long double high = r.eye_scratch.z();
    r.project_world_point({10, 3300, -10});
    EXPECT_LT(high, r.eye_scratch.z());
}

TEST(SurfaceRenderer, DrawsPointsBesideOrBehindTheEyeAsIfJustInFront) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    // Eye on the +x axis 10 cube units from the centre: eye z = 10 - cube X, and cube X runs
    // -32, -31, ... 32 over 64 columns.
    r.azimuth = 0;
    r.viewer_distance = 10;
    r.mesh = {64, 64};
    r.update_view();
    r.build_mesh();
    r.sample_function(flat_surface);
    const auto& eye = r.eye_points();
    const std::size_t row = 32 * 65;  // cube Y = 0
    const auto& screen = r.screen_points();
    struct {
        std::size_t column;
        long double eye_z;
    } const cases[] = {{41, 1}, {42, 0.01L}, {47, 0.01L}, {64, 0.01L}};  // X 9, 10, 15, 32
    for (const auto& c : cases) {
        const std::size_t v = row + c.column;
        EXPECT_NEAR(double(eye[v].z), double(c.eye_z), 1e-15) << c.column;
        const long double t = 0.2L / eye[v].z;
        EXPECT_EQ(screen[v].x, int(t * 3780 * eye[v].x + 50)) << c.column;
        EXPECT_EQ(screen[v].y, int(t * -3780 * eye[v].y + 50)) << c.column;
    }
}

struct order_case_t {
    const char* view;
    long double azimuth, polar;
    long double (*surface)(long double, long double);
    std::set<std::uint32_t> painted_first, painted_last;  // two cells each
};

TEST(SurfaceRenderer, PaintsTheCellsFromTheFarthestToTheNearest) {
    // Cells of a 2 x 2 mesh: 0 (low x, low y), 1 (high x), 2 (high y), 3 (high x, high y).
    const order_case_t cases[] = {
        {"from +x", 0, 90, flat_surface, {0, 2}, {1, 3}},
        {"from -x", 180, 90, flat_surface, {1, 3}, {0, 2}},
        {"from +y", 90, 90, flat_surface, {0, 1}, {2, 3}},
        // The stored default view. The far cell stands high and the near one low: ordering by
        // height instead of distance would paint the far cell over the near one.
        {"from +x +y, above", 45, 45, slope_down_from_origin, {0}, {3}},
    };
    for (const order_case_t& c : cases) {
        surf_3d_render_t r;
        set_up_as_the_view(r);
        r.mesh = {2, 2};
        r.azimuth = c.azimuth * degree;
        r.polar = c.polar * degree;
        r.update_view();
        r.build_mesh();
        r.sample_function(c.surface);
        const auto& q = r.quads();  // painting runs from the back
        std::set<std::uint32_t> first, last;
        for (std::size_t k = 0; k < c.painted_first.size(); ++k) {
            first.insert(q[3 - k].index);
            last.insert(q[k].index);
        }
        EXPECT_EQ(first, c.painted_first) << c.view;
        EXPECT_EQ(last, c.painted_last) << c.view;
    }
}

struct change_case_t {
    const char* what;
    std::function<void(surf_3d_render_t&)> change;
    std::function<void(surf_3d_render_t&)> stage;
};

TEST(SurfaceRenderer, PartialUpdatesAgreeWithAFreshSampling) {
    const change_case_t cases[] = {
        {"azimuth", [](auto& r) { r.azimuth = 130 * degree; }, [](auto& r) { r.rotate_points(); }},
        {"polar", [](auto& r) { r.polar = 20 * degree; }, [](auto& r) { r.rotate_points(); }},
        {"z bounds", [](auto& r) { r.box_max.z() = 90; }, [](auto& r) { r.rescale_heights(); }},
        {"distance", [](auto& r) { r.viewer_distance = 60; },
         [](auto& r) { r.apply_distance(true); }},
        {"pan and size",
         [](auto& r) {
             r.screen_origin = {12, -40};
             r.screen_size = {640, 480};
         },
         [](auto& r) { r.project_points(); }},
    };
    for (const change_case_t& c : cases) {
        surf_3d_render_t partial, fresh;
        set_up_as_the_view(partial);
        partial.mesh = {9, 7};
        partial.polar = 60 * degree;
        partial.update_view();
        partial.build_mesh();
        partial.sample_function(slope_down_from_origin);
        fresh = partial;
        c.change(partial);
        partial.update_view();
        c.stage(partial);
        c.change(fresh);
        fresh.update_view();
        fresh.sample_function(slope_down_from_origin);
        SCOPED_TRACE(c.what);
        for (std::size_t v = 0; v < fresh.screen_points().size(); ++v) {
            ASSERT_EQ(partial.screen_points()[v].x, fresh.screen_points()[v].x);
            ASSERT_EQ(partial.screen_points()[v].y, fresh.screen_points()[v].y);
        }
        for (std::size_t b = 0; b < fresh.quads().size(); ++b)
            ASSERT_EQ(partial.quads()[b].depth, fresh.quads()[b].depth);
    }
}

TEST(SurfaceRenderer, KeepsDepthsAndOrderWhenTheDistanceChangesWithoutResorting) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    r.mesh = {5, 5};
    r.build_mesh();
    r.sample_function(slope_down_from_origin);
    const auto depths = r.depths();
    const auto screen = r.screen_points();
    std::vector<std::uint32_t> order;
    for (const auto& q : r.quads()) order.push_back(q.index);
    r.viewer_distance = 50;
    r.update_view();
    r.apply_distance(false);
    EXPECT_EQ(r.depths(), depths);
    for (std::size_t b = 0; b < order.size(); ++b) EXPECT_EQ(r.quads()[b].index, order[b]);
    EXPECT_NE(r.screen_points()[5].x, screen[5].x);  // a corner off the line of sight
}

TEST(SurfaceRenderer, ListsEveryCellWithItsCornersAndMeanHeight) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    r.mesh = {3, 2};
    r.build_mesh();
    r.sample_function([](long double x, long double y) { return x + y / 1000; });
    std::vector<surf_3d_render_t::user_quad_t> list(50);
    r.build_draw_list(list);
    ASSERT_EQ(list.size(), 6u);
    const auto& s = r.screen_points();
    auto at = [&](std::size_t v) { return QPoint(s[v].x, s[v].y); };
    for (std::size_t b = 0; b < list.size(); ++b) {
        const std::size_t q = r.quads()[b].index;
        const std::size_t v0 = q + q / 3;
        EXPECT_EQ(list[b].points[0], at(v0));
        EXPECT_EQ(list[b].points[1], at(v0 + 1));
        EXPECT_EQ(list[b].points[2], at(v0 + 5));
        EXPECT_EQ(list[b].points[3], at(v0 + 4));
        // Cell (row r, column c) spans x c*20/3 .. (c+1)*20/3 and y r*3300 .. (r+1)*3300.
        const long double mid_x = (q % 3 + 0.5L) * 20 / 3, mid_y = (q / 3 + 0.5L) * 3300;
        EXPECT_NEAR(double(list[b].height), double(mid_x + mid_y / 1000), 1e-12);
    }
}

TEST(SurfaceRenderer, SamplesTheMapGridBilinearly) {
    aprox_funct_t grid;
    grid.x_points = {0, 10, 20};
    grid.y_points = {0, 6600};
    grid.values = {0, 10, 20, 30, 40, 50};
    grid.update_size();
    surf_3d_render_t r;
    set_up_as_the_view(r);
    r.mesh = {4, 3};
    r.build_mesh();
    r.sample_grid(grid);
    for (const auto& w : r.world_points())
        EXPECT_NEAR(double(w.z), double(grid.value_at(w.x, w.y)), 1e-12);
    // A grid that cannot be evaluated gives a level surface at 0.
    grid.values.resize(4);
    r.sample_grid(grid);
    for (const auto& w : r.world_points()) EXPECT_EQ(w.z, 0.0L);
}

TEST(SurfaceRenderer, PointsTicksAcrossTheProjectedAxis) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    r.screen_size = {600, 600};
    r.azimuth = 0;
    r.polar = 0;
    r.update_view();
    // From above with +x pointing down the screen, world y runs left to right, level.
    EXPECT_EQ(r.tick_vector({10, 0, 12.5L}, {10, 6600, 12.5L}, 10), QPoint(0, 10));
    EXPECT_EQ(r.tick_vector({10, 0, 12.5L}, {10, 6600, 12.5L}, -30), QPoint(0, -30));
    // A segment that projects to one point has no direction.
    EXPECT_EQ(r.tick_vector({10, 0, 12.5L}, {10, 0, 12.5L}, 10), QPoint(0, 0));
}

TEST(SurfaceRenderer, SurvivesAnEmptyMeshAndAnUndefinedView) {
    surf_3d_render_t r;
    set_up_as_the_view(r);
    r.mesh = {0, 0};  // held to one cell
    r.build_mesh();
    r.sample_function(flat_surface);
    EXPECT_EQ(r.world_points().size(), 4u);
    ASSERT_EQ(r.quads().size(), 1u);
    EXPECT_EQ(r.world_points()[3].x, 20.0L);
    // An angle that is not a number gives pixels at 0, never an undefined conversion.
    r.azimuth = std::numeric_limits<long double>::quiet_NaN();
    r.update_view();
    r.rotate_points();
    for (const auto& s : r.screen_points()) EXPECT_EQ(QPoint(s.x, s.y), QPoint(0, 0));
    EXPECT_EQ(r.project_world_point({10, 3300, 12.5L}), QPoint(0, 0));
}

}  // namespace
