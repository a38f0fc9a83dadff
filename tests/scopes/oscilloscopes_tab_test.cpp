// The Oscilloscopes tab's module: the channel selection, the lambda axes, the cylinders of the
// controller, the colours and texts, and its refresh.
#include <QComboBox>

#include "link/live_data.h"
#include "platform/format_float.h"
#include "platform/locale_guard.h"
#include "scopes_fixture.h"
#include "settings_tabs/parameters_tab.h"

namespace {

using osc = oscilloscopes_tab_t;

class OscilloscopesTab : public ScopesTest {
  protected:
    void SetUp() override {
        ScopesTest::SetUp();
        make_duro_window();
    }

    void check(const char* name, bool on = true) { box(name)->setChecked(on); }
    scope_data_t& trace(const char* group, const char* name) {
        return tab().plot.group(group).channel(box(name));
    }
};

// Press was checked first, so the fifth box pushes it out; the unchecking, the regrouping and the
// recolouring must all happen in the one refresh pass that the check starts.
TEST_F(OscilloscopesTab, AFifthCheckedBoxUnchecksTheOldestAndRecoloursOnce) {
    check_boxes({"CheckBoxTabOscilloscopesPress", "CheckBoxTabOscilloscopesRPM",
                 "CheckBoxTabOscilloscopesGasTemp", "CheckBoxTabOscilloscopesRedTemp"});
    // passes counts the tab's refresh passes, so the difference before and after one action shows
    // how many passes that action cost.
    const int passes = tab().passes;
    check("CheckBoxTabOscilloscopesPIT1");
    EXPECT_EQ(tab().passes, passes + 1);
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesPress")->isChecked());
    // The group is named "Presure" as the tab names it; the trace stays in its group but is no
    // longer visible.
    EXPECT_FALSE(trace("Presure", "CheckBoxTabOscilloscopesPress").visible());
    EXPECT_EQ(checked(), (std::vector<std::string>{
                             "CheckBoxTabOscilloscopesRPM", "CheckBoxTabOscilloscopesGasTemp",
                             "CheckBoxTabOscilloscopesRedTemp", "CheckBoxTabOscilloscopesPIT1"}));
    // Colours in axis order, then in the order of the axis's traces.
    EXPECT_EQ(trace("InjectorTime", "CheckBoxTabOscilloscopesPIT1").color(), clGreen);
    // RPM is the second shown axis, so its only trace takes the second colour.
    EXPECT_EQ(trace("RPM", "CheckBoxTabOscilloscopesRPM").color(), clRed);
    // Temperature is the third axis and holds two traces, so GasTemp takes the third colour and
    // RedTemp the fourth.
    EXPECT_EQ(trace("Temperature", "CheckBoxTabOscilloscopesGasTemp").color(), clFuchsia);
    EXPECT_EQ(trace("Temperature", "CheckBoxTabOscilloscopesRedTemp").color(), clBlue);
    // The boxes are written in their trace's colour, bold while checked.
    EXPECT_EQ(box("CheckBoxTabOscilloscopesRPM")->palette().color(QPalette::WindowText),
              QColor(Qt::red));
    EXPECT_TRUE(box("CheckBoxTabOscilloscopesRPM")->font().bold());
    // A box that is no longer checked goes back to black and loses its bold.
    EXPECT_EQ(box("CheckBoxTabOscilloscopesPress")->palette().color(QPalette::WindowText),
              QColor(Qt::black));
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesPress")->font().bold());
    // Both zero: the pass leaves no request or change pending that would start another pass.
    EXPECT_EQ(tab().Requests, 0u);
    EXPECT_EQ(tab().Changes, 0u);
}

TEST_F(OscilloscopesTab, UncheckingFreesThePlaceAndRecheckingStartsTheTraceAfresh) {
    check("CheckBoxTabOscilloscopesPIT2");
    check("CheckBoxTabOscilloscopesGIT2");
    // LiveDataRead marks a record as read, so UpdateLive adds exactly one sample to each checked
    // trace.
    form->PanelsState.LiveFlags = LiveDataRead;
    tab().UpdateLive();
    EXPECT_EQ(trace("InjectorTime", "CheckBoxTabOscilloscopesPIT2").count(), 1);
    const int passes = tab().passes;
    // Unchecking one box also costs exactly one pass, and the box leaves the checked list.
    check("CheckBoxTabOscilloscopesPIT2", false);
    EXPECT_EQ(tab().passes, passes + 1);
    EXPECT_EQ(checked(), std::vector<std::string>{"CheckBoxTabOscilloscopesGIT2"});
    // The remaining trace takes the first colour now.
    EXPECT_EQ(trace("InjectorTime", "CheckBoxTabOscilloscopesGIT2").color(), clGreen);
    check("CheckBoxTabOscilloscopesPIT2");
    // Its earlier sample is gone: a box that is checked again starts with an empty trace.
    EXPECT_EQ(trace("InjectorTime", "CheckBoxTabOscilloscopesPIT2").count(), 0);
    // Two traces of one axis: the axis takes its first trace's colour (petrol before gas).
    EXPECT_EQ(tab().plot.group("InjectorTime").first_visible_color(), clGreen);
    // PIT2 takes green back and GIT2 moves on, because petrol orders before gas within the axis,
    // not by the order of checking.
    EXPECT_EQ(trace("InjectorTime", "CheckBoxTabOscilloscopesPIT2").color(), clGreen);
}

TEST_F(OscilloscopesTab, ALiveTickFeedsTheCheckedBoxesOnlyWhenARecordArrived) {
    check("CheckBoxTabOscilloscopesRPM");
    check("CheckBoxTabOscilloscopesGasTemp");
    set_live_word(live_word::gas_temperature, 0xFFFB);  // -5 degrees
    // LiveObdPolled alone means a poll went out but no record came back, so no trace gains a
    // sample.
    form->PanelsState.LiveFlags = LiveObdPolled;
    form->UpdatePanelsLive();
    EXPECT_EQ(trace("Temperature", "CheckBoxTabOscilloscopesGasTemp").count(), 0);
    // Each live_tick delivers one record, so two ticks give two samples.
    live_tick();
    live_tick();
    const scope_data_t& t = trace("Temperature", "CheckBoxTabOscilloscopesGasTemp");
    ASSERT_EQ(t.count(), 2);
    // The word is read as a signed value, so the trace holds -5 and not 65531.
    EXPECT_EQ(t.newest(0), -5);
    EXPECT_EQ(trace("RPM", "CheckBoxTabOscilloscopesRPM").newest(0), rpm());
    // A box that is not checked gets no samples, however many records arrive.
    EXPECT_EQ(trace("Presure", "CheckBoxTabOscilloscopesPress").count(), 0);
}

TEST_F(OscilloscopesTab, AResetEmptiesTheTracesButKeepsWhatIsShown) {
    check("CheckBoxTabOscilloscopesRPM");
    live_tick();
    // ResetPanels drops the samples only; visibility, colour and the check state survive it.
    form->ResetPanels();
    const scope_data_t& t = trace("RPM", "CheckBoxTabOscilloscopesRPM");
    EXPECT_EQ(t.count(), 0);
    EXPECT_TRUE(t.visible());
    // RPM is the only shown axis, so its trace has the first colour.
    EXPECT_EQ(t.color(), clGreen);
    EXPECT_TRUE(box("CheckBoxTabOscilloscopesRPM")->isChecked());
}

TEST_F(OscilloscopesTab, ShowsTheCylindersOfTheControllerAndFreesTheirPlaces) {
    identify(0x63);  // six injectors
    reload();
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesGIT6")->isHidden());
    EXPECT_TRUE(box("CheckBoxTabOscilloscopesGIT7")->isHidden());
    // GIT6 is checked while six cylinders are shown, so the reload for four cylinders must uncheck
    // it and hide its trace, while PIT1 stays.
    check("CheckBoxTabOscilloscopesGIT6");
    check("CheckBoxTabOscilloscopesPIT1");
    identify(0x43);  // four
    reload();
    for (int n = 5; n <= 8; ++n) {
        EXPECT_TRUE(box(("CheckBoxTabOscilloscopesPIT" + std::to_string(n)).c_str())->isHidden());
        EXPECT_TRUE(box(("CheckBoxTabOscilloscopesGIT" + std::to_string(n)).c_str())->isHidden());
    }
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesGIT6")->isChecked());
    EXPECT_FALSE(trace("InjectorTime", "CheckBoxTabOscilloscopesGIT6").visible());
    EXPECT_EQ(checked(), std::vector<std::string>{"CheckBoxTabOscilloscopesPIT1"});
    // Three injectors: cylinders 1 to 4 stay.
    identify(0x33);
    reload();
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesGIT4")->isHidden());
}

TEST_F(OscilloscopesTab, LambdaProbeTypesFromTheParametersTabRegroupTheLambdaTraces) {
    auto& params = dynamic_cast<parameters_tab_t&>(form->Module(module_id::Parameters));
    osc& t = tab();
    // setCurrentIndex does not emit activated, the signal of a choice made by the user, so it is
    // emitted by hand here.
    auto choose = [](QComboBox* c, int entry) {
        c->setCurrentIndex(entry);
        emit c->activated(entry);
    };
    // Equal types: one shared axis with probe 1's range.
    choose(params.ComboBoxLambdaProbe1, 2);
    choose(params.ComboBoxLambdaProbe2, 2);
    check("CheckBoxTabOscilloscopesL1");
    check("CheckBoxTabOscilloscopesL2");
    EXPECT_TRUE(t.one_lambda_group);
    EXPECT_TRUE(trace("Lambda", "CheckBoxTabOscilloscopesL1").visible());
    EXPECT_TRUE(trace("Lambda", "CheckBoxTabOscilloscopesL2").visible());
    EXPECT_EQ(t.plot.group("Lambda").range(), rpoint2d_t(0.8L, 1.6L));
    // A sample taken while both traces share the Lambda axis, so the split below can be seen to
    // start the traces afresh.
    live_tick();

    // Probe 2 of another type: each trace on its own axis, started afresh.
    choose(params.ComboBoxLambdaProbe2, 3);
    EXPECT_FALSE(t.one_lambda_group);
    EXPECT_FALSE(t.plot.group("Lambda").has_visible());
    EXPECT_TRUE(trace("Lambda1", "CheckBoxTabOscilloscopesL1").visible());
    EXPECT_TRUE(trace("Lambda2", "CheckBoxTabOscilloscopesL2").visible());
    EXPECT_EQ(trace("Lambda2", "CheckBoxTabOscilloscopesL2").count(), 0);
    // Entry 3 gives probe 2's axis a range from 1.5 to 4, while probe 1 keeps 0.8 to 1.6.
    EXPECT_EQ(t.plot.group("Lambda2").range(), rpoint2d_t(1.5L, 4));
    EXPECT_EQ(t.plot.group("Lambda1").range(), rpoint2d_t(0.8L, 1.6L));
    // The live tick feeds the axis each box is on now.
    live_tick();
    EXPECT_EQ(trace("Lambda2", "CheckBoxTabOscilloscopesL2").count(), 1);
    // The record goes only to the axis L2 is on now; the shared Lambda trace gets nothing.
    EXPECT_EQ(trace("Lambda", "CheckBoxTabOscilloscopesL2").count(), 0);
    EXPECT_EQ(trace("Lambda1", "CheckBoxTabOscilloscopesL1").color(), clGreen);
    // Each lambda axis now holds one trace, so they take the first and the second colour in axis
    // order.
    EXPECT_EQ(trace("Lambda2", "CheckBoxTabOscilloscopesL2").color(), clRed);

    // A probe disconnected: its box is disabled and unchecked.
    choose(params.ComboBoxLambdaProbe1, 0);
    // Entry 0 disconnects probe 1; its box is disabled and unchecked in the same step, and no
    // request is left over.
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesL1")->isEnabled());
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesL1")->isChecked());
    EXPECT_FALSE(trace("Lambda1", "CheckBoxTabOscilloscopesL1").visible());
    EXPECT_EQ(checked(), std::vector<std::string>{"CheckBoxTabOscilloscopesL2"});
    EXPECT_EQ(t.Requests, 0u);
}

TEST_F(OscilloscopesTab, LambdaAxesFollowTheImageOnEveryReload) {
    osc& t = tab();
    struct case_t {
        const char* what;
        std::uint8_t type;
        int probe1, probe2;
        bool one_group, enabled1, enabled2, shown;
        rpoint2d_t range2;
    };
    // Both probes disconnected count as equal types and so share one axis; the family Pikar case
    // hides the second box and disables both boxes.
    const case_t cases[] = {
        {"both disconnected", 0x83, 0, 0, true, false, false, true, {0, 1}},
        {"one type", 0x83, 4, 4, true, true, true, true, {0, 5}},
        // A type past the table's end gets the 0-1 V range instead of reading beyond it.
        {"unknown types", 0x83, 9, 7, false, true, true, true, {0, 1}},
        {"family Pikar", 0x44, 1, 2, false, false, false, false, {0.8L, 1.6L}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        identify(c.type);
        set_probe_types(c.probe1, c.probe2);
        // L1 is checked before each reload, so the reload shows whether it keeps the box checked:
        // only while the box stays enabled.
        check("CheckBoxTabOscilloscopesL1");
        reload();
        EXPECT_EQ(t.one_lambda_group, c.one_group);
        EXPECT_EQ(box("CheckBoxTabOscilloscopesL1")->isEnabled(), c.enabled1);
        EXPECT_EQ(box("CheckBoxTabOscilloscopesL2")->isEnabled(), c.enabled2);
        EXPECT_EQ(!box("CheckBoxTabOscilloscopesL2")->isHidden(), c.shown);
        EXPECT_EQ(box("CheckBoxTabOscilloscopesL1")->isChecked(), c.enabled1);
        EXPECT_EQ(t.plot.group("Lambda2").range(), c.range2);
        // Unchecked again, so that each case starts from the same selection.
        check("CheckBoxTabOscilloscopesL1", false);
    }
}

TEST_F(OscilloscopesTab, ALanguageGivesTitlesNamesAndUnitFormats) {
    c_locale_guard c_locale;
    language(form->MenuEnglish);
    multiscope_t& p = tab().plot;
    EXPECT_EQ(p.group("InjectorTime").title(), "Injection times");
    EXPECT_EQ(p.group("Presure").title(), "Pressure");
    EXPECT_EQ(trace("InjectorTime", "CheckBoxTabOscilloscopesGIT3").name(), "Gas, cylinder 3");
    EXPECT_EQ(trace("Lambda2", "CheckBoxTabOscilloscopesL2").name(), "Lambda 2");
    // The L2 trace carries the same name on the shared axis and on its own one.
    EXPECT_EQ(trace("Lambda", "CheckBoxTabOscilloscopesL2").name(), "Lambda 2");
    const auto value = [&](const char* g, long double v) {
        return format_float(p.group(g).format(multiscope_group_t::value_format_index), v);
    };
    const auto scale = [&](const char* g, long double v) {
        return format_float(p.group(g).format(multiscope_group_t::scale_format_index), v);
    };
    // The value format keeps two decimals and adds the unit, so 3.456 rounds to 3.46.
    EXPECT_EQ(value("InjectorTime", 3.456L), "3.46 ms");
    EXPECT_EQ(value("Presure", 1.05L), "1.05 bar");
    EXPECT_EQ(value("Lambda1", 0.5L), "0.50 V");
    // Temperatures carry an explicit sign, + for positive values as well.
    EXPECT_EQ(value("Temperature", 20), QString::fromUtf8("+20°C"));
    EXPECT_EQ(value("Temperature", -5), QString::fromUtf8("-5°C"));
    EXPECT_EQ(scale("Temperature", -10), QString::fromUtf8("-10°C"));
    // RPM has neither a unit nor decimals, both in its values and on its scale.
    EXPECT_EQ(value("RPM", 820), "820");
    EXPECT_EQ(scale("RPM", 8000), "8000");
    // The scale format of InjectorTime keeps two decimals but drops the unit that its value format
    // shows.
    EXPECT_EQ(scale("InjectorTime", 3.6L), "3.60");
    EXPECT_EQ(box("CheckBoxTabOscilloscopesRedTemp")->text(), "Reducer temp.");
    EXPECT_EQ(box("CheckBoxTabOscilloscopesPIT5")->text(), "5");
    // A unit text is written as it stands, even with characters of the number format in it.
    form->LocalizedTexts.ScopeUnitTexts[3] = "0.#;\"";
    // The changed unit text only reaches the formats after a language change is raised and the
    // panels are refreshed.
    form->RaiseChanges(ChangeLanguage);
    form->RefreshPanels();
    EXPECT_EQ(value("Presure", 1.05L), "1.05 0.#;\"");
    language(form->MenuPolish);
    EXPECT_EQ(p.group("RPM").title(), "Obroty");
    EXPECT_EQ(trace("Temperature", "CheckBoxTabOscilloscopesRedTemp").name(),
              "Temperatura reduktora");
}

TEST_F(OscilloscopesTab, ARefreshAskedForDuringAPassMakesOneMorePass) {
    osc& t = tab();
    const int passes = t.passes;
    // A box disabled during the lambda section unchecks itself there, and its selection step
    // asks for a refresh from inside the running one.
    check("CheckBoxTabOscilloscopesL1");
    set_probe_types(0, 1);
    t.Requests |= osc::OscLambda1Changed;
    t.Refresh();
    // The check at the start costs one pass; Refresh costs two, its own and the one that the
    // unchecking asked for from inside it.
    EXPECT_EQ(t.passes, passes + 1 + 2);
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesL1")->isChecked());
    EXPECT_EQ(t.Requests, 0u);
    EXPECT_EQ(t.Changes, 0u);
}

// Columns of a legend box that hold ink of this colour.
std::vector<int> inked_columns(TPaintBox* box, TColor colour) {
    // A column counts as inked only when one of its pixels matches the colour exactly; the columns
    // come back in ascending order.
    const QImage img = box->picture();
    std::vector<int> columns;
    for (int x = 0; x < img.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < img.height() && !ink; ++y)
            ink = img.pixelColor(x, y) == to_qcolor(colour);
        if (ink) columns.push_back(x);
    }
    return columns;
}

TEST_F(OscilloscopesTab, TheLegendsShowTheShownAxesInPlotOrder) {
    language(form->MenuEnglish);
    show_tab();
    osc& t = tab();
    check("CheckBoxTabOscilloscopesRPM");
    check("CheckBoxTabOscilloscopesPIT1");
    paint();
    // Both legend boxes are taken to have this width, so w / 2 is the centre used for either box.
    const int w = t.PaintBoxTabOscilloscopesLeftLegend->width();
    // Slot 0 ("InjectorTime", green) left of the centre, slot 1 ("RPM", red) right of it.
    const auto green = inked_columns(t.PaintBoxTabOscilloscopesLeftLegend, clGreen);
    const auto red = inked_columns(t.PaintBoxTabOscilloscopesLeftLegend, clRed);
    ASSERT_FALSE(green.empty());
    ASSERT_FALSE(red.empty());
    EXPECT_LT(green.back(), w / 2);
    EXPECT_GT(red.front(), w / 2);
    EXPECT_EQ(t.legend_labels[0]->text(), "Injection times");
    // The label's text colour is checked as QColor(0, 128, 0), the colour that green is shown in.
    EXPECT_EQ(t.legend_labels[0]->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(t.legend_labels[1]->text(), "RPM");
    EXPECT_EQ(t.legend_labels[1]->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(t.legend_labels[2]->text(), "");
    EXPECT_EQ(t.legend_labels[3]->text(), "");
    const QImage right = t.PaintBoxTabOscilloscopesRightLegend->picture();
    // With only two axes the right legend stays white; every seventh row and third column is
    // sampled.
    for (int y = 0; y < right.height(); y += 7)
        for (int x = 0; x < right.width(); x += 3)
            ASSERT_EQ(right.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;

    // A third axis goes to the right box, left of its centre; a fourth right of it.
    check("CheckBoxTabOscilloscopesPress");
    paint();
    EXPECT_EQ(t.legend_labels[2]->text(), "RPM");
    // Pressure orders before RPM, so it takes slot 1 and pushes RPM to slot 2, in the right box.
    EXPECT_EQ(t.legend_labels[1]->text(), "Pressure");
    EXPECT_EQ(t.legend_labels[3]->text(), "");
    // RPM, now the third axis, is drawn in the third colour, fuchsia.
    const auto rpm_columns = inked_columns(t.PaintBoxTabOscilloscopesRightLegend, clFuchsia);
    ASSERT_FALSE(rpm_columns.empty());
    EXPECT_LT(rpm_columns.back(), w / 2);
    check("CheckBoxTabOscilloscopesGasTemp");
    paint();
    EXPECT_EQ(t.legend_labels[3]->text(), "Temperature");
    // Temperature, the fourth axis, is drawn in blue, right of the right box's centre.
    EXPECT_GT(inked_columns(t.PaintBoxTabOscilloscopesRightLegend, clBlue).front(), w / 2);
}

TEST_F(OscilloscopesTab, PaintsOnlyWhileItsTabIsShown) {
    show_tab();
    osc& t = tab();
    paint();
    const int samples = t.plot.samples();
    // The plot keeps one sample for each pixel column of its box.
    EXPECT_EQ(samples, t.PaintBoxTabOscilloscopesPlot->width());
    form->ShowTab("TabParameters");
    show_at(1024, 768);
    // The paint handler is called directly while another tab is shown and the window has a new
    // size; the sample count must not change.
    t.PaintBoxTabOscilloscopesPlotPaint();
    EXPECT_EQ(t.plot.samples(), samples);
    // The size it had is taken up when the tab comes back.
    show_tab(1024, 768);
    paint();
    EXPECT_EQ(t.plot.samples(), t.PaintBoxTabOscilloscopesPlot->width());
    // 1024 wide is more than 800, so after the tab is back the plot holds more samples than
    // before.
    EXPECT_GT(t.plot.samples(), samples);
}

TEST_F(OscilloscopesTab, TheMeshAndMinMaxSwitchesFollowTheirBoxes) {
    osc& t = tab();
    t.CheckBoxTabOscilloscopesPlotSetMesh->setChecked(true);
    t.CheckBoxTabOscilloscopesPlotSetMinMax->setChecked(true);
    EXPECT_TRUE(t.mesh_on);
    EXPECT_TRUE(t.min_max_on);
    t.CheckBoxTabOscilloscopesPlotSetMesh->setChecked(false);
    EXPECT_FALSE(t.mesh_on);
}

TEST_F(OscilloscopesTab, APlotBoxWithoutWidthStillKeepsTheNewestSample) {
    show_tab();
    osc& t = tab();
    check("CheckBoxTabOscilloscopesRPM");
    // A box of zero width still keeps one sample, so the newest value survives; later ticks
    // replace it rather than add to it.
    t.PaintBoxTabOscilloscopesPlot->resize(0, 300);
    t.PaintBoxTabOscilloscopesPlotPaint();
    EXPECT_EQ(t.plot.samples(), 1);
    live_tick();
    live_tick();
    EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesRPM")).count(), 1);
    // Painting again at zero width after samples have arrived must still go through.
    t.PaintBoxTabOscilloscopesPlotPaint();
}

}  // namespace
