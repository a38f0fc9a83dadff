#include "maps/curve_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mapping_fixture.h"
#include "maps/measure_table.h"

namespace {

using coefficients_t = std::array<long double, max_fit_coefficients>;

// The curve the mapping asks for, found another way: written as
// p(t) = 0.1 + sum of a_j (t^j - 1), j = 1 .. n - 1, it passes through (1 ms, 0.1 bar) by
// construction, and its residuals are orthogonal to t^1 .. t^(n-1). Those n - 1 equations are
// formed from the means directly and solved with partial pivoting.
std::vector<long double> reference_fit(const std::vector<measure_t>& means, int n) {
    const int m = n - 1;
    std::vector<std::vector<long double>> a(std::size_t(m), std::vector<long double>(m + 1, 0));
    for (const measure_t& s : means) {
        if (s.time < 2.0L) continue;
        for (int k = 1; k <= m; ++k) {
            const long double tk = std::pow(s.time, k);
            for (int j = 1; j <= m; ++j) a[k - 1][j - 1] += (std::pow(s.time, j) - 1) * tk;
            a[k - 1][m] += (s.pressure - 0.1L) * tk;
        }
    }
    for (int col = 0; col < m; ++col) {
        int best = col;
        for (int r = col + 1; r < m; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[best][col])) best = r;
        std::swap(a[col], a[best]);
        for (int r = 0; r < m; ++r) {
            if (r == col) continue;
            const long double f = a[r][col] / a[col][col];
            for (int k = col; k <= m; ++k) a[r][k] -= f * a[col][k];
        }
    }
    std::vector<long double> out(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) out[j] = a[j][m] / a[j][j];
    return out;
}

long double reference_value(const std::vector<long double>& a, long double t) {
    long double p = 0.1L;
    for (std::size_t j = 0; j < a.size(); ++j) p += a[j] * (std::pow(t, int(j) + 1) - 1);
    return p;
}

class MappingFit : public MappingTable {
  protected:
    // Means of a manifold-pressure curve with some scatter, from a fixed pseudo-random
    // sequence.
    void file_scattered_means(int count) {
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<long double>(seed >> 8) / (1u << 24);
        };
        for (int i = 0; i < count; ++i) {
            const long double time = 1.5L + 23 * next();
            const long double pressure = 0.25L + 0.035L * time + 0.04L * (next() - 0.5L);
            file_mean(pressure, time);
        }
    }
};

TEST_F(MappingFit, SolvesTheWorkedExampleOfTwoMeans) {
    file_mean(0.3L, 2);
    file_mean(0.5L, 4);
    coefficients_t c{};
    ASSERT_TRUE(table.fit(c, 2));
    EXPECT_NEAR(double(c[0]), 1.0 / 7, 1e-15);
    EXPECT_NEAR(double(c[1]), 0.1 - 1.0 / 7, 1e-15);
    // The straight line passes through (1 ms, 0.1 bar).
    EXPECT_NEAR(double(curve_value(c, 2, 1)), 0.1, 1e-15);
}

// Up to the default degree. Beyond it the normal equations in powers of t grow too
// ill-conditioned for long double: 1e-5 bar off at degree 8, tenths of a bar at 10.
TEST_F(MappingFit, MatchesAnIndependentSolutionUpToTheDefaultDegree) {
    table.set_averages_per_bin(3);  // some bins overflow and drop their oldest means
    file_scattered_means(150);
    for (int n = 2; n <= mapping_settings_t::default_curve_degree; ++n) {
        coefficients_t c{};
        ASSERT_TRUE(table.fit(c, n)) << n;
        const std::vector<long double> ref = reference_fit(all_means(), n);
        EXPECT_NEAR(double(curve_value(c, n, 1)), 0.1, 1e-9) << n;
        for (int t = 2; t <= 25; ++t) {
            const long double want = reference_value(ref, t);
            EXPECT_NEAR(double(curve_value(c, n, t)), double(want),
                        1e-9 * double(1 + std::fabs(want)))
                << "degree " << n << " at " << t << " ms";
        }
    }
}

long double quadratic(long double t) {
    return 0.001L * t * t + 0.02L * t + 0.079L;
}

TEST_F(MappingFit, ReproducesACurveThatFitsTheMeansExactly) {
    // The quadratic passes through (1 ms, 0.1 bar); 24 means lie on it.
    for (int i = 0; i < 24; ++i) file_mean(quadratic(2.2L + i), 2.2L + i);
    coefficients_t c{};
    ASSERT_TRUE(table.fit(c, 3));
    EXPECT_NEAR(double(c[0]), 0.001, 1e-15);
    EXPECT_NEAR(double(c[1]), 0.02, 1e-15);
    EXPECT_NEAR(double(c[2]), 0.079, 1e-15);
    // Every higher degree the mapping settings offer finds the same curve in the same data.
    for (int n = 4; n <= 20; ++n) {
        ASSERT_TRUE(table.fit(c, n)) << n;
        for (int t = 2; t <= 25; ++t)
            ASSERT_NEAR(double(curve_value(c, n, t)), double(quadratic(t)), 1e-7)
                << "degree " << n << " at " << t << " ms";
    }
}

