// The window tour of one family in English at one size of the main window, on the data folder of
// the source tree.
#pragma once

#include <QSize>

#include "window_pictures/window_tour.h"

inline window_tour_t one_language_tour(const char* family, QSize main_size) {
    window_tour_t tour;
    tour.program_folder = LANTERA_DATA_DIR;
    tour.families = {family};
    tour.languages = {"MenuEnglish"};
    tour.main_sizes = {main_size};
    return tour;
}
