#include "app/program_plan.h"

#include "maps/autoadaptation_tab.h"
#include "maps/map2d_tab.h"
#include "scopes/scopes.h"
#include "settings_tabs/settings_tabs.h"

startup_plan_t program_plan() {
    startup_plan_t plan;
    add_settings_tabs(plan);
    add_scopes(plan);
    plan.modules[static_cast<int>(module_id::Map2D)] = make_map2d_tab;
    plan.modules[static_cast<int>(module_id::Autoadaptation)] = make_autoadaptation_tab;
    return plan;
}
