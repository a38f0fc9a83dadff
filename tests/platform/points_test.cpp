/*
 * Checks the point types' arithmetic: operators return new points, copies own their coordinates,
 * and a sized general point starts with every coordinate at zero.
 */
#include "platform/points.h"

#include <gtest/gtest.h>

TEST(Points, DividingAWorldPointLeavesTheOriginalAlone) {
    const rpoint2d_t p(3, 4);
    // 3 / 2 gives 1.5 in a long double point, while p keeps 3 and 4.
    const rpoint2d_t half = p / 2;
    EXPECT_EQ(half.x(), 1.5L);
    EXPECT_EQ(half.y(), 2.0L);
    EXPECT_EQ(p.x(), 3.0L);
    EXPECT_EQ(p.y(), 4.0L);
}

TEST(Points, ScreenPointsSubtractComponentWise) {
    const spoint2d_t d = spoint2d_t(5, 7) - spoint2d_t(2, 10);
    EXPECT_EQ(d, spoint2d_t(3, -3));
    EXPECT_EQ(-d, spoint2d_t(-3, 3));
    EXPECT_EQ(d * 2, spoint2d_t(6, -6));
}

TEST(Points, CopiesAreDeep) {
    rpoint3d_t a(1, 2, 3);
    rpoint3d_t b = a;
    b.z() = 9;
    b += rpoint3d_t(1, 1, 1);
    EXPECT_EQ(a, rpoint3d_t(1, 2, 3));
    EXPECT_EQ(b, rpoint3d_t(2, 3, 10));
}

TEST(Points, GeneralPointsStartAtZero) {
    point_t<long double> p(4);
    ASSERT_EQ(p.size(), 4u);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i], 0.0L);
    const upoint2d_t mesh(100, 80);
    EXPECT_EQ(mesh.x() * mesh.y(), 8000ul);
}
