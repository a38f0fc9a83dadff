// The language menu: twelve radio items, each standing for a language by the base name of its
// files in the localization folder; six of them are offered.
#pragma once

#include <vector>

class QAction;

struct language_menu_entry_t {
    QAction* item;
    const char* base_name;
};
using language_menu_map_t = std::vector<language_menu_entry_t>;

// The language a settings file without a choice starts in; empty until the menu is shown.
extern const char* DefaultLanguageName;
