#pragma once

#include <vector>

// A rectilinear grid of values evaluated by bilinear interpolation. The owner fills the
// breakpoints (strictly ascending on each axis, at least two per axis) and the values (row-major,
// x running fastest: the value at (x_i, y_j) is values[j * nx + i]), then calls update_size().
class aprox_funct_t {
  public:
    std::vector<long double> x_points;
    std::vector<long double> y_points;
    std::vector<long double> values;

    void update_size() { nx_ = int(x_points.size()); }
    int nx() const { return nx_; }

    // Smallest and largest value; needs at least one value.
    void min_max(long double& minimum, long double& maximum) const;

    // Coordinates outside the breakpoints are held at the nearest end breakpoint on that axis.
    long double value_at(long double x, long double y) const;

  private:
    int nx_ = 0;
};
