/*
 * Registers the settings tabs' factories in the start-up plan: a module factory that answers only
 * for its own module_id, and the three dialog factories under their dialog_id slots.
 */
#include "settings_tabs/settings_tabs.h"

#include "settings_tabs/advanced_tab.h"
#include "settings_tabs/parameters_tab.h"
#include "settings_tabs/settings_dialogs.h"

std::unique_ptr<view_module_t> make_parameters_tab(TMainForm& form, module_id id, QWidget* page) {
    // Any other id gets nullptr, so this factory builds nothing for pages it does not own.
    if (id != module_id::Parameters) return nullptr;
    return std::make_unique<parameters_tab_t>(form, page);
}

std::unique_ptr<view_module_t> make_advanced_tab(TMainForm& form, module_id id, QWidget* page) {
    if (id != module_id::Advanced) return nullptr;
    return std::make_unique<advanced_tab_t>(form, page);
}

void add_settings_tabs(startup_plan_t& plan) {
    // Slots are indexed by the enum's numeric value; a later assignment to the same slot would
    // replace this one.
    plan.modules[static_cast<int>(module_id::Parameters)] = make_parameters_tab;
    plan.dialogs[static_cast<int>(dialog_id::InjectorTypeConfigForm)] =
        make_injector_type_config_form;
    plan.dialogs[static_cast<int>(dialog_id::InjectorsHeatingForm)] = make_injectors_heating_form;
    plan.dialogs[static_cast<int>(dialog_id::ReserveGlassSettingsForm)] =
        make_reserve_glass_settings_form;
}
