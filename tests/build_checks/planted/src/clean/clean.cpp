/*
 * Defines Clean::size from link's frame size and the outside package's answer.
 */
#include "clean/clean.h"

#include <link/frames.h>
#include <sys/stat.h>
#include <third_party.h>

#include <QString>
#include <vector>

#include "../link/frames.h"
#include "./clean.h"
#include "clean.h"
#include "link/frames.h"

int Clean::size() const {
    // Yields 8 + 42 = 50.
    return frame_size() + third_party_answer(0);
}
