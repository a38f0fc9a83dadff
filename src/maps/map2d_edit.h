// The 2D map's editing rules without any window: the installer's correction kinds and the codes
// the controller stores for them, the data-carry checks between kinds, and the smoothing kernel.
#pragma once

#include <array>
#include <functional>

// The five kinds of the kind lists; 3 and 4 tune the 2D map while driving and exist only here.
enum corr_kind : int {
    corr_single = 0,
    corr_map2d = 1,
    corr_map3d = 2,
    corr_obd_trims = 3,
    corr_mapping = 4,
};
constexpr int corr_kind_count = 5;
constexpr int map2d_entries = 12;

// The controller's code for a kind: 0 one value, 1 3D map, 2 2D map.
int stored_code_of_kind(int kind);
// The kind a stored code stands for; the driving kinds are never read back.
int kind_of_stored_code(int code);

// The 2D entries smoothed by the kernel 1, 1, 2, 1, 1: each result is the weighted mean of the
// kernel cells inside the row, so the end entries use fewer neighbours.
std::array<long double, map2d_entries> smooth_map2d(
    const std::array<long double, map2d_entries>& entries);

// Sets (set) or adds value to the entries of grid columns first..last (0-based; entry =
// column + 1) through `write`, calling `step` before each; an add of 0 does nothing and returns
// false.
bool apply_map2d_range(int first, int last, bool set, int value,
                       const std::function<void(int entry, int value, bool set)>& write,
                       const std::function<void()>& step);
