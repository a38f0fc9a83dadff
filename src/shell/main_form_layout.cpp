// The main window's layout: the four top-level regions, the resize pass with its derived sizes,
// and the coalescing of size changes. The side panels and tab pages register their own rows
// (and steps) where their modules build their widgets, at init, before SetupLayout finishes the
// engine.
#include <QDebug>
#include <QFrame>
#include <memory>

#include "layout/frame_layout.h"
#include "layout/frame_resize_steps.h"
#include "layout/window_layout.h"
#include "shell/main_form.h"

void TMainForm::SetupLayout() {
    window_layout_t& layout = PanelsState.Layout;
    layout_table_t frame = layout.table(this);
    layout_main_panels(frame, ClientArea);
    layout.finish(frame_design::min_width, frame_design::min_height);
    for (const std::string& problem : layout.Problems) qWarning("layout: %s", problem.c_str());

    // The frame's derived sizes come first; the pages' steps were added at their init.
    auto frame_steps = std::make_shared<frame_resize_steps_t>(layout.Resizer, find_in(this));
    layout.ResizeSteps.insert(layout.ResizeSteps.begin(), [frame_steps] { frame_steps->run(); });

    // A drag of the window frame sends a size change per step; one pass runs when it settles.
    layout.Coalescer =
        std::make_unique<resize_coalescer_t>(ClientArea, PanelsState.ResizeSuppressed,
                                             PanelsState.ResizePending, [this] { FormResize(); });
    ApplyOuterMinimum();
}

void TMainForm::EvaluateLayout() {
    PanelsState.Layout.Resizer.evaluate();
}

void TMainForm::FormResize() {
    if (PanelsState.ResizeSuppressed || !PanelsState.Layout.Resizer.finished()) return;
    // The pass is for the size the window has now, so nothing is pending after it.
    PanelsState.ResizePending = false;
    // Moved and sized without painting; one repaint when the pass is done.
    ClientArea->setUpdatesEnabled(false);
    PanelsState.Layout.run_pass();
    if (PanelsState.ShownTabPanel) PanelsState.ShownTabPanel->show();
    for (QWidget* panel : {static_cast<QWidget*>(LeftPanel), static_cast<QWidget*>(RightPanel),
                           static_cast<QWidget*>(DownPanel)})
        panel->show();
    ClientArea->setUpdatesEnabled(true);
}
