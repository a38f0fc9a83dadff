// The program: the shell starts the resource form, the splash screen, the main window and its
// dialogs, runs the event loop and shuts down in order. The parts of the window built by the
// other subsystems join through the start-up plan: their view modules by module id and their
// dialogs by dialog id.
#include "maps/map2d_tab.h"
#include "maps/plot3d_form.h"
#include "scopes/scopes.h"
#include "settings_tabs/settings_tabs.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    lantera_application_t app(argc, argv);
    startup_plan_t plan;
    add_settings_tabs(plan);
    add_scopes(plan);
    plan.modules[static_cast<int>(module_id::Map2D)] = make_map2d_tab;
    plan.dialogs[static_cast<int>(dialog_id::Plot3DForm)] = make_plot3d_form;
    return run_program(std::move(plan));
}
