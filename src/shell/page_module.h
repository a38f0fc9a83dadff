// A module whose tab page or side panel is there but whose controls come later: it takes part
// in every pass and does nothing. A later part replaces it through the main window's module
// factories (main_form_options_t::modules).
#pragma once

#include "shell/view_module.h"

class page_module_t : public view_module_t {
  public:
    using view_module_t::view_module_t;
};
