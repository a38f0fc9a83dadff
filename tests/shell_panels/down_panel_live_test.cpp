// The down panel's injection times, with the staggered switch-over display of family Pikar on a
// clock the test moves.
#include <QLabel>

#include "panels_fixture.h"

namespace {

// Sets up a four-cylinder Pikar controller, replaces the down panel's clock with now, and puts
// distinct petrol and gas times for each cylinder into the live data. tick_on sets the clock and
// the on-gas word, then runs one live tick.
class StaggeredTest : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        identify(pikar_default_type, true);  // 4 cylinders
        make_panels_form({"lantera", "pikar"});
        // The panel reads the time through this function, so the tests move its clock by changing
        // now.
        down().Now = [this] { return now; };
        reload();
        form->ResetPanels();
        // Petrol and gas times of cylinders 1 to 4 (gas at word 26 - n, petrol at 32 - n).
        for (int n = 1; n <= 4; ++n) {
            // For cylinder 1, petrol word 31 holds 1100 and gas word 25 holds 900. For cylinder 4,
            // word 28 holds 1400 and word 22 holds 1200.
            set_live_word(32 - n, 1000 + 100 * n);
            set_live_word(26 - n, 800 + 100 * n);
        }
    }

    QString gas(int n) { return down().EditLPGInjectorTime[n - 1]->text(); }
    QString petrol(int n) { return down().EditPetrolInjectorTime[n - 1]->text(); }
    // The expected text is computed with the engine marked as on gas.
    QString gas_time(int n) {
        set_live_word(live_word::on_gas, 1);
        return injection_time_text(injection_time(n, false));
    }
    void tick_on(bool gas_on, panel_ticks_t at) {
        now = at;
        set_live_word(live_word::on_gas, gas_on ? 1 : 0);
        live_tick();
    }

    panel_ticks_t now = 1000 * panel_ticks_per_second;
    static constexpr panel_ticks_t second = panel_ticks_per_second;
};

TEST_F(StaggeredTest, MovesCylindersTwoToFourToGasOneIntervalApart) {
    set_cylinder_switch_time(3);  // 1 s
    const panel_ticks_t start = now;
    tick_on(false, start);  // the first reading after the connection: petrol
    tick_on(true, start);   // the switch to gas
    ASSERT_TRUE(down().Staggered.running());
    EXPECT_EQ(gas(1), gas_time(1));
    // At the switch only cylinder 1 shows its gas time, while the others show zero and keep their
    // petrol times.
    for (int n = 2; n <= 4; ++n) EXPECT_EQ(gas(n), "0.00") << n;
    EXPECT_EQ(petrol(3), injection_time_text(injection_time(3, true)));

    // One second plus one tick after the switch, cylinder 2 follows. The extra tick moves the
    // clock past the interval's end.
    tick_on(true, start + second + 1);
    EXPECT_EQ(gas(2), gas_time(2));
    EXPECT_EQ(gas(3), "0.00");
    tick_on(true, start + 2 * second + 1);
    EXPECT_EQ(gas(3), gas_time(3));
    EXPECT_EQ(gas(4), "0.00");
    tick_on(true, start + 3 * second + 1);
    EXPECT_EQ(gas(4), gas_time(4));
    // The display stops running once cylinder 4 has switched.
    EXPECT_FALSE(down().Staggered.running());
}

TEST_F(StaggeredTest, ShowsEveryGasTimeAtOnceWithoutASwitchTime) {
    // A switch time of 0 shows every gas time in the tick of the switch.
    set_cylinder_switch_time(0);
    tick_on(false, now);
    tick_on(true, now);
    EXPECT_FALSE(down().Staggered.running());
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(gas(n), gas_time(n)) << n;
}

TEST_F(StaggeredTest, DoesNotStaggerTheFirstReadingAfterAConnection) {
    set_cylinder_switch_time(7);
    // No petrol reading came before this one, so there is no switch to stagger.
    tick_on(true, now);  // already on gas when connected
    EXPECT_FALSE(down().Staggered.running());
    EXPECT_EQ(gas(4), gas_time(4));
}

TEST_F(StaggeredTest, StopsTheDisplayWhenTheEngineLeavesGas) {
    set_cylinder_switch_time(5);
    tick_on(false, now);
    tick_on(true, now);
    ASSERT_TRUE(down().Staggered.running());
    // A petrol reading one tick later ends the display.
    tick_on(false, now + 1);
    EXPECT_FALSE(down().Staggered.running());
}

// The same petrol-then-gas ticks as in the Pikar tests, but family Duro shows no staggered
// display.
TEST_F(PanelsTest, FamilyDuroNeverStaggers) {
    identify(duro_default_type, true);
    make_panels_form();
    set_cylinder_switch_time(3);
    form->ResetPanels();
    set_live_word(live_word::on_gas, 0);
    live_tick();
    set_live_word(live_word::on_gas, 1);
    live_tick();
    EXPECT_FALSE(down().Staggered.running());
}

}  // namespace
