// What a window keeps of its layout: the engine, the steps of its resize pass that set what the
// engine cannot (bar widths, dial shapes, lamp sizes, grid cells), the coalescing of size
// changes and the faults its tables reported.
//
// A page registers its rows where its module builds its widgets (its init, before the window
// finishes the engine):
//
//     layout_table_t t = form.PanelsState.Layout.table(&form);
//     t.parent("TabAutoadaptation");  // keyed 540 x 520, the tab area of the design
//     t.row("MemoAutoadaptationHints").h(540, {8, 521, 30}).v(520, {8, 241, 30});
//     t.named("AbHBarAutoadaptationNozzleBevel", 2, true).h(420, {0, 0}).v(73, {22, 4});
//     form.PanelsState.Layout.ResizeSteps.push_back([this] { /* bar height from the geometry */ });
//
// A view that switches a control to another arrangement copies a named template and runs the
// pass, which evaluates before it applies:
//
//     use_named_geometry(engine, parent, control, "PanelAdvancedCOIHide", layout_axes::vertical);
//     form.FormResize();
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "layout/control_resizer.h"
#include "layout/layout_table.h"
#include "layout/resize_coalescer.h"

struct window_layout_t {
    hierarhic_control_resizer_t Resizer;
    // Run after every apply, in the order added. A module adds its steps where it registers
    // its rows.
    std::vector<std::function<void()>> ResizeSteps;
    // Rows the tables could not register and faults the engine found when finishing; empty
    // for a sound window.
    std::vector<std::string> Problems;
    std::unique_ptr<resize_coalescer_t> Coalescer;
    // Controls whose row the resize pass reshapes (a dial drawn narrower than its band); the
    // table check lets them leave their parent.
    std::set<const QObject*> ReshapedByPass;
    // Passes run so far.
    int Passes = 0;

    // A table over the controls under root, noting its faults in Problems.
    layout_table_t table(QObject* root) {
        return layout_table_t(Resizer, find_in(root), &Problems);
    }

    // Finishes the engine and keeps its faults, with every control that leaves its layout
    // parent at the design size.
    void finish(long double design_width, long double design_height) {
        Resizer.finish();
        Problems.insert(Problems.end(), Resizer.problems().begin(), Resizer.problems().end());
        for (const std::string& p : Resizer.controls_outside(
                 design_width, design_height,
                 [this](const QObject* c) { return ReshapedByPass.count(c) != 0; }))
            Problems.push_back(p + " at the design size");
    }

    // One pass: evaluate for the current sizes (so a geometry copied since the last evaluation
    // is never applied with stale values), apply, then the steps.
    void run_pass() {
        Resizer.evaluate();
        Resizer.apply();
        for (const auto& step : ResizeSteps) step();
        ++Passes;
    }
};