TEST_F(MappingFit, OneCoefficientIsAlwaysTheConstantPointOneBar) {
    coefficients_t c{};
    ASSERT_TRUE(table.fit(c, 1));
    EXPECT_EQ(c[0], 0.1L);
    file_mean(0.7L, 9);
    ASSERT_TRUE(table.fit(c, 1));
    EXPECT_EQ(curve_value(c, 1, 17), 0.1L);
}

TEST_F(MappingFit, FailsWithoutEnoughDifferentTimesAtOrAboveTwoMilliseconds) {
    coefficients_t c{};
    file_mean(0.3L, 1.5L);  // below 2 ms: left out of the fit
    for (int n = 2; n <= 6; ++n) EXPECT_FALSE(table.fit(c, n)) << n;
    // Many means at one time: the equations are singular, whatever rounding leaves on the
    // diagonal.
    for (int i = 0; i < 5; ++i) file_mean(0.4L + i * 0.01L, 5);
    EXPECT_TRUE(table.fit(c, 2));
    EXPECT_FALSE(table.fit(c, 3));
    EXPECT_FALSE(table.fit(c, 6));
    file_mean(0.6L, 9);
    EXPECT_TRUE(table.fit(c, 3));
    EXPECT_FALSE(table.fit(c, 4));
}

TEST_F(MappingFit, RefusesADegreeOutsideTheWorkspace) {
    file_scattered_means(30);
    coefficients_t c{};
    c.fill(7);
    EXPECT_FALSE(table.fit(c, 0));
    EXPECT_FALSE(table.fit(c, max_fit_coefficients + 1));
    EXPECT_FALSE(table.fit(std::span<long double>(c.data(), 3), 4));
    EXPECT_EQ(c[0], 7.0L);
    // The settings' degree is the default.
    EXPECT_TRUE(table.fit(c));
    EXPECT_NEAR(double(curve_value(c, MappingSettings.curve_degree, 1)), 0.1, 1e-9);
}

TEST_F(MappingFit, SwapsInALaterRowForAZeroPivot) {
    // x = (1, 2, 3) solves both orders of the same equations; the first order starts on a zero.
    const long double rows[3][4] = {{0, 1, 1, 5}, {1, 0, 1, 4}, {1, 1, 0, 3}};
    for (int first : {0, 1}) {
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4; ++k) table.normal_matrix[i][k] = rows[(i + first) % 3][k];
        ASSERT_TRUE(table.solve(3));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(double(table.normal_matrix[i][3]), i + 1, 1e-15);
    }
    table.normal_matrix[0] = {0, 1, 1};
    table.normal_matrix[1] = {0, 2, 2};
    EXPECT_FALSE(table.solve(2));
}

struct root_case_t {
    const char* what;
    std::vector<long double> c;
    long double target, start, lo, hi;
    bool found;
    long double root;
};

TEST(CurveRoot, FindsTheRootNearTheStartInsideTheLimits) {
    const root_case_t cases[] = {
        {"0.1 t reaches 0.55 at 5.5", {0.1L, 0}, 0.55L, 5, 2, 10, true, 5.5L},
        {"a root exactly at the start", {1, 0}, 5, 5, 2, 10, true, 5},
        {"nearest root above before the one below", {1, -10, 24}, 0, 5, 2, 10, true, 6},
        {"start at lo: only upward", {1, -10, 24}, 0, 4.5L, 4.5L, 10, true, 6},
        {"start at hi: only downward", {1, -10, 24}, 0, 5.5L, 2, 5.5L, true, 4},
        {"no sign change", {0.1L, 0}, 3, 5, 2, 10, false, -1},
        {"a constant has no root", {0.1L}, 0.1L, 5, 2, 10, false, -1},
        // (t - 5.02)^2 - 0.0009 has roots 4.99 and 5.05. From 5.0 Newton's first step heads
        // down to 4.99, below lo: the search stays in [5.0, 5.1] and finds 5.05.
        {"a Newton step leaving the limits",
         {1, -10.04L, 5.02L * 5.02L - 0.0009L},
         0,
         5,
         5,
         10,
         true,
         5.05L},
        // (t - 5)^2 - 0.0025 is flat at 5.0, where the search starts.
        {"a flat start", {1, -10, 24.9975L}, 0, 5, 5, 10, true, 5.05L},
        // t = 12.03 lies in the scan interval from 11.95, but beyond hi.
        {"a root just above hi", {1, 0}, 12.03L, 5.25L, 2, 12, false, -1},
    };
    for (const root_case_t& c : cases) {
        long double root = -1;
        const bool found =
            find_curve_root(c.c, int(c.c.size()), c.target, c.start, c.lo, c.hi, root);
        EXPECT_EQ(found, c.found) << c.what;
        if (c.found) {
            EXPECT_NEAR(double(root), double(c.root), 1e-4) << c.what;
            EXPECT_GE(root, c.lo) << c.what;
            EXPECT_LE(root, c.hi) << c.what;
        } else {
            EXPECT_EQ(root, -1.0L) << c.what;
        }
    }
}

}  // namespace
