// What the controller settings tabs bring to the program: the Parameters tab's module and the
// three settings dialogs it opens.
#pragma once

#include "shell/startup.h"

// Puts the Parameters tab's module and the settings dialogs' factories into the plan.
void add_settings_tabs(startup_plan_t& plan);

// The Parameters tab's module, as a main window's module factory makes it.
std::unique_ptr<view_module_t> make_parameters_tab(TMainForm& form, module_id id, QWidget* page);

// The Advanced tab's module.
std::unique_ptr<view_module_t> make_advanced_tab(TMainForm& form, module_id id, QWidget* page);
