// The side panels' views of the controller: which groups and cylinders they show for a family
// and its settings, and the values of a live record.
#include <QGroupBox>
#include <QLabel>

#include "link/fuel_mode.h"
#include "panels_fixture.h"
#include "platform/ab_bar.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/ab_led.h"
#include "platform/ab_meter.h"
#include "platform/ab_thermometer.h"
#include "platform/message_box.h"
#include "shell/localized_texts.h"

namespace {

TEST_F(PanelsTest, RegistersEverySidePanelControlInTheLayout) {
    make_panels_form();
    // Each problem the layout reported while the form was built fails the test by itself.
    for (const std::string& p : form->PanelsState.Layout.Problems) ADD_FAILURE() << p;
    // One control from each part of the panels must have an entry in the layout's resizer.
    for (const char* name : {"AbLEDDownPanelError", "EditLPG8InjectorTime", "ImageDownPanelClips",
                             "AbThermometerRightPanelGasTemp", "LabelGroupBoxLambda2"})
        EXPECT_NE(form->PanelsState.Layout.Resizer.entry(form->findChild<QObject*>(name)), nullptr)
            << name;
}

// In the duro family, probe type 3 shows the first probe group and type 0 hides the second; the
// OBD lambda group stays hidden.
TEST_F(PanelsTest, FamilyDuroShowsTheProbeGroupsOfConnectedProbesOnly) {
    identify(duro_default_type);
    make_panels_form();
    set_lambda_probe1_type(3);
    set_lambda_probe2_type(0);
    reload();
    EXPECT_FALSE(left().GroupBoxLeftPanelLambda[0]->isHidden());
    EXPECT_TRUE(left().GroupBoxLeftPanelLambda[1]->isHidden());
    EXPECT_TRUE(left().GroupBoxLeftPanelOBDLambda->isHidden());
    // Probe type 3 reads 1.5 to 4 V; the bar starts at its lower end.
    TAbVBar* bar = left().AbVBarLeftPanelLambda[0];
    EXPECT_DOUBLE_EQ(bar->ValueFrom(), 1.5);
    EXPECT_DOUBLE_EQ(bar->ValueTo(), 4.0);
    // With no live record yet, the bar sits at its lower bound of 1.5.
    EXPECT_DOUBLE_EQ(bar->Value(), 1.5);
}

// In the pikar family the probe groups stay hidden even with probe types set to 1: the family
// decides, not the probe type.
TEST_F(PanelsTest, FamilyPikarShowsTheObdSensorsInsteadOfTheProbes) {
    identify(pikar_default_type);
    make_panels_form({"lantera", "pikar"});
    set_lambda_probe1_type(1);
    set_lambda_probe2_type(1);
    reload();
    EXPECT_TRUE(left().GroupBoxLeftPanelLambda[0]->isHidden());
    EXPECT_TRUE(left().GroupBoxLeftPanelLambda[1]->isHidden());
    EXPECT_FALSE(left().GroupBoxLeftPanelOBDLambda->isHidden());
    EXPECT_TRUE(down().ImageDownPanelClips->isHidden());
}

// One form serves every case, so each reload must also hide the panels the case before showed, as
// 0x03 after 0x63 hides all six.
TEST_F(PanelsTest, ShowsOneInjectorPanelPerCylinder) {
    make_panels_form();
    const struct {
        std::uint8_t type;
        int shown;
    } cases[] = {{0x83, 8}, {0x43, 4}, {0x63, 6}, {0x03, 0}, {0xF3, 8}};
    for (const auto& c : cases) {
        identify(c.type);
        reload();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(!down().PanelInjectorTime[i]->isHidden(), i < c.shown)
                << int(c.type) << " cylinder " << i + 1;
    }
}

TEST_F(PanelsTest, RightPanelShowsTheLiveRecord) {
    identify(duro_default_type, true);
    make_panels_form();
    form->ResetPanels();
    // After a reset, the RPM text is "0" while the dial stands at 0.01, not at zero.
    EXPECT_EQ(right().EditRightPanelRPM->text(), "0");
    EXPECT_DOUBLE_EQ(right().Ab180MeterRightPanelRPM->Value(), 0.01);
    set_live_word(live_word::ignition_period, 3000);
    set_live_word(live_word::gas_pressure, 700);
    // 0xFFF9 read as a signed 16-bit word is -7, shown as "-7°C" on the text and on the
    // thermometer.
    set_live_word(live_word::gas_temperature, 0xFFF9);  // -7
    set_live_word(live_word::reducer_temperature, 55);
    live_tick();
    EXPECT_EQ(right().EditRightPanelRPM->text(), QString::number(rpm()));
    EXPECT_DOUBLE_EQ(right().Ab180MeterRightPanelRPM->Value(), rpm() * 0.001);
    EXPECT_EQ(right().EditRightPanelPressure->text(), pressure_text(gas_pressure()));
    EXPECT_DOUBLE_EQ(right().Ab180MeterRightPanelPressure->Value(), double(gas_pressure()));
    EXPECT_EQ(right().EditRightPanelGasTemp->text(), QString::fromUtf8("-7°C"));
    EXPECT_DOUBLE_EQ(right().AbThermometerRightPanelGasTemp->Value(), -7);
    EXPECT_EQ(right().EditRightPanelRedTemp->text(), QString::fromUtf8("55°C"));
}

// A tick flagged only as an OBD poll leaves the right panel as it was: the text stays 40°C
// although the word now holds 60.
TEST_F(PanelsTest, RightPanelKeepsItsValuesOnATickWithoutARecord) {
    identify(duro_default_type, true);
    make_panels_form();
    set_live_word(live_word::reducer_temperature, 40);
    live_tick();
    set_live_word(live_word::reducer_temperature, 60);
    form->PanelsState.LiveFlags = LiveObdPolled;
    form->UpdatePanelsLive();
    EXPECT_EQ(right().EditRightPanelRedTemp->text(), QString::fromUtf8("40°C"));
}

TEST_F(PanelsTest, LeftPanelShowsTheProbeVoltagesForFamilyDuro) {
    identify(duro_default_type, true);
    make_panels_form();
    set_lambda_probe1_type(4);
    // Probe 1's type is set and reloaded before the record arrives; the texts are compared with
    // lambda_voltage, so the conversion's scaling is not fixed here.
    reload();
    set_live_word(live_word::lambda1, 2048);
    set_live_word(live_word::lambda2, 410);
    live_tick();
    EXPECT_EQ(left().EditLeftPanelLambda[0]->text(), lambda_text(lambda_voltage(1)));
    EXPECT_EQ(left().EditLeftPanelLambda[1]->text(), lambda_text(lambda_voltage(2)));
    EXPECT_DOUBLE_EQ(left().AbVBarLeftPanelLambda[0]->Value(), double(lambda_voltage(1)));
}

TEST_F(PanelsTest, DownPanelShowsErrorsFuelModeAndReserve) {
    identify(duro_default_type, true);
    make_panels_form();
    language(form->MenuEnglish);
    form->ResetPanels();
    // After a reset, the lamp shows "No errors" in the button face colour.
    EXPECT_EQ(down().AbLEDDownPanelError->Caption(), "No errors");
    EXPECT_EQ(down().AbLEDDownPanelError->ColorOn(), clBtnFace);

    // A non-zero error word turns the lamp red and flashing with "Errors"; on gas, the LPG button
    // is green and the petrol button is in the menu colour.
    set_live_word(live_word::current_errors, 0x0004);
    set_live_word(live_word::on_gas, 1);
    live_tick();
    EXPECT_EQ(down().AbLEDDownPanelError->Caption(), "Errors");
    EXPECT_EQ(down().AbLEDDownPanelError->ColorOn(), clRed);
    EXPECT_TRUE(down().AbLEDDownPanelError->Flashing());
    EXPECT_EQ(down().ButtonDownPanelSwitchToLPG->ColorOff(), clGreen);
    EXPECT_EQ(down().ButtonDownPanelSwitchToPerol->ColorOff(), clMenu);
    // On gas the shown reserve level equals reserve_level(); after the switch to petrol below it
    // drops to 0.
    EXPECT_EQ(down().ShownReserveLevel, reserve_level());

    set_live_word(live_word::on_gas, 0);
    live_tick();
    // On petrol the colours swap: the petrol button is red and the LPG button goes back to the
    // menu colour.
    EXPECT_EQ(down().ButtonDownPanelSwitchToPerol->ColorOff(), clRed);
    EXPECT_EQ(down().ButtonDownPanelSwitchToLPG->ColorOff(), clMenu);
    EXPECT_EQ(down().ShownReserveLevel, 0);  // not on gas
}

TEST_F(PanelsTest, StatusLabelNamesThePortWhileConnected) {
    make_panels_form();
    language(form->MenuEnglish);
    identify(duro_default_type, false);
    // RefreshPanels alone picks up the connection state: maroon "Not connected" before, green
    // "Connected: COM" with the port number after.
    form->RefreshPanels();
    EXPECT_EQ(down().LabelDownPanelStatus->text(), "Not connected");
    EXPECT_EQ(down().LabelDownPanelStatus->palette().color(QPalette::WindowText),
              to_qcolor(clMaroon));
    identify(duro_default_type, true);
    form->RefreshPanels();
    EXPECT_EQ(down().LabelDownPanelStatus->text(),
              "Connected: COM" + QString::number(com_port().port_number()));
    EXPECT_EQ(down().LabelDownPanelStatus->palette().color(QPalette::WindowText),
              to_qcolor(clGreen));
}

TEST_F(PanelsTest, ErrorListSaysNoErrorsOrNothingWithoutAController) {
    make_panels_form();
    language(form->MenuEnglish);
    // Message boxes are recorded, not shown; without a connection the menu item shows none at all.
    message_box_script_t boxes;
    identify(duro_default_type, false);
    form->MenuReadErrorCodesClick();
    EXPECT_TRUE(boxes.calls().empty());
    identify(duro_default_type, true);
    form->MenuReadErrorCodesClick();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "No errors");
    EXPECT_EQ(boxes.calls()[0].caption, "Controller errors");
}

