/*
 * Carries the refresh guard and the resize hook shared by the view modules. Refresh turns any
 * nested request into an extra pass of the outer refresh. AddResizeStep appends the module's
 * FitToLayout to the main window's layout resize steps.
 */
#include "shell/view_module.h"

#include <limits>

#include "shell/main_form.h"

void refreshable_t::Refresh() {
    if (Busy != 0) {
        // One more pass of the running refresh; past 255 waiting passes the next pass serves
        // them all anyway, so the count stops instead of wrapping to "not busy".
        if (Busy < std::numeric_limits<std::uint8_t>::max()) ++Busy;
        return;
    }
    // Worked case: a RefreshPass that calls Refresh again raises Busy from 1 to 2 and returns; the
    // loop's first decrement leaves 1, so a second pass runs, and the next decrement ends the
    // loop.
    Busy = 1;
    do {
        RefreshPass();
    } while (--Busy != 0);
    // Cleared only after the last pass, so every pass sees the bits that earlier passes left.
    Changes = 0;
    Requests = 0;
}

const char* module_name(module_id id) {
    switch (id) {
        case module_id::MainFrame:
            return "MainFrame";
        case module_id::LeftPanel:
            return "LeftPanel";
        case module_id::RightPanel:
            return "RightPanel";
        case module_id::DownPanel:
            return "DownPanel";
        case module_id::Parameters:
            return "Parameters";
        case module_id::Advanced:
            return "Advanced";
        case module_id::Map3D:
            return "Map3D";
        case module_id::Map2D:
            return "Map2D";
        case module_id::Oscilloscopes:
            return "Oscilloscopes";
        case module_id::Diagnostic:
            return "Diagnostic";
        case module_id::Autoadaptation:
            return "Autoadaptation";
        case module_id::OBDReadings:
            return "OBDReadings";
    }
    return "";
}

view_module_t::view_module_t(TMainForm& form, module_id id, QWidget* page)
    : form_(form), id_(id), page_(page) {}

void view_module_t::AddResizeStep() {
    // The step holds this, so it must not run after the module is destroyed.
    form_.PanelsState.Layout.ResizeSteps.push_back([this] { FitToLayout(); });
}
