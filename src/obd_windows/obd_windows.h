// What the OBD windows bring to the program: the OBD readings tab, the OBD protocol window and
// the freeze-frame window, each in its place of the start-up order with its texts and its live
// hook.
#pragma once

#include "shell/startup.h"

class TFreesFramesForm;

// Puts the OBD readings tab's module and the two OBD windows into the plan.
void add_obd_windows(startup_plan_t& plan);

std::unique_ptr<view_module_t> make_obd_readings_tab(TMainForm& form, module_id id, QWidget* page);
QWidget* make_autodetect_obd_form(TMainForm& form);
QWidget* make_frees_frames_form(TMainForm& form);

// The freeze-frame window as start-up made it; null when it was not made.
TFreesFramesForm* freeze_frame_window(TMainForm& form);
// For a double click on row `row` of the trouble-code list (-1: no row): chooses that code's
// frame; false when the code stored none (the caller tells the user, then opens the window
// anyway). Without the window: true.
bool choose_freeze_frame(TMainForm& form, int row);
// Shows the freeze-frame window modally as the current modal window.
void show_freeze_frame_window(TMainForm& form);
