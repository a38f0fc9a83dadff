// The dialog windows that start-up creates after the main window, in their creation order.
#pragma once

#include <array>

enum class dialog_id : int {
    ChooseLastCOMForm,
    ReserveGlassSettingsForm,
    AutodetectCOMForm,
    InjectorTypeConfigForm,
    ModifyValueForm,
    Plot3DForm,
    CharPointEditForm,
    ChangeMappingSettingsForm,
    AutodetectOBDForm,
    FreesFramesForm,
    InjectorsHeatingForm,
    DescribeOBDErrorCodesForm,
    CarDataForm,
    DescribeECUErrorCodesForm,
    MiniRestoreCloseForm,
};
constexpr int dialog_count = 15;

// The windows a language is applied to after the main window (the mapping settings dialog
// keeps its design texts).
inline constexpr std::array<dialog_id, 14> language_window_order = {
    dialog_id::AutodetectCOMForm,
    dialog_id::AutodetectOBDForm,
    dialog_id::CarDataForm,
    dialog_id::CharPointEditForm,
    dialog_id::ChooseLastCOMForm,
    dialog_id::DescribeOBDErrorCodesForm,
    dialog_id::DescribeECUErrorCodesForm,
    dialog_id::FreesFramesForm,
    dialog_id::InjectorsHeatingForm,
    dialog_id::InjectorTypeConfigForm,
    dialog_id::MiniRestoreCloseForm,
    dialog_id::ModifyValueForm,
    dialog_id::Plot3DForm,
    dialog_id::ReserveGlassSettingsForm,
};

// The dialogs that mirror parameters, in the order the refresh pass syncs them.
inline constexpr std::array<dialog_id, 6> sync_dialog_order = {
    dialog_id::CharPointEditForm,
    dialog_id::InjectorsHeatingForm,
    dialog_id::InjectorTypeConfigForm,
    dialog_id::CarDataForm,
    dialog_id::Plot3DForm,
    dialog_id::ReserveGlassSettingsForm,
};

// The dialogs with a live hook, in the order the timer tick calls them after the modules.
inline constexpr std::array<dialog_id, 4> live_dialog_order = {
    dialog_id::AutodetectCOMForm,
    dialog_id::AutodetectOBDForm,
    dialog_id::FreesFramesForm,
    dialog_id::ReserveGlassSettingsForm,
};

// The object name of the dialog ("CarDataForm").
const char* dialog_name(dialog_id id);
