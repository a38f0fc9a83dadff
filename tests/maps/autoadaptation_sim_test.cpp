// An autoadaptation on the controller simulator, through the real serial code: the reducer warms
// up, the engine computer is measured on petrol and on gas, and the shift lands in the
// controller's active correction with the end pressures in the car data.
#include <QLabel>

#include "link/car_data.h"
#include "link/fuel_mode.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "map_sim_fixture.h"
#include "platform/message_box.h"

namespace {

using expected::operator+;

class AutoadaptationOnSimulator : public SimulatedMapWindow {
  protected:
    autoadaptation_tab_t& tab() {
        return dynamic_cast<autoadaptation_tab_t&>(form->Module(module_id::Autoadaptation));
    }
    // One timer tick that read a live record from the simulator.
    void tick() {
        ASSERT_TRUE(read_live_data());
        form->PanelsState.LiveFlags = LiveDataRead;
        form->UpdatePanelsLive();
        clock += 1'000'000;
    }
    // Every enrichment value of the active correction kind, as the controller holds it.
    std::vector<int> correction() const {
        std::vector<int> v;
        switch (mixt_enrichment_corr_kind()) {
            case 0:
                v.push_back(sim.param(1));
                break;
            case 1:
                for (int r = 0; r < 12; ++r)
                    for (int c = 0; c < 7; ++c) v.push_back(sim.map3d(r, c));
                break;
            default:
                for (int i = 0; i < 12; ++i) v.push_back(sim.map2d(i));
        }
        return v;
    }

    QString shown_tab() const {
        return form->PanelsState.ShownTabPanel ? form->PanelsState.ShownTabPanel->objectName()
                                               : QString();
    }
    // The installer starts the mapping and wants the prelude first.
    void start_mapping_with_prelude(message_box_script_t& boxes) {
        boxes.answer(IDYES);
        form->ShowTab(QStringLiteral("TabMap2D"));
        tab2d().ButtonMap2DMappingStartClick();
    }

    std::uint64_t clock = 1'000'000;
};

TEST_F(AutoadaptationOnSimulator, AFullRunWritesTheShiftIntoTheControllersCorrection) {
    ASSERT_NO_FATAL_FAILURE(connect_window());
    tab().set_clock([this] { return clock; });
    sim::calibration_car_t car;
    car.petrol_ms = 2.0;
    car.petrol_on_gas_ms = 2.1;  // lean on gas: 5 % longer
    car.gas_pressure_bar = 1.4;
    sim.set_calibration_car(car);
    const std::vector<int> before = correction();
    const int switch_time_before = cylinder_switch_time();
    form->ShowTab(QStringLiteral("TabAutoadaptation"));

    tab().ButtonAutoadaptationStartClick();
    ASSERT_TRUE(tab().Run().running());
    ASSERT_NO_FATAL_FAILURE(tick());
    // A cold reducer holds the run until it is warm.
    EXPECT_EQ(tab().Run().hint(), hint_warm_up);
    EXPECT_EQ(tab().Run().state(), 4u);
    for (int k = 0; k < 1000 && tab().Run().running(); ++k) ASSERT_NO_FATAL_FAILURE(tick());
    ASSERT_EQ(tab().Run().state(), autoadapt_done);

    sent();
    // The image's switch time is not 0: the cylinders went to gas one by one, 5 s of the run's
    // clock apart, and each step added its part: 5 % x 150 / 1, / 2, / 3 and x 37.5 at the end,
    // each truncated: 7 + 3 + 2 + 1.
    std::vector<int> expected = before;
    for (int& v : expected) v += 13;
    EXPECT_EQ(correction(), expected);
    // The end pressures: the gas pressure of the run in the car data, on the controller too.
    EXPECT_NEAR(autoadapt_pressure(), 1.4, 0.05);
    EXPECT_EQ(sim.car_word(autoadapt_pressure_car_word),
              car_data().word(autoadapt_pressure_car_word));
    // The switch time the run moved for its cylinder steps is put back, on a Duro too.
    EXPECT_EQ(cylinder_switch_time(), switch_time_before);
    // Back on petrol, as the run's end leaves the car.
    tick();
    EXPECT_TRUE(on_petrol());
}

TEST_F(AutoadaptationOnSimulator, ThePreludesEndStartsTheMapping) {
    ASSERT_NO_FATAL_FAILURE(connect_window());
    sim::calibration_car_t car;
    car.rpm = 2700;
    car.petrol_ms = 4.0;
    car.petrol_on_gas_ms = 4.2;
    sim.set_calibration_car(car);
    const double idle_before = idle_inj_time_corr();
    message_box_script_t boxes;
    start_mapping_with_prelude(boxes);
    EXPECT_EQ(shown_tab(), QStringLiteral("TabAutoadaptation"));
    EXPECT_EQ(tab().Run().mode(), autoadapt_mode::prelude);
    ASSERT_TRUE(tab().Run().running());
    EXPECT_EQ(tab2d().MappingState(), mapping_state::idle);

    for (int k = 0; k < 1000 && tab().Run().running(); ++k) ASSERT_NO_FATAL_FAILURE(tick());
    ASSERT_EQ(tab().Run().state(), autoadapt_done);
    // The question was asked once: the prelude's own click starts the mapping at once.
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(tab2d().MappingState(), mapping_state::running);
    EXPECT_EQ(shown_tab(), QStringLiteral("TabMap2D"));
    EXPECT_NEAR(idle_inj_time_corr(), idle_before + 0.2, 0.06);
}

// The last tick of a run for the mapping: the idle correction written, petrol asked for twice
// (the live record read at the tick still says gas), and in the prelude a 30 ms pause of the
// line before the mapping starts, which is the last thing the tick does.
class RunForTheMappingEnd : public AutoadaptationOnSimulator,
                            public ::testing::WithParamInterface<autoadapt_mode> {};

TEST_P(RunForTheMappingEnd, AsksForPetrolTwiceAndThePreludePausesBeforeTheMapping) {
    const bool prelude = GetParam() == autoadapt_mode::prelude;
    ASSERT_NO_FATAL_FAILURE(connect_window());
    sim::calibration_car_t car;
    car.rpm = prelude ? 2700 : 800;
    car.petrol_ms = 4.0;
    car.petrol_on_gas_ms = 4.2;
    sim.set_calibration_car(car);
    message_box_script_t boxes;
    if (prelude) {
        start_mapping_with_prelude(boxes);
    } else {
        form->ShowTab(QStringLiteral("TabMap2D"));
        tab2d().ButtonMap2DCorrectIdleClick();
    }
    const autoadaptation_run_t& run = tab().Run();
    ASSERT_EQ(run.mode(), GetParam());
    // Up to the last sample of the gas phase.
    for (int k = 0; k < 1000 && !(run.state() == 3 && run.samples().size() + 1 ==
                                                          autoadaptation_run_t::samples_per_phase);
         ++k)
        ASSERT_NO_FATAL_FAILURE(tick());
    ASSERT_TRUE(on_gas());
    sent();

    struct pause_t {
        unsigned ms;
        bool rounded;
        bool mapping;  // running when the pause began
    };
    std::vector<pause_t> pauses;
    set_pause_listener([&](unsigned ms, bool rounded) {
        pauses.push_back({ms, rounded, tab2d().MappingState() == mapping_state::running});
    });
    ASSERT_NO_FATAL_FAILURE(tick());
    set_pause_listener({});
    ASSERT_EQ(run.state(), autoadapt_done);

    expected::requests_t frames = sent();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front()[0], 'V');  // the tick's live record
    frames.erase(frames.begin());
    const int stored = parameter_image().param_words[param_word::idle_inj_time_corr] & 0xFFFF;
    const expected::requests_t petrol = {{'B', 0, 0, 0}};
    EXPECT_EQ(
        requests_text(frames),
        requests_text(expected::param(param_word::idle_inj_time_corr, stored) + petrol + petrol));
    // The write's own pauses, then in the prelude the pause before the mapping: the mapping
    // starts only after it, and is the tick's last act.
    std::vector<unsigned> want_pauses = {10, 30, 20};
    if (prelude) want_pauses.push_back(autoadaptation_run_t::mapping_start_pause);
    std::vector<unsigned> heard;
    for (const pause_t& p : pauses) {
        heard.push_back(p.ms);
        EXPECT_TRUE(p.rounded);
        EXPECT_FALSE(p.mapping);
    }
    EXPECT_EQ(heard, want_pauses);
    EXPECT_EQ(tab2d().MappingState(), prelude ? mapping_state::running : mapping_state::idle);
    EXPECT_EQ(shown_tab(), QStringLiteral("TabMap2D"));
    tick();
    EXPECT_TRUE(on_petrol());
}

