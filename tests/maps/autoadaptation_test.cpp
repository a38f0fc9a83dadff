// The autoadaptation run played against a scripted car and clock: the shifts it works out for
// each path, the idle correction, the end pressures, its aborts and the engine that is not
// running.
#include "maps/autoadaptation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_car.h"

namespace {

class Autoadaptation : public ::testing::Test {
  protected:
    // Ticks until the state leaves `from` (with a watchdog); the clock runs 100 ms a tick.
    void run_while(unsigned from, int max_ticks = 1000) {
        for (int k = 0; k < max_ticks && run.state() == from; ++k) {
            run.tick();
            car.clock += 1'000'000;
        }
        ASSERT_NE(run.state(), from);
    }
    void run_to_end() {
        for (int k = 0; k < 3000 && run.running(); ++k) {
            run.tick();
            car.clock += 1'000'000;
        }
        ASSERT_FALSE(run.running());
    }

    scripted_car_t car;
    autoadaptation_run_t run{car};
};

TEST_F(Autoadaptation, AFullRunOnADuroShiftsOnceFromTheGasMeasurementAndStoresThePressures) {
    run.start();
    EXPECT_EQ(run.state(), 4u);
    EXPECT_DOUBLE_EQ(car.idle_corr, 0.3);  // the injector type's default first
    ASSERT_NO_FATAL_FAILURE(run_to_end());
    EXPECT_EQ(run.state(), autoadapt_done);
    // 2.0 ms on petrol, 2.1 ms on gas: trunc(0.05 x 150).
    EXPECT_EQ(car.shifts, std::vector<int>{7});
    EXPECT_EQ(car.commands, (std::vector<std::string>{"petrol", "gas", "petrol"}));
    // 1.35 bar at the end: the switch to petrol 0.25 bar below the stored pressure.
    EXPECT_DOUBLE_EQ(car.stored_autoadapt, 1.35);
    EXPECT_DOUBLE_EQ(car.switch_to_petrol_pressure, 1.35 - 0.25);
    EXPECT_EQ(run.progress(), autoadaptation_run_t::progress_short);
    EXPECT_EQ(run.hint(), hint_done);
}

TEST_F(Autoadaptation, BelowThirteenTenthsOfABarTheSwitchToPetrolPressureIsTheDefault) {
    car.pressure = 1.25L;
    run.start();
    ASSERT_NO_FATAL_FAILURE(run_to_end());
    EXPECT_DOUBLE_EQ(car.switch_to_petrol_pressure, 1.05);
}

TEST_F(Autoadaptation, APikarRunTakesTheCylinderStepsAndPutsItsSwitchTimeBack) {
    car.pikar = true;
    car.switch_time = 2;
    run.remember_switch_time();
    run.start();
    EXPECT_EQ(run.progress_max(), autoadaptation_run_t::progress_cylinders);
    ASSERT_NO_FATAL_FAILURE(run_while(4));
    ASSERT_NO_FATAL_FAILURE(run_while(5));
    ASSERT_EQ(run.state(), 7u);
    EXPECT_EQ(car.switch_time, autoadaptation_run_t::cylinder_switch_five_seconds);
    // Each cylinder is measured until its deadline, 5 s apart: 50 ticks of 100 ms.
    ASSERT_NO_FATAL_FAILURE(run_while(7));
    EXPECT_EQ(run.state(), 8u);
    EXPECT_EQ(run.progress(), 220u + 72u);
    ASSERT_NO_FATAL_FAILURE(run_to_end());
    EXPECT_EQ(run.state(), autoadapt_done);
    // trunc(0.05 x 150 / a) for cylinders 1 to 3, then trunc(0.05 x 37.5).
    EXPECT_EQ(car.shifts, (std::vector<int>{7, 3, 2, 1}));
    EXPECT_EQ(car.switch_time, 2);
    EXPECT_EQ(run.progress(), autoadaptation_run_t::progress_cylinders);
}

TEST_F(Autoadaptation, ATwoCylinderEngineGoesFromTheMissingCylinderStraightToTheLastStep) {
    car.pikar = true;
    car.cylinders = 2;
    run.start();
    for (unsigned s : {4u, 5u, 7u, 8u}) ASSERT_NO_FATAL_FAILURE(run_while(s));
    ASSERT_EQ(run.state(), 9u);
    run.tick();
    EXPECT_EQ(run.state(), 10u);
    EXPECT_EQ(run.progress(), 436u);
}

TEST_F(Autoadaptation, TheIdleCorrectionTakesUpTheDifferenceOfTheTwoPhases) {
    for (autoadapt_mode mode : {autoadapt_mode::idle, autoadapt_mode::prelude}) {
        scripted_car_t c;
        c.idle_corr = 0.4;
        c.rpm_now = mode == autoadapt_mode::prelude ? 2700 : 800;
        autoadaptation_run_t r(c);
        r.set_mode(mode);
        r.start();
        EXPECT_EQ(r.state(), 1u);
        for (int k = 0; k < 1000 && r.running(); ++k) r.tick();
        EXPECT_EQ(r.state(), autoadapt_done);
        EXPECT_NEAR(c.idle_corr, 0.4 + 0.1, 1e-9);
        EXPECT_TRUE(c.shifts.empty());
        EXPECT_EQ(r.progress(), autoadaptation_run_t::progress_short);
        EXPECT_TRUE(r.take_events().idle_corrected);
    }
}

// Both runs for the mapping end on petrol twice: the done state's switch and the run's own, as
// the live record still says gas; the prelude then gives the controller 30 ms before the mapping
// starts.
TEST_F(Autoadaptation, RunsForTheMappingEndOnPetrolAndThePreludeStartsTheMappingAfterAPause) {
    using commands_t = std::vector<std::string>;
    struct case_t {
        autoadapt_mode mode;
        bool pikar;
        commands_t end;  // after the warm-up's petrol and the gas phase's switch
    };
    const case_t cases[] = {
        {autoadapt_mode::prelude, false, {"petrol", "petrol", "pause 30", "start mapping"}},
        {autoadapt_mode::idle, false, {"petrol", "petrol"}},
        {autoadapt_mode::prelude,
         true,
         {"switch time 2", "petrol", "petrol", "pause 30", "start mapping"}},
        {autoadapt_mode::idle, true, {"switch time 2", "petrol", "petrol"}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.pikar);
        scripted_car_t car2;
        car2.pikar = c.pikar;
        car2.switch_time = 2;
        car2.rpm_now = c.mode == autoadapt_mode::prelude ? 2700 : 800;
        autoadaptation_run_t r(car2);
        r.remember_switch_time();
        r.set_mode(c.mode);
        r.start();
        for (int k = 0; k < 1000 && r.running(); ++k) r.tick();
        ASSERT_EQ(r.state(), autoadapt_done);
        commands_t want = {"petrol", "gas"};
        want.insert(want.end(), c.end.begin(), c.end.end());
        EXPECT_EQ(car2.commands, want);
    }
}

TEST_F(Autoadaptation, SamplesOnlyInsideTheEngineSpeedWindowOfARunningEngine) {
    struct case_t {
        autoadapt_mode mode;
        int rpm;
        bool sampled;
    };
    for (const case_t& c :
         {case_t{autoadapt_mode::prelude, 2499, false}, case_t{autoadapt_mode::prelude, 2500, true},
          case_t{autoadapt_mode::prelude, 3000, true}, case_t{autoadapt_mode::prelude, 3001, false},
          case_t{autoadapt_mode::idle, 1000, true}, case_t{autoadapt_mode::idle, 1001, false},
          case_t{autoadapt_mode::idle, 0, false}}) {
        scripted_car_t car2;
        car2.rpm_now = c.rpm;
        autoadaptation_run_t r(car2);
        r.set_mode(c.mode);
        r.start();
        r.tick();  // warm: on to the petrol phase
        r.tick();
        EXPECT_EQ(r.samples().size(), c.sampled ? 1u : 0u) << c.rpm;
    }
}

TEST_F(Autoadaptation, AColdReducerKeepsTheRunWaitingWithItsHint) {
    car.reducer = 49;
    run.start();
    run.tick();
    EXPECT_EQ(run.state(), 4u);
    EXPECT_EQ(run.hint(), hint_warm_up);
    car.reducer = 50;
    run.tick();
    EXPECT_EQ(run.state(), 5u);
    EXPECT_EQ(run.progress(), autoadaptation_run_t::progress_warm);
}

TEST_F(Autoadaptation, AnEngineThatCommandsNoPetrolTimeGivesNoReferenceAndShiftsNothing) {
    // Stopped or with its injectors reported at zero: nothing is sampled, the run waits.
    car.petrol_ms = 0;
    run.start();
    for (int k = 0; k < 500; ++k) run.tick();
    EXPECT_EQ(run.state(), 5u);
    EXPECT_TRUE(run.samples().empty());
    EXPECT_TRUE(car.shifts.empty());
}

TEST_F(Autoadaptation, AReferenceTooShortToBeAMeasurementAbortsTheRun) {
    car.petrol_ms = 0.05;
    run.start();
    ASSERT_NO_FATAL_FAILURE(run_to_end());
    EXPECT_EQ(run.state(), autoadapt_aborted);
    EXPECT_TRUE(car.shifts.empty());
    EXPECT_EQ(run.hint(), hint_aborted);
    EXPECT_EQ(run.progress(), 0u);
}

TEST_F(Autoadaptation, AHugeRatioIsHeldToTheLargestShift) {
    car.petrol_ms = 0.1;
    car.gas_ms = 25;
    run.start();
    ASSERT_NO_FATAL_FAILURE(run_to_end());
    EXPECT_EQ(car.shifts, std::vector<int>{autoadaptation_run_t::max_shift});
}

TEST_F(Autoadaptation, LeavingPetrolInTheCylinderStepsAbortsAndTellsTheInstaller) {
    car.pikar = true;
    run.remember_switch_time();
    run.start();
    for (unsigned s : {4u, 5u}) ASSERT_NO_FATAL_FAILURE(run_while(s));
    run.take_events();
    car.gas = false;
    run.tick();
    EXPECT_EQ(run.state(), autoadapt_aborted);
    const auto e = run.take_events();
    EXPECT_TRUE(e.not_on_gas);
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(car.switch_time, 0);  // put back
}

TEST_F(Autoadaptation, StoppingEndsTheRunAsAbortedWithoutApplyingAnything) {
    run.start();
    for (int k = 0; k < 100; ++k) run.tick();
    ASSERT_TRUE(run.running());
    run.abort();
    EXPECT_EQ(run.state(), autoadapt_aborted);
    EXPECT_TRUE(car.shifts.empty());
    EXPECT_EQ(car.commands.back(), "petrol");
    // Once ended, a further abort changes nothing.
    car.commands.clear();
    run.abort();
    EXPECT_TRUE(car.commands.empty());
}

}  // namespace