TEST_F(PanelsTest, ErrorListGivesEveryMessageAndKeepsTheErrorWord) {
    make_panels_form();
    identify(duro_default_type, true);
    set_live_word(live_word::current_errors, 0x0005);
    // The error source is saved and restored right after the click, so the stub below does not
    // reach later tests.
    controller_errors_t saved = controller_errors();
    // The list as the diagnostics give it: one message per set bit, lowest bit first.
    controller_errors().next_error_message = [] {
        // Each call clears the lowest set bit and names it, and returns an empty string once none
        // is left; for 0x0005 the box lists bits 0 and 2 on separate lines.
        std::uint32_t& word = live_data().words[live_word::current_errors];
        for (int bit = 0; bit < 16; ++bit)
            if (word & (1u << bit)) {
                word &= ~(1u << bit);
                return "bit " + QString::number(bit);
            }
        return QString();
    };
    message_box_script_t boxes;
    form->MenuReadErrorCodesClick();
    controller_errors() = saved;
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "bit 0\nbit 2");
    // Although the stub cleared both bits, the word reads 0x0005 again after the click.
    EXPECT_EQ(live_data().words[live_word::current_errors], 0x0005u);
}

TEST_F(PanelsTest, FamilySwitchMovesTheDownPanelBlocks) {
    identify(duro_default_type);
    make_panels_form();
    show_at(800, 600);
    reload();
    // At the design size of 800 x 600, the duro family puts the injector timers at x 176 and the
    // clips picture at the right edge.
    EXPECT_EQ(down().GroupBoxDownPanelInjectorsTimers->geometry(), QRect(176, 0, 489, 64));
    EXPECT_EQ(down().ImageDownPanelClips->geometry(), QRect(734, 3, 64, 64));
    identify(pikar_default_type);
    reload();
    // After the switch to pikar, the panel before the clips spans all 800 pixels, the timers
    // narrow to 323 pixels at x 279, and the OBD group sits at y 248 on the left.
    EXPECT_EQ(down().PanelDownPanelBeforeClips->width(), 800);
    EXPECT_EQ(down().GroupBoxDownPanelInjectorsTimers->geometry(), QRect(279, 0, 323, 64));
    EXPECT_EQ(left().GroupBoxLeftPanelOBD->geometry(), QRect(0, 248, 130, 272));
}

}  // namespace
