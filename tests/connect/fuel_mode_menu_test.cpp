// The Command menu's fuel modes and the Space key's switch, on the simulator.
#include <gtest/gtest.h>

#include <QShortcut>

#include "connect_fixture.h"
#include "link/live_data.h"

namespace {

// Fixture that adds a Space key press and control of the live word the program reads as on gas.
class FuelModeMenu : public ConnectTest {
  protected:
    void press_space() {
        // Finds the shortcut by object name and emits activated directly, as a key press would;
        // the ASSERT returns only from this helper.
        auto* space = form->findChild<QShortcut*>("ShortcutSpaceSwitch");
        ASSERT_NE(space, nullptr);
        emit space->activated();
    }
    void engine_on_gas(bool on) { live_data().words[live_word::on_gas] = on ? 1 : 0; }
};

TEST_F(FuelModeMenu, SendsEachModeOnceThroughItsShortcut) {
    connect_window();
    engine_on_gas(false);
    struct case_t {
        QAction* item;
        QKeySequence key;
        request_list_t sent;
    };
    // The cases run in order, each meeting the mode left by the one before, so a mode already
    // asked for sends nothing.
    const case_t cases[] = {
        {form->MenuSwitchToLPG, QKeySequence("Ctrl+L"), {{'G', 0, 0, 0}}},
        {form->MenuSwitchToAuto, QKeySequence("Ctrl+A"), {{'A', 0, 0, 0}}},
        {form->MenuSwitchToAuto, QKeySequence("Ctrl+A"), {}},  // asked for already
        // Automatic switching counts as "not on petrol", so petrol is asked for.
        {form->MenuSwitchToPetrol, QKeySequence("Ctrl+P"), {{'B', 0, 0, 0}}},
        {form->MenuSwitchToPetrol, QKeySequence("Ctrl+P"), {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        EXPECT_EQ(c.item->shortcut(), c.key);
        sim.clear_frames();
        c.item->trigger();
        EXPECT_EQ(controller_requests(), c.sent);
    }
}

TEST_F(FuelModeMenu, SpaceSwitchesBetweenPetrolAndGasWhileItsItemIsChecked) {
    connect_window();
    ASSERT_TRUE(form->MenuAutoPetrolLPGSwitch->isChecked());
    engine_on_gas(false);
    // Not on gas: Space asks for gas with 'G'.
    press_space();
    EXPECT_EQ(controller_requests(), (request_list_t{{'G', 0, 0, 0}}));

    sim.clear_frames();
    engine_on_gas(true);
    // On gas: Space asks for petrol with 'B'.
    press_space();
    EXPECT_EQ(controller_requests(), (request_list_t{{'B', 0, 0, 0}}));

    sim.clear_frames();
    form->MenuAutoPetrolLPGSwitch->trigger();  // unchecks it
    EXPECT_FALSE(form->MenuAutoPetrolLPGSwitch->isChecked());
    // Once the item is unchecked, Space sends nothing.
    press_space();
    EXPECT_TRUE(controller_requests().empty());
}

TEST_F(FuelModeMenu, SpaceSendsNothingWithoutAController) {
    make_window();
    ASSERT_TRUE(com_port().open(sim_port));  // a port, but no identified controller
    // Neither the key nor the menu item sends anything.
    press_space();
    form->MenuSwitchToLPG->trigger();
    EXPECT_TRUE(controller_requests().empty());
}

}  // namespace
