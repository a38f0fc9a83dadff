// The Parameters tab without a controller: what it shows for the family and the image, and what
// its handlers put into the image.
#include "link/units.h"
#include "parameters_fixture.h"

namespace {

class ParametersTab : public ParametersTest {
  protected:
    // Whether a control would be on screen with its page shown.
    bool shown(QWidget* w) { return w->isVisibleTo(tab().Page()); }
};

// For each controller type, the Duro twins and the lambda probe controls are expected only for
// 0x83, the Pikar twins and the cylinder switch time only for 0x44, and neither set for 0x05. The
// one window is reused across the cases, so each case also checks that the previous case's
// visibility does not carry over.
TEST_F(ParametersTab, ShowsTheTwinsAndControlsOfTheControllersFamily) {
    make_window();
    struct case_t {
        std::uint8_t type;
        bool duro, pikar;
    };
    const case_t cases[] = {{0x83, true, false}, {0x44, false, true}, {0x05, false, false}};
    for (const case_t& c : cases) {
        identify(c.type);
        // The tab is reloaded after each identify, so what it shows reflects the type just set
        // rather than the previous case's type.
        reload();
        parameters_tab_t& t = tab();
        for (QWidget* w : {static_cast<QWidget*>(t.ComboBoxIgnitionSystemTypeDuro),
                           static_cast<QWidget*>(t.ComboBoxInjectorTypeDuro),
                           static_cast<QWidget*>(t.ComboBoxReserveGlassTypeDuro),
                           static_cast<QWidget*>(t.LabelLambdaProbe1),
                           static_cast<QWidget*>(t.ComboBoxLambdaProbe1),
                           static_cast<QWidget*>(t.LabelLambdaProbe2),
                           static_cast<QWidget*>(t.ComboBoxLambdaProbe2)})
            EXPECT_EQ(shown(w), c.duro) << int(c.type) << " " << w->objectName().toStdString();
        for (QWidget* w : {static_cast<QWidget*>(t.ComboBoxIgnitionSystemTypePikar),
                           static_cast<QWidget*>(t.ComboBoxInjectorTypePikar),
                           static_cast<QWidget*>(t.ComboBoxReserveGlassTypePikar),
                           static_cast<QWidget*>(t.LabelCylinderSwitchTime),
                           static_cast<QWidget*>(t.ComboBoxCylinderSwitchTime)})
            EXPECT_EQ(shown(w), c.pikar) << int(c.type) << " " << w->objectName().toStdString();
    }
}

// The injector button is expected for injector type 1 on both families. The glass button is
// expected only on Duro with glass type 3. Types 0 and 2, and the family-less type 0x05, show
// neither button.
TEST_F(ParametersTab, OffersTheDialogButtonsForTheInstallersOwnSettings) {
    make_window();
    struct case_t {
        std::uint8_t type;
        int injector, glass;
        bool injector_button, glass_button;
    };
    const case_t cases[] = {
        {0x83, 1, 3, true, true},
        {0x83, 0, 2, false, false},
        {0x44, 1, 3, true, false},
        {0x05, 1, 3, false, false},
    };
    for (const case_t& c : cases) {
        identify(c.type);
        // The injector type sits from bit 4 and the glass type from bit 8 of flags22. For injector
        // 1 and glass 3 that is 0x10 | 0x300 = 0x310.
        set_word(param_word::flags22, (c.injector << 4) | (c.glass << 8));
        // flags54 is cleared in every case, so each case starts from the same value of that word
        // whatever the case before it stored.
        set_word(param_word::flags54, 0);
        reload();
        EXPECT_EQ(shown(tab().ButtonInjectorTypeConfig), c.injector_button) << int(c.type);
        EXPECT_EQ(shown(tab().ButtonReserveGlassSettings), c.glass_button) << int(c.type);
    }
}

TEST_F(ParametersTab, ShowsTheStoredSettings) {
    identify(0x83);
    make_window();
    set_word(param_word::ignition_system_type, 2);
    // Beside the three flag bits, this packs injector type 4 (from bit 4) and glass type 2 (from
    // bit 8). The injector and glass boxes read these values back below.
    set_word(param_word::flags22, word22::rpm_signal_12v | word22::petrol_above_max_rpm |
                                      word22::underpressure_sensor | (4 << 4) | (2 << 8));
    set_word(param_word::flags47, word47::turbo | word47::cng | word47::temperature_sensor_k |
                                      word47::buzzer_off |
                                      word47::petrol_below_min_gas_temperature);
    set_word(param_word::min_gas_temperature, -20);
    set_word(param_word::lambda_probe1_type, 3);
    set_word(param_word::lambda_probe2_type, 6);
    set_word(param_word::switch_to_gas_temperature, 35);
    // The delay is stored in milliseconds and shown in seconds with two decimals: 2500 shows as
    // "2.50".
    set_word(param_word::switch_to_gas_delay, 2500);
    // This word counts tens of milliseconds, so 12 shows as "120".
    set_word(param_word::switch_to_petrol_delay, 12);
    // The pressure is stored as counts and shown in bar, so 0.8 bar goes in as counts and must
    // come back as "0.80".
    set_word(param_word::switch_to_petrol_pressure, bar_to_counts(0.8));
    set_word(param_word::heating_level, 3);
    reload();
    parameters_tab_t& t = tab();
    EXPECT_EQ(t.ComboBoxIgnitionSystemTypeDuro->currentIndex(), 2);
    EXPECT_EQ(t.ComboBoxIgnitionSystemTypePikar->currentIndex(), 2);
    EXPECT_EQ(t.ComboBoxRPMSignal->currentIndex(), 1);
    EXPECT_EQ(t.ComboBoxTurbo->currentIndex(), 1);
    EXPECT_EQ(t.ComboBoxGasKind->currentIndex(), 1);
    EXPECT_EQ(t.ComboBoxInjectorTypeDuro->currentIndex(), 4);
    EXPECT_EQ(t.ComboBoxInjectorTypePikar->currentIndex(), 4);
    EXPECT_EQ(t.ComboBoxReserveGlassTypeDuro->currentIndex(), 2);
    EXPECT_EQ(t.ComboBoxLambdaProbe1->currentIndex(), 3);
    EXPECT_EQ(t.ComboBoxLambdaProbe2->currentIndex(), 6);
    // With the buzzer_off bit set, the buzzer box is expected at entry 0.
    EXPECT_EQ(t.ComboBoxBuzzer->currentIndex(), 0);
    EXPECT_EQ(t.ComboBoxRedTempSensor->currentIndex(), 1);
    EXPECT_EQ(t.ComboBoxRedUnderpressure->currentIndex(), 1);
    EXPECT_EQ(t.NumEditSwitchToGasTemperature->text(), "35");
    EXPECT_EQ(t.NumEditSwitchToGasDelay->text(), "2.50");
    EXPECT_EQ(t.NumEditSwitchToPetrolDelay->text(), "120");
    EXPECT_EQ(t.NumEditSwitchToPetrolPressure->text(), "0.80");
    EXPECT_EQ(t.ComboBoxSwitchToPetrolMaxRPMOn->currentIndex(), 1);
    EXPECT_TRUE(t.NumEditSwitchToPetrolMaxRPM->isEnabled());
    // Entry 21 stands for -20 degrees with the switch on. The minimum gas temperature test chooses
    // entry 21 and gets -20 stored, the reverse of this read.
    EXPECT_EQ(t.ComboBoxSwitchToPetrolGasMinTemperature->currentIndex(), 21);
    // Heating is off: the level shows as off.
    EXPECT_EQ(t.ComboBoxInjectorsHeating->currentIndex(), 0);
}

// A stored level of 5 with heating off shows entry 0, yet its button is still shown. Once the
// heating_on bit is set, the same level shows as entry 5.
TEST_F(ParametersTab, ShowsHeatingOffWithItsButtonForAStoredOwnLevel) {
    identify(0x83);
    make_window();
    set_word(param_word::heating_level, 5);
    reload();
    EXPECT_EQ(tab().ComboBoxInjectorsHeating->currentIndex(), 0);
    EXPECT_TRUE(shown(tab().ButtonInjectorsHeating));
    set_word(param_word::flags22, word22::heating_on);
    reload();
    EXPECT_EQ(tab().ComboBoxInjectorsHeating->currentIndex(), 5);
}

TEST_F(ParametersTab, WritesAClampedStoredValueBack) {
    identify(0x83);
    make_window();
    // Four cylinders: 200 rpm is a period the controller's word can hold.
    set_word(param_word::ignition_system_type, 2);
    set_word(param_word::switch_to_gas_rpm, rpm_to_ticks(200));
    reload();
    // The field does not take 200 and shows 300 instead, and loading writes that 300 back into the
    // image.
    EXPECT_EQ(tab().NumEditSwitchToGasRPM->text(), "300");
    EXPECT_EQ(switch_to_gas_rpm(), 300);
}

// Each stored value here has no entry in its list, or has no entry for this family, so every box
// is expected at -1, Qt's index for no selection.
TEST_F(ParametersTab, ShowsNoEntryForAStoredIndexTheListsDoNotHave) {
    identify(0x44);
    make_window({"lantera", "pikar"});
    set_word(param_word::ignition_system_type, 5);  // a Duro type on a Pikar controller
    // Injector type 12 and glass type 3 pack to 0xC0 | 0x300 = 0x3C0. Neither has an entry in its
    // lists.
    set_word(param_word::flags22, (12 << 4) | (3 << 8));
    set_word(param_word::lambda_probe1_type, 9);
    set_word(param_word::heating_level, 7);
    set_word(param_word::flags47, word47::petrol_below_min_gas_temperature);
    // A minimum of 5 degrees with the switch on is expected to have no entry in the list.
    set_word(param_word::min_gas_temperature, 5);
    reload();
    parameters_tab_t& t = tab();
    for (QComboBox* box : {t.ComboBoxIgnitionSystemTypePikar, t.ComboBoxInjectorTypeDuro,
                           t.ComboBoxInjectorTypePikar, t.ComboBoxReserveGlassTypePikar,
                           t.ComboBoxLambdaProbe1, t.ComboBoxSwitchToPetrolGasMinTemperature})
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
    // heating_on is added so that level 7 is looked up at all. With heating off, the box shows
    // entry 0 whatever the level.
    set_word(param_word::flags22, (12 << 4) | (3 << 8) | word22::heating_on);
    reload();
    EXPECT_EQ(t.ComboBoxInjectorsHeating->currentIndex(), -1);
    // A choice only the user makes; a refresh leaves the stored values alone.
    EXPECT_EQ(ignition_system_type(), 5);
    EXPECT_EQ(lambda_probe1_type(), 9);
    EXPECT_EQ(switch_to_petrol_gas_min_temperature(), 5);
}

// Entry 21 turns the switch on and stores -20. Entry 0 turns it off and stores 1 rather than
// keeping -20.
TEST_F(ParametersTab, ChoosingTheOffEntryOfTheMinimumGasTemperatureStoresOneDegree) {
    identify(0x83);
    make_window();
    choose(tab().ComboBoxSwitchToPetrolGasMinTemperature, 21);
    EXPECT_TRUE(switch_to_petrol_gas_min_temperature_on());
    EXPECT_EQ(switch_to_petrol_gas_min_temperature(), -20);
    choose(tab().ComboBoxSwitchToPetrolGasMinTemperature, 0);
    EXPECT_FALSE(switch_to_petrol_gas_min_temperature_on());
    EXPECT_EQ(switch_to_petrol_gas_min_temperature(), 1);
}

// On a fresh reload the maximum speed field is disabled. Choosing entry 1 of its switch stores the
// switch as on and enables both the field and its label.
TEST_F(ParametersTab, TheMaximumSpeedFieldFollowsItsSwitch) {
    identify(0x83);
    make_window();
    reload();
    EXPECT_FALSE(tab().NumEditSwitchToPetrolMaxRPM->isEnabled());
    choose(tab().ComboBoxSwitchToPetrolMaxRPMOn, 1);
    EXPECT_TRUE(switch_to_petrol_max_rpm_on());
    EXPECT_TRUE(tab().NumEditSwitchToPetrolMaxRPM->isEnabled());
    EXPECT_TRUE(tab().LabelSwitchToPetrolMaxRPM->isEnabled());
}

// The stored value is taken from the text the field shows after formatting, not from what was
// typed: "1.504" shows as "1.50" and stores 1500. For "0.29" the test expects exactly 290, not a
// value one below from floating-point truncation.
TEST_F(ParametersTab, ReadsTheValueTheFieldShowsInItsFormat) {
    identify(0x83);
    make_window();
    reload();
    type_into(tab().NumEditSwitchToGasDelay, "1.504");
    EXPECT_EQ(tab().NumEditSwitchToGasDelay->text(), "1.50");
    EXPECT_EQ(switch_to_gas_delay(), 1500);
    type_into(tab().NumEditSwitchToGasDelay, "0");
    EXPECT_EQ(tab().NumEditSwitchToGasDelay->text(), "0.00");
    EXPECT_EQ(switch_to_gas_delay(), 0);
    type_into(tab().NumEditSwitchToGasDelay, "0.29");
    EXPECT_EQ(switch_to_gas_delay(), 290);
}

// 15 ms stores 1 (tens of milliseconds, truncated). The field keeps the typed "15" until the next
// Refresh, which reads the word back and shows "10".
TEST_F(ParametersTab, ShowsTheSwitchToPetrolDelayInTensOfMillisecondsAfterTheNextRefresh) {
    identify(0x83);
    make_window();
    reload();
    type_into(tab().NumEditSwitchToPetrolDelay, "15");
    EXPECT_EQ(switch_to_petrol_delay(), 1);
    EXPECT_EQ(tab().NumEditSwitchToPetrolDelay->text(), "15");
    tab().Refresh();
    EXPECT_EQ(tab().NumEditSwitchToPetrolDelay->text(), "10");
}

// Storing a switch-to-gas temperature of 40 sets the heating temperature one below it, to 39. It
// also makes 40 the heating dialog's maximum, and the dialog text updates at once.
TEST_F(ParametersTab, TheSwitchToGasTemperatureSetsTheHeatingTemperatureAndItsLimit) {
    identify(0x83);
    make_window();
    reload();
    type_into(tab().NumEditSwitchToGasTemperature, "40");
    EXPECT_EQ(switch_to_gas_temperature(), 40);
    EXPECT_EQ(injectors_heating_temperature(), 39);
    EXPECT_EQ(heating_dialog().NumEditInjectorsHeatingTemperature->ValueMax(), 40);
    EXPECT_EQ(heating_dialog().NumEditInjectorsHeatingTemperature->text(), "39");
}

// From 30 down to 0, the heating temperature is expected at 0 rather than one below the new value.
TEST_F(ParametersTab, ASwitchToGasTemperatureOfZeroKeepsTheHeatingTemperatureAtZero) {
    identify(0x83);
    make_window();
    set_word(param_word::switch_to_gas_temperature, 30);
    reload();
    type_into(tab().NumEditSwitchToGasTemperature, "0");
    EXPECT_EQ(switch_to_gas_temperature(), 0);
    EXPECT_EQ(word(param_word::heating_temperature), 0);
    EXPECT_EQ(heating_dialog().NumEditInjectorsHeatingTemperature->text(), "0");
}

// A focus in and out with no edit, and retyping the value already stored, both leave the heating
// temperature at its stored 20. Only a changed value derives it anew.
TEST_F(ParametersTab, LeavingTheSwitchToGasTemperatureUnchangedKeepsTheHeatingTemperature) {
    identify(0x83);
    make_window();
    set_word(param_word::switch_to_gas_temperature, 30);
    set_word(param_word::heating_temperature, 20);
    reload();
    focus(tab().NumEditSwitchToGasTemperature);
    focus_out(tab().NumEditSwitchToGasTemperature, Qt::TabFocusReason);
    EXPECT_EQ(injectors_heating_temperature(), 20);
    type_into(tab().NumEditSwitchToGasTemperature, "30");
    EXPECT_EQ(injectors_heating_temperature(), 20);
}

// Entries 1 to 4 are presets that switch heating on and store their own time and impulse, for
// example entry 3 gives 200 and 3. Entry 5 shows the button for the installer's own level. Entry 0
// switches heating off.
TEST_F(ParametersTab, TheHeatingPresetsSetTimeAndImpulse) {
    identify(0x83);
    make_window();
    reload();
    struct case_t {
        int entry;
        int time;
        double impulse;
    };
    const case_t cases[] = {{1, 100, 1}, {2, 140, 2}, {3, 200, 3}, {4, 250, 4}};
    for (const case_t& c : cases) {
        choose(tab().ComboBoxInjectorsHeating, c.entry);
        EXPECT_TRUE(injectors_heating_on());
        EXPECT_EQ(injectors_heating_level(), c.entry);
        EXPECT_EQ(injectors_heating_time(), c.time);
        EXPECT_NEAR(injectors_heating_impulse(), c.impulse, 0.01);
        // The dialog shows the preset at once.
        EXPECT_EQ(heating_dialog().NumEditInjectorsHeatingTime->ValueAsInt(), c.time);
        EXPECT_FALSE(shown(tab().ButtonInjectorsHeating));
    }
    choose(tab().ComboBoxInjectorsHeating, 5);
    EXPECT_TRUE(shown(tab().ButtonInjectorsHeating));
    // Entry 5 brings no preset of its own, so the time set by entry 4 stays.
    EXPECT_EQ(injectors_heating_time(), 250);
    choose(tab().ComboBoxInjectorsHeating, 0);
    EXPECT_FALSE(injectors_heating_on());
    EXPECT_EQ(injectors_heating_level(), 0);
}

TEST_F(ParametersTab, TheTurboSetsItsCorrection) {
    identify(0x83);
    make_window();
    reload();
    // Turbo on stores a correction of 50. Turbo off takes it back to 0.
    choose(tab().ComboBoxTurbo, 1);
    EXPECT_TRUE(turbo());
    EXPECT_EQ(turbo_correction(), 50);
    choose(tab().ComboBoxTurbo, 0);
    EXPECT_FALSE(turbo());
    EXPECT_EQ(turbo_correction(), 0);
}

TEST_F(ParametersTab, ALambdaProbeTypeReachesTheLeftPanel) {
    identify(0x83);
    make_window();
    reload();
    choose(tab().ComboBoxLambdaProbe2, 4);
    EXPECT_EQ(lambda_probe2_type(), 4);
    // The group is found by its object name. The ASSERT stops the test before a null pointer could
    // be dereferenced.
    auto* group = form->findChild<QGroupBox*>("GroupBoxLeftPanelLambda2");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isVisibleTo(form->LeftPanel));
}

}  // namespace
