// The fitted curves of the automatic mapping: manifold pressure as a polynomial of the petrol
// injection time, n coefficients highest power first (measure_table_t::fit makes them).
#pragma once

#include <span>

// p(t) by Horner's rule over the first n coefficients (0 for n < 1).
long double curve_value(std::span<const long double> coefficients, int n, long double t);

// A time t between lo and hi, near start, at which p(t) = target. The search scans outward from
// start in steps of 0.1 ms, upward before downward, for a sign change of p - target, and refines
// the first one it finds by Newton's method kept inside that interval. On success root holds the
// time, always within [lo, hi]; false when no sign change lies in [lo, hi] (root untouched) or
// the refinement does not settle (root holds the last step). A curve of one coefficient is
// constant and has no root to find.
bool find_curve_root(std::span<const long double> coefficients, int n, long double target,
                     long double start, long double lo, long double hi, long double& root);
