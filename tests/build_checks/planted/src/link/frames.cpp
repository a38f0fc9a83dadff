/*
 * Defines frame_size as a fixed 8, used by form_width and Clean::size.
 */
#include "link/frames.h"

int frame_size() {
    return 8;
}
