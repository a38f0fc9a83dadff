// Times one full layout pass (evaluate every parent's rows, then move, size and set the font of
// every placed control, then the derived sizes) of the main window the program builds, with
// every registered tab, panel and dialog (the Parameters tab's controls included), for a
// connected Duro controller, against a 16.7 ms frame and the 1 ms goal.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "app/program_plan.h"
#include "layout/window_layout.h"
#include "link/controller_link.h"
#include "link/parameter_file.h"
#include "pass_timing.h"
#include "shell/main_form.h"
#include "shell/trash_form.h"

namespace {

constexpr double frame_ms = 1000.0 / 60.0;
constexpr double goal_ms = 1.0;

// The two sizes a pass alternates between, so every pass really moves the controls.
constexpr QSize sizes[2] = {QSize(1100, 830), QSize(1280, 960)};

void MainWindowPass(benchmark::State& state) {
    const QString folder = QStringLiteral(LANTERA_DATA_DIR);
    TTrashForm trash(folder);
    const startup_plan_t plan = program_plan();
    // Connected to a set-up Duro controller, as an installer sees the window at work.
    controller_link() = ControllerLink{};
    controller_link().controller_type = 0x83;
    controller_link().connected = true;
    load_image_file((folder + "/wzorcowy_duro.ecu").toStdString());
    main_form_options_t options;
    options.modules = plan.modules;
    options.arguments = {"lantera"};
    TMainForm form(std::move(options));
    for (const window_factory_t& make : plan.dialogs)
        if (make) make(form);
    form.TimerVisualization->stop();
    form.show();
    QApplication::processEvents();
    form.TimerVisualization->stop();
    form.PanelsState.Activated = true;
    form.RaiseChanges(ChangeReload);
    form.RefreshPanels();
    QApplication::processEvents();

    state.counters["controls"] = double(form.PanelsState.Layout.Resizer.assoc_list().size());
    state.counters["parents"] = double(form.PanelsState.Layout.Resizer.parents().size());
    int i = 0;
    bench_support::time_passes(state, {{"of_frame", frame_ms}, {"of_goal", goal_ms}}, [&] {
        form.ClientArea->resize(sizes[i++ & 1]);
        form.PanelsState.Layout.run_pass();
    });
    controller_link() = ControllerLink{};
}
BENCHMARK(MainWindowPass)->Unit(benchmark::kMillisecond);

}  // namespace
