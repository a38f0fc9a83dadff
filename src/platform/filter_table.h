#pragma once

#include <cstddef>
#include <vector>

// A weighted smoothing kernel of rows x columns weights (row-major). Applied to a grid, every
// cell becomes the weighted mean of the kernel cells that fall inside the grid, so the edges are
// normalised by the weights that remain rather than padded. For an odd size the kernel is
// centred; for an even size it reaches one cell further towards lower indexes.
class filter_table_t {
  public:
    filter_table_t(int rows, int columns, long double w);

    // New weights, undefined until filled (none when either count is 0).
    void resize(int rows, int columns);
    void fill(long double w);
    long double& weight(int row, int column) { return w_[std::size_t(row * columns_ + column)]; }
    long double weight(int row, int column) const {
        return w_[std::size_t(row * columns_ + column)];
    }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Smooths the grid_rows x grid_columns grid at src into dst (separate arrays, row-major).
    // Returns grid_rows.
    int apply(const long double* src, int grid_rows, int grid_columns, long double* dst) const;
    int apply(const std::vector<long double>& src, int grid_rows, int grid_columns,
              std::vector<long double>& dst) const;

  private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<long double> w_;
};
