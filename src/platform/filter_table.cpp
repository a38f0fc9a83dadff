/*
 * Holds a rows x columns kernel of weights and applies it to a row-major grid: each cell becomes
 * the weighted average of the cells under the kernel centred on it, and kernel positions falling
 * outside the grid are dropped from both sums.
 */
#include "platform/filter_table.h"

filter_table_t::filter_table_t(int rows, int columns, long double w) {
    resize(rows, columns);
    fill(w);
}

void filter_table_t::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // A zero or negative size leaves no weights, though rows_ and columns_ keep the given values.
    w_.assign(rows > 0 && columns > 0 ? std::size_t(rows) * std::size_t(columns) : 0, 0.0L);
}

void filter_table_t::fill(long double w) {
    w_.assign(w_.size(), w);
}

int filter_table_t::apply(const long double* src, int grid_rows, int grid_columns,
                          long double* dst) const {
    // The kernel's centre: 3 rows give offsets -1..1, while an even size such as 4 covers -2..1.
    const int r0 = rows_ / 2, c0 = columns_ / 2;
    for (int r = 0; r < grid_rows; ++r) {
        for (int c = 0; c < grid_columns; ++c) {
            long double num = 0, den = 0;
            for (int k = 0; k < rows_; ++k) {
                const int sr = r + k - r0;
                if (sr < 0 || sr >= grid_rows) continue;
                for (int l = 0; l < columns_; ++l) {
                    const int sc = c + l - c0;
                    if (sc < 0 || sc >= grid_columns) continue;
                    const long double w = weight(k, l);
                    num += w * src[sr * grid_columns + sc];
                    den += w;
                }
            }
            // Kernels whose weights inside the grid cancel out would divide by zero; such a
            // cell keeps its value.
            const int at = r * grid_columns + c;
            dst[at] = den != 0 ? num / den : src[at];
        }
    }
    return grid_rows;
}

int filter_table_t::apply(const std::vector<long double>& src, int grid_rows, int grid_columns,
                          std::vector<long double>& dst) const {
    // src must hold grid_rows * grid_columns values; src is read while dst is written, so the two
    // must be different vectors.
    dst.resize(src.size());
    return apply(src.data(), grid_rows, grid_columns, dst.data());
}
