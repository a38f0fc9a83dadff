// A module that fills nothing: a main window built with only some of its modules, as the tests
// build it, gives every other tab page or side panel one of these, which takes part in every
// pass and does nothing. The program's own module factories (main_form_options_t::modules)
// replace each of them.
#pragma once

#include "shell/view_module.h"

class page_module_t : public view_module_t {
  public:
    using view_module_t::view_module_t;
};
