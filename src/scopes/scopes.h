// What the oscilloscopes bring to the program: the Oscilloscopes tab's module.
#pragma once

#include "shell/startup.h"

// Puts the Oscilloscopes tab's module into the plan.
void add_scopes(startup_plan_t& plan);

// The Oscilloscopes tab's module, as a main window's module factory makes it.
std::unique_ptr<view_module_t> make_oscilloscopes_tab(TMainForm& form, module_id id, QWidget* page);
