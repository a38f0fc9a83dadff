#include "platform/aprox_funct.h"

#include <algorithm>

namespace {

// Interval start index and position inside the interval for coordinate v.
void locate(const std::vector<long double>& pts, long double v, int* i, long double* t) {
    const int n = int(pts.size());
    if (n < 2) {
        *i = 0;
        *t = 0;
        return;
    }
    const auto up = std::upper_bound(pts.begin(), pts.end(), v);
    if (up == pts.end()) {
        *i = n - 2;
        *t = 1;
        return;
    }
    if (up == pts.begin()) {
        // Below the first breakpoint: hold at it rather than reading before the grid.
        *i = 0;
        *t = 0;
        return;
    }
    *i = int(up - pts.begin()) - 1;
    // An interval without width (equal breakpoints, out of order) counts as its start.
    const long double width = pts[size_t(*i) + 1] - pts[size_t(*i)];
    *t = width > 0 ? (v - pts[size_t(*i)]) / width : 0;
}

}  // namespace

void aprox_funct_t::min_max(long double& minimum, long double& maximum) const {
    minimum = maximum = values.front();
    for (size_t k = values.size(); k-- > 1;) {
        if (values[k] > maximum) maximum = values[k];
        if (values[k] < minimum) minimum = values[k];
    }
}

long double aprox_funct_t::value_at(long double x, long double y) const {
    int i = 0, j = 0;
    long double tx = 0, ty = 0;
    locate(x_points, x, &i, &tx);
    locate(y_points, y, &j, &ty);
    // A single breakpoint on an axis gives a grid one value wide on it.
    const int di = x_points.size() > 1 ? 1 : 0;
    const int dj = y_points.size() > 1 ? nx_ : 0;
    const size_t k = size_t(j * nx_ + i);
    const long double z00 = values[k];
    const long double z10 = values[k + size_t(di)];
    const long double z01 = values[k + size_t(dj)];
    const long double z11 = values[k + size_t(dj + di)];
    return (1 - ty) * ((1 - tx) * z00 + tx * z10) + ty * ((1 - tx) * z01 + tx * z11);
}
