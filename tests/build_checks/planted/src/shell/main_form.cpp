/*
 * Defines form_width as frame_size times 100, giving 800.
 */
#include "shell/main_form.h"

#include "link/frames.h"

int form_width() {
    return frame_size() * 100;
}
