// Stand-ins for work that later parts of the program take over. Each is the smallest sound
// version of what the window needs now; the part that owns the work replaces its body.
#pragma once

#include "platform/colour.h"

// The tab buttons' colours of the current colour theme: the shown tab's and the others'.
struct tab_button_colours_t {
    TColor normal;
    TColor highlight;
};
tab_button_colours_t current_tab_button_colours();
