/*
 * Holds the single freeze-frame selection hook, empty until something sets it.
 */
#include "diagnostics/freeze_frame_hook.h"

std::function<bool(int index)>& show_freeze_frame_for() {
    static std::function<bool(int index)> hook;
    return hook;
}
