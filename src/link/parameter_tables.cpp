/*
 * Fixed default tables indexed by type, with lookups that keep callers inside them. Injector rows
 * are indexed directly, and the row count is set by the controller family. Reserve-indicator rows
 * are searched by their type field, since types 3 and 7-15 have none. Both of these lookups return
 * a pointer into the table or nullptr. Lambda ranges fall back to type 1's range instead of
 * failing.
 */
#include "link/parameter_tables.h"

#include <iterator>

#include "link/controller_link.h"

namespace {

// Rows 0-6 are shared by both families; the Pikar family knows one type more.
constexpr injector_type_defaults_t injector_types[] = {
    {2.8, 4.0, 40, 0.9, 0.4, {3.4, 7.5}, {-1.1, 4}},
    {0, 0, 0, 0, 0.5, {0, 0}, {0, 0}},
    {3.2, 4.0, 40, 1.0, 0.4, {3.6, 7.5}, {-1.1, 4}},
    {2.3, 4.2, 38, 1.5, 0.2, {3.0, 7.5}, {-1.1, 4}},
    {2.8, 4.0, 36, 2.0, 0.1, {3.4, 7.5}, {-1.1, 4}},
    {2.7, 4.0, 35, 1.2, 0.2, {3.1, 7.5}, {-1.1, 4}},
    {2.9, 4.5, 38, 1.0, 0.3, {3.2, 7.5}, {-1.1, 4}},
    {1.9, 4.5, 35, 0.6, 0.3, {2.9, 7.5}, {-1.1, 4}},
};
constexpr int duro_injector_types = 7;
constexpr int pikar_injector_types = 8;

struct reserve_row_t {
    int type;
    reserve_glass_defaults_t defaults;
};
constexpr reserve_row_t reserve_glasses[] = {
    {0, {false, {4.5, 4.08, 3.72, 2.64}}},  {1, {true, {0.08, 0.14, 0.28, 0.36}}},
    {2, {false, {4.86, 4.76, 4.64, 4.14}}}, {4, {false, {0.24, 0.24, 0.24, 0.24}}},
    {5, {true, {0.24, 0.24, 0.24, 0.24}}},  {6, {false, {4.78, 4.68, 4.56, 4.04}}},
};

constexpr lambda_range_t lambda_ranges[] = {
    {0, 1}, {0, 1}, {0.8L, 1.6L}, {1.5L, 4}, {0, 5}, {0, 1}, {0, 5},
};
constexpr int fallback_lambda_type = 1;

}  // namespace

const injector_type_defaults_t* injector_type_defaults(std::uint8_t controller_type, int type) {
    // A controller of neither family gets 0 rows, so every type returns nullptr. Row 7 is
    // reachable only for Pikar.
    const int rows = is_duro_type(controller_type)    ? duro_injector_types
                     : is_pikar_type(controller_type) ? pikar_injector_types
                                                      : 0;
    if (type < 0 || type >= rows) return nullptr;
    return &injector_types[type];
}

const reserve_glass_defaults_t* reserve_glass_defaults(int type) {
    for (const auto& row : reserve_glasses) {
        // Linear search over six rows. For example, type 3 matches none and gets nullptr.
        if (row.type == type) return &row.defaults;
    }
    return nullptr;
}

lambda_range_t lambda_range(int type) {
    // Type -1 or 7 both give {0, 1}, the range of type 1.
    if (type < 0 || type >= static_cast<int>(std::size(lambda_ranges))) {
        return lambda_ranges[fallback_lambda_type];
    }
    return lambda_ranges[type];
}
