/*
 * Builds the one start-up plan the program runs from. The settings, scope, diagnostic and OBD
 * subsystems register their own modules and dialogs through their add functions. The map views,
 * their dialogs, the Advanced tab and the autoadaptation tab are placed here directly in slots
 * indexed by the id's integer value.
 */
#include "app/program_plan.h"

#include "diagnostic_tabs/diagnostic_tabs.h"
#include "maps/autoadaptation_tab.h"
#include "maps/char_point_edit_form.h"
#include "maps/map2d_tab.h"
#include "maps/map3d_tab.h"
#include "maps/mapping_settings_form.h"
#include "maps/plot3d_form.h"
#include "obd_windows/obd_windows.h"
#include "scopes/scopes.h"
#include "settings_tabs/settings_tabs.h"

startup_plan_t program_plan() {
    startup_plan_t plan;
    add_settings_tabs(plan);
    add_scopes(plan);
    add_diagnostic_tab(plan);
    add_obd_windows(plan);
    // Plain assignment: if an add call above filled the same slot, the factory set here replaces
    // it.
    plan.modules[static_cast<int>(module_id::Map2D)] = make_map2d_tab;
    plan.modules[static_cast<int>(module_id::Map3D)] = make_map3d_tab;
    plan.dialogs[static_cast<int>(dialog_id::CharPointEditForm)] = make_char_point_edit_form;
    plan.dialogs[static_cast<int>(dialog_id::ChangeMappingSettingsForm)] =
        make_change_mapping_settings_form;
    plan.modules[static_cast<int>(module_id::Advanced)] = make_advanced_tab;
    plan.dialogs[static_cast<int>(dialog_id::Plot3DForm)] = make_plot3d_form;
    plan.modules[static_cast<int>(module_id::Autoadaptation)] = make_autoadaptation_tab;
    return plan;
}
