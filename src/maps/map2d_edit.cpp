/*
 * Translates between correction kinds and the controller's stored codes, smooths the 2D row with a
 * fixed kernel, and applies range edits through callbacks.
 */
#include "maps/map2d_edit.h"

#include "platform/filter_table.h"

// Both driving kinds, and any unlisted kind, fall to the default branch and are stored as the 2D
// map's code.
int stored_code_of_kind(int kind) {
    switch (kind) {
        case corr_single:
            return 0;
        case corr_map3d:
            return 1;
        default:
            return 2;
    }
}

// Any code other than 0 or 2, including an unknown one, reads as the 3D map.
int kind_of_stored_code(int code) {
    if (code == 0) return corr_single;
    if (code == 2) return corr_map2d;
    return corr_map3d;
}

std::array<long double, map2d_entries> smooth_map2d(
    const std::array<long double, map2d_entries>& entries) {
    filter_table_t kernel(1, 5, 1.0L);
    kernel.weight(0, 2) = 2.0L;
    std::array<long double, map2d_entries> out{};
    kernel.apply(entries.data(), 1, map2d_entries, out.data());
    return out;
}

bool apply_map2d_range(int first, int last, bool set, int value,
                       const std::function<void(int entry, int value, bool set)>& write,
                       const std::function<void()>& step) {
    if (!set && value == 0) return false;
    for (int c = first; c <= last; ++c) {
        if (step) step();
        write(c + 1, value, set);
    }
    return true;
}
