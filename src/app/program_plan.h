// What each subsystem brings to the program's windows: the modules of the tabs and panels and
// the dialogs, gathered in one plan that the program and the window tools start from.
#pragma once

#include "shell/startup.h"

startup_plan_t program_plan();
