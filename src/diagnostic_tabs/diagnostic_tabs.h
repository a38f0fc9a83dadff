// What the diagnostics bring to the main window: the Diagnostic tab's module and the two
// description windows it opens.
#pragma once

#include "shell/startup.h"

// Puts the Diagnostic tab's module and the description windows' factories into the plan.
void add_diagnostic_tab(startup_plan_t& plan);

std::unique_ptr<view_module_t> make_diagnostic_tab(TMainForm& form, module_id id, QWidget* page);
QWidget* make_describe_obd_error_codes_form(TMainForm& form);
QWidget* make_describe_ecu_error_codes_form(TMainForm& form);
