/*
 * Fills the Oscilloscopes slot of the startup plan with a factory that builds the tab only when
 * asked for that module id, and returns null otherwise.
 */
#include "scopes/scopes.h"

#include "scopes/oscilloscopes_tab.h"

std::unique_ptr<view_module_t> make_oscilloscopes_tab(TMainForm& form, module_id id,
                                                      QWidget* page) {
    if (id != module_id::Oscilloscopes) return nullptr;
    return std::make_unique<oscilloscopes_tab_t>(form, page);
}

void add_scopes(startup_plan_t& plan) {
    plan.modules[static_cast<int>(module_id::Oscilloscopes)] = make_oscilloscopes_tab;
}
