#include "app/program_plan.h"

#include "settings_tabs/settings_tabs.h"

startup_plan_t program_plan() {
    startup_plan_t plan;
    add_settings_tabs(plan);
    return plan;
}
