#include "platform/aprox_funct.h"

#include <gtest/gtest.h>

namespace {

aprox_funct_t sample_grid() {
    aprox_funct_t f;
    f.x_points = {0, 10, 20};
    f.y_points = {0, 1};
    f.values = {0, 10, 20, 100, 110, 120};
    f.update_size();
    return f;
}

struct at_case_t {
    long double x, y, expected;
};

TEST(AproxFunct, EvaluatesBilinearlyAndHoldsTheEnds) {
    const aprox_funct_t f = sample_grid();
    const at_case_t cases[] = {
        {5, 0.5L, 55},  // inside
        {25, 0, 20},    // x beyond the last breakpoint
        {20, 1, 120},   // the far corner
        {10, 0, 10},    // on a breakpoint
        {15, 2, 115},   // y beyond the last breakpoint
        {-5, 0, 0},     // x before the first breakpoint is held at it
        {5, -1, 5},     // so is y
        {-1, -1, 0},
    };
    for (const at_case_t& c : cases)
        EXPECT_NEAR(double(f.value_at(c.x, c.y)), double(c.expected), 1e-12)
            << "at (" << double(c.x) << ", " << double(c.y) << ")";
}

TEST(AproxFunct, FindsTheSmallestAndLargestValue) {
    aprox_funct_t f = sample_grid();
    f.values = {5, -3, 7, 12, 0, 1};
    long double lo = 0, hi = 0;
    f.min_max(lo, hi);
    EXPECT_EQ(lo, -3.0L);
    EXPECT_EQ(hi, 12.0L);
}

}  // namespace
