// A main window with both map tabs and their dialogs, connected through the real serial code to
// the controller simulator, which holds the duro factory settings; and what went on the line.
#pragma once

#include <array>
#include <string>

#include "controller_sim/controller_sim.h"
#include "link/controller_link.h"
#include "link/expected_requests.h"
#include "link/image_transfer.h"
#include "link/pause.h"
#include "maps/autoadaptation_tab.h"
#include "maps/char_point_edit_form.h"
#include "maps/map2d_tab.h"
#include "maps/map3d_tab.h"
#include "maps/mapping_settings_form.h"
#include "shell/startup.h"
#include "shell_panels/panels_fixture.h"
#include "support/layout_faults.h"
#include "support/sim_port.h"
#include "support/sim_requests.h"

using test_support::requests_text;

class SimulatedMapWindow : public PanelsTest {
  protected:
    static constexpr int port = 7;

    void SetUp() override {
        PanelsTest::SetUp();
        set_pauses_skipped(true);
        ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port));
    }
    void TearDown() override {
        set_pause_listener({});
        form.reset();
        test_support::stop_sim_on_port(sim, port);
        set_pauses_skipped(false);
        PanelsTest::TearDown();
    }

    // A window connected to a controller holding the family's factory settings, its image read.
    void connect_window(const std::string& family = "duro") {
        const std::string file =
            std::string(LANTERA_SOURCE_DIR) + "/data/wzorcowy_" + family + ".ecu";
        std::string error;
        ASSERT_TRUE(sim.load_image_file(file, &error)) << error;
        sim.set_identity(family == "pikar" ? sim::type_pikar : sim::type_duro, 18);
        main_form_options_t options;
        options.modules[static_cast<int>(module_id::Map2D)] = make_map2d_tab;
        options.modules[static_cast<int>(module_id::Map3D)] = make_map3d_tab;
        options.modules[static_cast<int>(module_id::Autoadaptation)] = make_autoadaptation_tab;
        for (int m = 0; m < module_count; ++m)
            if (more_modules[m]) options.modules[m] = more_modules[m];
        options.arguments = {"lantera", QString::fromStdString(family)};
        // The real line: the main loop reads the simulator.
        options.io = [] { return main_loop_io_t::real(); };
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
        startup_plan_t::default_dialog_factories()[static_cast<int>(dialog_id::ModifyValueForm)](
            *form);
        make_char_point_edit_form(*form);
        make_change_mapping_settings_form(*form);
        language(form->MenuEnglish);
        ASSERT_TRUE(com_port().open(port));
        ASSERT_EQ(identify_controller(), identify_known_family);
        set_connected(true);
        ASSERT_EQ(read_controller_parameters({}).status, image_read_status_t::complete);
        form->RaiseChanges(ChangeImageRead);
        form->RefreshPanels();
        sent();
    }

    map2d_tab_t& tab2d() { return dynamic_cast<map2d_tab_t&>(form->Module(module_id::Map2D)); }
    map3d_tab_t& tab3d() { return dynamic_cast<map3d_tab_t&>(form->Module(module_id::Map3D)); }

    // The requests that reached the simulator since the last call.
    expected::requests_t sent() { return test_support::take_sent(sim); }

    sim::controller_sim_t sim;
    // Tab modules the window gets besides the map tabs.
    std::array<module_factory_t, module_count> more_modules{};

    // The tab's page at the window's client sizes of both ends, laid out without showing the
    // window (which would run its start-up on the connection), has no layout fault.
    void expect_page_fits(QWidget* page) {
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            form->ShowTab(page->objectName());
            form->ClientArea->resize(size);
            form->FormResize();
            EXPECT_FALSE(page->grab().toImage().isNull());
            test_support::report_layout_faults(test_support::window_layout_faults(
                page, QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        }
    }
};
