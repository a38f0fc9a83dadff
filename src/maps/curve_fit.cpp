#include "maps/curve_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "maps/measure_table.h"

namespace {

// The curve runs through this pressure at 1 ms.
constexpr long double pressure_at_1ms = 0.1L;

constexpr long double scan_step = 0.1L;  // ms
constexpr long double root_tolerance = 0.0001L;
constexpr int max_root_steps = 100;

}  // namespace

void measure_table_t::build_sums(int n) {
    std::fill_n(power_sums.begin(), 2 * n - 1, 0.0L);
    std::fill_n(moment_sums.begin(), n, 0.0L);
    // Only the sums this degree reads need to be up to date in a stale bin.
    for (const av_measure_buffer_t& b : bins_) {
        b.sum_terms(2 * n - 1);
        for (int k = 0; k < 2 * n - 1; ++k) power_sums[k] += b.power_sums_[k];
        for (int k = 0; k < n; ++k) moment_sums[k] += b.moment_sums_[k];
    }
}

void measure_table_t::build_equations(int n) {
    const long double c = scale_.centre, h = scale_.half_span;
    // Sums over the means of T_m(u) (P), u T_m(u) (A) and t T_m(u) (with t = c + h u), from
    // T_j T_k = (T_(j+k) + T_|j-k|) / 2 and u T_m = (T_(m+1) + T_|m-1|) / 2.
    const auto& P = power_sums;
    const auto& Y = moment_sums;
    auto A = [&P](int m) { return (P[m + 1] + P[std::abs(m - 1)]) / 2; };
    auto t_sum = [&](int m) { return c * P[m] + h * A(m); };

    // Row 0 pins the curve at (1 ms, 0.1 bar): the sum of a_j T_j(u(1)).
    for_each_chebyshev(scale_.u(1), n, [this](int j, long double tj) { normal_matrix[0][j] = tj; });
    normal_matrix[0][n] = pressure_at_1ms;
    // Row i: the residuals are orthogonal to t T_(i-1)(u); with T_(0..n-2) these span the same
    // space as t^1 .. t^(n-1).
    for (int i = 1; i < n; ++i) {
        const int k = i - 1;
        for (int j = 0; j < n; ++j)
            normal_matrix[i][j] = (t_sum(k + j) + t_sum(std::abs(k - j))) / 2;
        normal_matrix[i][n] = c * Y[k] + h * (Y[k + 1] + Y[std::abs(k - 1)]) / 2;
    }
}

bool measure_table_t::ensure_pivot(int i, int n) {
    // The row with the largest entry in the column, so that no small pivot magnifies rounding.
    int best = i;
    for (int r = i + 1; r < n; ++r)
        if (std::fabs(normal_matrix[r][i]) > std::fabs(normal_matrix[best][i])) best = r;
    if (!(normal_matrix[best][i] != 0)) return false;
    if (best != i)
        std::swap_ranges(normal_matrix[i].begin(), normal_matrix[i].begin() + n + 1,
                         normal_matrix[best].begin());
    return true;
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

void measure_table_t::to_powers_of_t(int n, std::span<long double> out) const {
    using poly_t = std::array<long double, max_fit_coefficients>;  // lowest power first
    // In powers of u: the sum of a_j T_j(u), T_j built by the recurrence.
    poly_t in_u{}, prev{}, cur{}, next{};
    prev[0] = 1;
    cur[1] = 1;
    for (int j = 0; j < n; ++j) {
        const poly_t& tj = j == 0 ? prev : cur;
        for (int k = 0; k <= j; ++k) in_u[k] += normal_matrix[j][n] * tj[k];
        if (j == 0) continue;
        next[0] = -prev[0];
        for (int k = 1; k <= j + 1 && k < max_fit_coefficients; ++k)
            next[k] = 2 * cur[k - 1] - prev[k];
        prev = cur;
        cur = next;
    }
    // In powers of t, by Horner's rule over u = t / h - c / h.
    const long double a = 1 / scale_.half_span, b = -scale_.centre / scale_.half_span;
    poly_t in_t{};
    in_t[0] = in_u[n - 1];
    for (int k = n - 2; k >= 0; --k) {
        for (int d = n - 1 - k; d >= 1; --d) in_t[d] = a * in_t[d - 1] + b * in_t[d];
        in_t[0] = b * in_t[0] + in_u[k];
    }
    for (int i = 0; i < n; ++i) out[i] = in_t[n - 1 - i];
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
    to_powers_of_t(n, coefficients);
    // The n - 1 orthogonality rows need n - 1 different times to be independent. With fewer,
    // rounding usually leaves a tiny pivot instead of a zero one and the solution is garbage;
    // one that overflows is no fit either.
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