INSTANTIATE_TEST_SUITE_P(Modes, RunForTheMappingEnd,
                         ::testing::Values(autoadapt_mode::prelude, autoadapt_mode::idle),
                         [](const ::testing::TestParamInfo<autoadapt_mode>& info) {
                             return info.param == autoadapt_mode::prelude ? "Prelude"
                                                                          : "IdleCorrection";
                         });

// However a prelude ends early, the mapping waits stopped, not half started, and nothing
// half-measured reaches the idle correction.
class PreludeEndedEarly : public AutoadaptationOnSimulator {
  protected:
    void run_until_ended(bool controller_error) {
        ASSERT_NO_FATAL_FAILURE(connect_window());
        sim::calibration_car_t car;
        car.rpm = 2700;
        car.fault_after = controller_error ? 30 : -1;
        sim.set_calibration_car(car);
        idle_before = idle_inj_time_corr();
        start_mapping_with_prelude(boxes);
        for (int k = 0; k < 20; ++k) ASSERT_NO_FATAL_FAILURE(tick());
        ASSERT_TRUE(tab().Run().running());
        if (controller_error) {
            for (int k = 0; k < 40 && tab().Run().running(); ++k) ASSERT_NO_FATAL_FAILURE(tick());
        } else {
            boxes.answer(IDYES);
            tab().ButtonAutoadaptationStartClick();
        }
        EXPECT_EQ(tab().Run().state(), autoadapt_aborted);
        EXPECT_EQ(tab2d().MappingState(), mapping_state::stopped);
        EXPECT_EQ(idle_inj_time_corr(), idle_before);
    }
    message_box_script_t boxes;
    double idle_before = 0;
};

TEST_F(PreludeEndedEarly, ByTheStopButtonReturnsToTheMap2DTab) {
    ASSERT_NO_FATAL_FAILURE(run_until_ended(false));
    EXPECT_EQ(shown_tab(), QStringLiteral("TabMap2D"));
}

TEST_F(PreludeEndedEarly, ByAControllerErrorShowsTheDiagnosticTab) {
    ASSERT_NO_FATAL_FAILURE(run_until_ended(true));
    EXPECT_EQ(shown_tab(), QStringLiteral("TabDiagnostic"));
}

}  // namespace
