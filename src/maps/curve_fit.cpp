#include "maps/curve_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "maps/measure_table.h"

namespace {

// The curve runs through this pressure at 1 ms (every power of 1 is 1, so the constraint row of
// the equations is all ones).
constexpr long double pressure_at_1ms = 0.1L;

constexpr long double scan_step = 0.1L;  // ms
constexpr long double root_tolerance = 0.0001L;
constexpr int max_root_steps = 100;

}  // namespace

void measure_table_t::build_sums(int n) {
    std::fill_n(power_sums.begin(), 2 * n - 1, 0.0L);
    std::fill_n(moment_sums.begin(), n, 0.0L);
    for (const av_measure_buffer_t& b : bins_) {
        for (int k = 0; k < 2 * n - 1; ++k) power_sums[k] += b.power_sums()[k];
        for (int k = 0; k < n; ++k) moment_sums[k] += b.moment_sums()[k];
    }
}

void measure_table_t::build_equations(int n) {
    // Row 0 pins the curve at (1 ms, 0.1 bar) in place of the least-squares condition of t^0.
    std::fill_n(normal_matrix[0].begin(), n, 1.0L);
    normal_matrix[0][n] = pressure_at_1ms;
    for (int i = 1; i < n; ++i) {
        for (int j = 0; j < n; ++j) normal_matrix[i][j] = power_sums[n - 1 + i - j];
        normal_matrix[i][n] = moment_sums[i];
    }
}

bool measure_table_t::ensure_pivot(int i, int n) {
    if (normal_matrix[i][i] != 0) return true;
    for (int r = i + 1; r < n; ++r) {
        if (normal_matrix[r][i] != 0) {
            std::swap_ranges(normal_matrix[i].begin(), normal_matrix[i].begin() + n + 1,
                             normal_matrix[r].begin());
            return true;
        }
    }
    return false;
}

void measure_table_t::scale_row(int i, int n, long double f) {
    for (int k = 0; k <= n; ++k) normal_matrix[i][k] *= f;
}

void measure_table_t::subtract_row(int j, int i, int n, long double f) {
    for (int k = 0; k <= n; ++k) normal_matrix[j][k] -= f * normal_matrix[i][k];
}

bool measure_table_t::solve(int n) {
    for (int i = 0; i < n; ++i) {
        if (!ensure_pivot(i, n)) return false;
        scale_row(i, n, 1 / normal_matrix[i][i]);
        for (int j = 0; j < n; ++j)
            if (j != i) subtract_row(j, i, n, normal_matrix[j][i]);
    }
    return true;
}

bool measure_table_t::has_distinct_times(int needed) const {
    if (needed <= 0) return true;
    // Equal times always share a bin, so counting within each bin is enough.
    int found = 0;
    std::vector<long double> in_bin;
    for (const av_measure_buffer_t& b : bins_) {
        in_bin.clear();
        for (const measure_t& m : b.means) {
            if (!(m.time >= fit_min_time)) continue;
            if (std::find(in_bin.begin(), in_bin.end(), m.time) != in_bin.end()) continue;
            in_bin.push_back(m.time);
            if (++found >= needed) return true;
        }
    }
    return false;
}

bool measure_table_t::fit(std::span<long double> coefficients, int n) {
    if (n < 1 || n > max_fit_coefficients || coefficients.size() < std::size_t(n)) return false;
    build_sums(n);
    build_equations(n);
    bool ok = solve(n);
    for (int i = 0; i < n; ++i) coefficients[i] = normal_matrix[i][n];
    // The n - 1 least-squares rows need n - 1 different times to be independent. With fewer,
    // rounding usually leaves a tiny pivot instead of a zero one and the solution is garbage;
    // an overflowing solution is no fit either.
    if (ok) ok = has_distinct_times(n - 1);
    for (int i = 0; ok && i < n; ++i) ok = std::isfinite(coefficients[i]);
    return ok;
}

long double curve_value(std::span<const long double> c, int n, long double t) {
    n = std::clamp(n, 0, int(c.size()));
    if (n == 0) return 0;
    long double r = c[0];
    for (int k = 1; k < n; ++k) r = r * t + c[k];
    return r;
}

namespace {

// Newton's method on p - target inside [a, b], where p - target changes sign, starting from a.
// A step that would leave the interval (a flat or wrongly sloped curve sends Newton off to
// another root, or beyond the searched range) is replaced by halving the interval, which the
// sign change keeps around a root.
bool refine_root(std::span<const long double> p, std::span<const long double> dp, long double a,
                 long double b, long double& root) {
    const long double pa = curve_value(p, int(p.size()), a);
    long double x = a;
    for (int step = 0; step < max_root_steps; ++step) {
        const long double px = curve_value(p, int(p.size()), x);
        if (px == 0) {
            root = x;
            return true;
        }
        long double next = x - px / curve_value(dp, int(dp.size()), x);
        bool converged;
        if (next >= a && next <= b) {
            converged = std::fabs(x - next) <= root_tolerance;
        } else {
            next = (a + b) / 2;
            converged = (b - a) / 2 <= root_tolerance;
        }
        if (converged) {
            root = next;
            return true;
        }
        // Narrow the interval to the side that still holds the sign change.
        if ((curve_value(p, int(p.size()), next) < 0) == (pa < 0)) {
            a = next;
        } else {
            b = next;
        }
        x = next;
    }
    root = x;
    return false;
}

}  // namespace

bool find_curve_root(std::span<const long double> c, int n, long double target, long double start,
                     long double lo, long double hi, long double& root) {
    n = std::min(n, int(c.size()));
    if (n < 2 || n > max_fit_coefficients) return false;
    if (!std::isfinite(target) || !std::isfinite(start) || !std::isfinite(lo) || !std::isfinite(hi))
        return false;
    std::array<long double, max_fit_coefficients> p{};
    std::array<long double, max_fit_coefficients> dp{};
    std::copy_n(c.begin(), n, p.begin());
    p[n - 1] -= target;
    for (int j = 0; j < n - 1; ++j) dp[j] = (n - 1 - j) * c[j];
    const std::span<const long double> ps(p.data(), n), dps(dp.data(), n - 1);

    // One 0.1 ms interval from x, cut to [lo, hi] so that nothing outside is ever reported.
    auto try_interval = [&](long double x, bool& found) {
        const long double a = std::max(x, lo), b = std::min(x + scan_step, hi);
        if (!(a <= b)) return false;
        if (!(curve_value(ps, n, a) * curve_value(ps, n, b) <= 0)) return false;
        found = refine_root(ps, dps, a, b, root);
        return true;
    };
    const long double range = std::max(hi - start, start - lo);
    bool found = false;
    for (long double delta = 0; delta < range; delta += scan_step) {
        if (start + delta < hi && try_interval(start + delta, found)) return found;
        if (start - delta > lo && try_interval(start - delta, found)) return found;
    }
    return false;
}
