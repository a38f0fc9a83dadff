// How the Diagnostic tab reaches the freeze-frame window without knowing it: the window puts its
// preparation here when it is made.
#pragma once

#include <functional>

// Selects the frame of the trouble code at position `index` of the OBD trouble-code list (-1:
// none) in the freeze-frame window; false when that code has no stored frame. Empty until the
// window exists (then every code counts as having nothing to select).
std::function<bool(int index)>& show_freeze_frame_for();
