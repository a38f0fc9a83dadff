/*
 * Tracks, in one flag the three switch functions share, whether automatic switching was asked for;
 * a gas or petrol command clears it, and petrol is inferred as neither on gas nor automatic.
 */
#include "link/fuel_mode.h"

#include "link/controller_link.h"
#include "link/frames.h"
#include "link/live_data.h"

namespace {

bool& automatic_requested() {
    static bool requested = false;
    return requested;
}

}  // namespace

bool switch_to_lpg(bool flag) {
    if (flag && !on_gas()) {
        send_lpg();
        automatic_requested() = false;
    }
    return flag;
}

bool switch_to_auto(bool flag) {
    // Acts only on a change while connected; turning it off sends nothing and only forgets the
    // request.
    if (flag != automatic_requested() && is_connected()) {
        if (flag) send_auto();
        automatic_requested() = flag;
    }
    return flag;
}

bool switch_to_petrol(bool flag) {
    if (flag && !on_petrol()) {
        send_petrol();
        automatic_requested() = false;
    }
    return flag;
}

bool on_petrol() {
    return !on_gas() && !automatic_requested();
}

bool auto_mode() {
    return automatic_requested();
}

void clear_auto_mode() {
    automatic_requested() = false;
}
