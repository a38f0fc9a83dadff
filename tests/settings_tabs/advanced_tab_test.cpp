// The Advanced tab against the controller simulator: the function lamps and every field put
// exactly their writes on the line, the gas-temperature points hold each other in order, a click
// into the gas-temperature plot sets its segment, and the sections' folding is kept in app.ini.
#include "settings_tabs/advanced_tab.h"

#include <QCheckBox>
#include <QFile>
#include <QScrollBar>
#include <functional>

#include "link/live_data.h"
#include "link/parameter_tables.h"
#include "link/units.h"
#include "platform/ab_slider.h"
#include "platform/format_float.h"
#include "platform/ini_file.h"
#include "platform/paint_box.h"
#include "settings_tabs/map_gas_curve.h"
#include "shell/app_settings.h"
#include "shell/trash_form.h"
#include "simulated_fixture.h"
#include "support/layout_faults.h"

namespace {

using expected::operator+;
using expected::requests_t;
namespace pw = param_word;
using at = advanced_tab_t;

// Only the low 16 bits of the image word count, the form in which the simulator's words are
// compared.
int word_of(int i) {
    return parameter_image().param_words[i] & 0xFFFF;
}

// The user presses a section's lamp, which flips it before the handler runs.
void press(TAbLED* lamp) {
    // Press and release both fall on the lamp rectangle's centre, so the click lands on the lamp
    // itself.
    mouse(lamp, QEvent::MouseButtonPress, lamp->lamp_rect().center());
    mouse(lamp, QEvent::MouseButtonRelease, lamp->lamp_rect().center());
}

class AdvancedTab : public SimulatedTabs {
  protected:
    void SetUp() override {
        SimulatedTabs::SetUp();
        add_module(module_id::Advanced, make_advanced_tab);
    }

    // The window shown at 800 x 600 on the Advanced tab; the first showing resets the views, so
    // the image is read again.
    void show_connected() {
        show_at(800, 600);
        form->ShowTab("TabAdvanced");
        // The port is opened only when it is not open yet, so this can follow connect_window.
        if (!com_port().is_open()) {
            ASSERT_TRUE(com_port().open(port));
        }
        set_connected(true);
        read_image();
        // Draining the line here keeps the writes of reading the image out of the next
        // expect_sent.
        sent();
    }

    at& adv() { return dynamic_cast<at&>(form->Module(module_id::Advanced)); }

    // Sets the image from code (its writes are not counted) and lets the tab show it.
    void prepare(const std::function<void()>& set) {
        set();
        // ChangeReload followed by RefreshPanels makes the tab load the image again; the sent()
        // after it discards the writes that the load itself makes.
        form->RaiseChanges(ChangeReload);
        form->RefreshPanels();
        sent();
    }

    void expect_sent(const requests_t& expected, const char* what) {
        // The requests are compared as text, in order; then every word in the simulator must match
        // the image, so a wrong or unsent value fails as well.
        EXPECT_EQ(text(sent()), text(expected)) << what;
        for (int i = 0; i < ParameterImage::param_word_count; ++i)
            EXPECT_EQ(sim.param(i), word_of(i)) << what << " word " << i;
    }

    void set_points(std::array<int, 5> p) {
        prepare([p] {
            // The gas-temperature function is switched on before its five points are set.
            set_map_gas_active(true);
            for (int k = 1; k <= 5; ++k) set_map_gas_point(k, p[std::size_t(k - 1)]);
        });
    }
    std::array<int, 5> points() {
        std::array<int, 5> p{};
        // Points are numbered from 1 to 5 here, while the array starts at 0.
        for (int k = 1; k <= 5; ++k) p[std::size_t(k - 1)] = map_gas_point(k);
        return p;
    }
};

TEST_F(AdvancedTab, LampsSwitchTheirFunctionsWithExactlyTheirWrites) {
    connect_window(sim::type_duro, "duro");
    // Read anew for each case, after prepare, since the expected writes are built from the word as
    // it is before the press.
    const auto w51 = [] { return word_of(pw::switches51); };
    const struct {
        const char* what;
        std::function<void()> before;
        at::section_t section;
        std::function<requests_t(int w51, int w47, int w54)> writes;
        bool active_after;
    } cases[] = {
        {"COI off zeroes its value",
         [] {
             set_coi_active(true);
             set_coi_value(0.5);
         },
         at::COI,
         [](int b51, int, int) {
             return expected::param(pw::switches51, b51 | word51::coi_off) +
                    expected::param(pw::coi_value, 0);
         },
         false},
        {"COI on", [] { set_coi_active(false); }, at::COI,
         [](int b51, int, int) { return expected::param(pw::switches51, b51 & ~word51::coi_off); },
         true},
        {"ISP off zeroes its time",
         [] {
             set_isp_active(true);
             set_isp_time(1.0);
         },
         at::ISP,
         [](int b51, int, int) {
             return expected::param(pw::switches51, b51 | word51::isp_off) +
                    expected::param(pw::isp_time, 0);
         },
         false},
        {"ISP on", [] { set_isp_active(false); }, at::ISP,
         [](int b51, int, int) { return expected::param(pw::switches51, b51 & ~word51::isp_off); },
         true},
        {"MF off clears both bits", [] { set_mf_active(true); }, at::MF,
         [](int, int b47, int b54) {
             return expected::param(pw::flags54, b54 & ~word54::mf_on) +
                    expected::param(pw::flags47, b47 & ~word47::mf_on);
         },
         false},
        {"MF with one bit shows off; on sets both",
         [] {
             set_mf_active(false);
             // Only the flags54 bit is set and written, so the MF lamp shows off even though one
             // of its two bits is on.
             parameter_image().param_words[pw::flags54] |= word54::mf_on;
             write_param(pw::flags54);
         },
         at::MF,
         [](int, int b47, int b54) {
             // Turning MF on rewrites flags54 with the value it already holds, then sets the bit
             // in flags47; the order is part of what is compared.
             return expected::param(pw::flags54, b54) +
                    expected::param(pw::flags47, b47 | word47::mf_on);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.before);
        TAbLED* lamp = adv().Sections[c.section].lamp;
        // Before the press the lamp shows the opposite of the state that is expected after it.
        EXPECT_EQ(lamp->Checked(), !c.active_after);
        const requests_t writes = c.writes(w51(), word_of(pw::flags47), word_of(pw::flags54));
        press(lamp);
        expect_sent(writes, c.what);
        EXPECT_EQ(lamp->Checked(), c.active_after);
        const auto& texts = form->LocalizedTexts.AdvancedLampTexts[std::size_t(c.section)];
        // Caption index 0 is shown while the function is active, index 1 while it is off.
        EXPECT_EQ(lamp->Caption(), texts[c.active_after ? 0 : 1]);
    }
    // What the last cases left shown: COI on with value 0, ISP on with its time at the minimum.
    EXPECT_EQ(adv().NumEditAdvancedCOI->Value(), 0);
    EXPECT_TRUE(adv().NumEditAdvancedCOI->isEnabled());
    EXPECT_EQ(adv().AbHSliderAdvancedISPT->Value(), adv().AbHSliderAdvancedISPT->ValueFrom());
    EXPECT_TRUE(adv().NumEditAdvancedMFMinRPM->isEnabled());
}

TEST_F(AdvancedTab, FieldsAndSlidersWriteTheirParameters) {
    connect_window(sim::type_duro, "duro");
    prepare([] {
        set_coi_active(true);
        set_coi_value(0.5);
        set_isp_active(true);
        set_isp_time(1.0);
        set_mf_active(true);
        set_mf_min_inj_time(5);
        set_mf_dt(1.0);
        for (int n = 1; n <= 8; ++n) set_coi_injector(n, false);
    });
    at& t = adv();
    type_into(t.NumEditAdvancedCOI, "1.5");
    // Exactly one write, of the value the image holds after the edit, which is 1.5 ms to within
    // 0.01.
    expect_sent(expected::param(pw::coi_value, word_of(pw::coi_value)), "COI value");
    EXPECT_NEAR(coi_value(), 1.5, 0.01);

    // Too small a change for the controller: nothing is written and the field shows the value
    // the controller holds instead of the one typed.
    type_into(t.NumEditAdvancedCOI, "1.58");
    expect_sent({}, "COI change of 0.08 ms");
    // The field is reformatted with "#0.00" from the value the controller holds, so the typed 1.58
    // disappears.
    EXPECT_EQ(t.NumEditAdvancedCOI->text(), format_float(QStringLiteral("#0.00"), coi_value()));

    const int w51 = word_of(pw::switches51);
    // Box index 2 is injector 3, so bit 0x04 (1 << 2) is set in switches51.
    t.CheckBoxAdvancedCOIInj[2]->click();
    expect_sent(expected::param(pw::switches51, w51 | 0x04), "injector 3");

    type_into(t.NumEditAdvancedMFMinInjTime, "8");
    expect_sent(expected::param(pw::mf_min_inj_time, word_of(pw::mf_min_inj_time)), "MF time");
    EXPECT_NEAR(mf_min_inj_time(), 8, 0.01);
    type_into(t.NumEditAdvancedMFMinRPM, "1800");
    expect_sent(expected::param(pw::mf_min_rpm, word_of(pw::mf_min_rpm)), "MF rpm");
    EXPECT_NEAR(mf_min_rpm(), 1800, 20);

    // The ISP slider writes only changes of more than 0.05 ms.
    t.AbHSliderAdvancedISPT->setValue(1.04);
    // setValue is followed by a direct call of the handler; 1.04 is only 0.04 ms away from 1.0 and
    // writes nothing, while 1.5 is written.
    t.AbHSliderAdvancedISPTValueChanged();
    expect_sent({}, "ISP 0.04 ms");
    t.AbHSliderAdvancedISPT->setValue(1.5);
    t.AbHSliderAdvancedISPTValueChanged();
    expect_sent(expected::param(pw::isp_time, word_of(pw::isp_time)), "ISP 0.5 ms");
    t.AbHSliderAdvancedMFDT->setValue(2.0);
    t.AbHSliderAdvancedMFDTValueChanged();
    expect_sent(expected::param(pw::mf_dt, word_of(pw::mf_dt)), "MF strength");
}

TEST_F(AdvancedTab, InjectorBoxesFollowTheInjectorCountAndNeverPassEight) {
    connect_window(sim::type_duro, "duro");
    const struct {
        std::uint8_t type;
        int shown;
    } cases[] = {{0x43, 4}, {0x83, 8}, {0xF3, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The controller is identified again.
        sim.set_identity(c.type, 18);
        // All eight injector bits are set first, so the load has to clear the bits of the
        // injectors that are not driven.
        for (int n = 1; n <= 8; ++n) set_coi_injector(n, true);
        ASSERT_EQ(identify_controller(), identify_known_family);
        // The writes of identification are drained, so only the load's writes are compared.
        sent();
        ASSERT_EQ(controller_type(), c.type);
        const int w51 = word_of(pw::switches51);
        form->RaiseChanges(ChangeReload);
        form->RefreshPanels();
        // The boxes of injectors the controller does not drive are hidden, their bits cleared
        // one by one.
        requests_t writes;
        int cleared = w51;
        for (int n = c.shown + 1; n <= 8; ++n) {
            // Type 0x43 shows four boxes: bits 5 to 8 are cleared one at a time, four writes, each
            // holding every bit cleared so far; 0x83 and 0xF3 write nothing.
            cleared &= ~(1 << (n - 1));
            writes = writes + expected::param(pw::switches51, cleared);
        }
        expect_sent(writes, "load");
        for (int n = 1; n <= 8; ++n) {
            QCheckBox* box = adv().CheckBoxAdvancedCOIInj[std::size_t(n - 1)];
            EXPECT_EQ(box->isVisibleTo(adv().Page()), n <= c.shown) << n;
            EXPECT_EQ(box->isChecked(), n <= c.shown) << n;
        }
    }
}

TEST_F(AdvancedTab, GasTemperaturePointsHoldEachOtherInOrder) {
    connect_window(sim::type_duro, "duro");
    at& t = adv();
    // Fields are indexed by the point's number from 1 to 5; the expected writes use 0-based
    // indices, so gas_point(1, 45) is point 2.
    auto field = [&t](int k) { return t.NumEditAdvancedMapGasChP[std::size_t(k)]; };
    const struct {
        const char* what;
        int k;
        const char* typed;
        std::array<int, 5> after;
        requests_t writes;
    } cases[] = {
        {"raising pushes the next points up",
         2,
         "45",
         {10, 45, 46, 47, 50},
         expected::gas_point(1, 45) + expected::gas_point(2, 46) + expected::gas_point(3, 47)},
        {"lowering moves only the next limit",
         2,
         "15",
         {10, 15, 30, 40, 50},
         expected::gas_point(1, 15)},
        {"the last point stops at 100",
         5,
         "120",
         {10, 20, 30, 40, 100},
         expected::gas_point(4, 100)},
        {"the first point starts at 1", 1, "0", {1, 20, 30, 40, 50}, expected::gas_point(0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_points({10, 20, 30, 40, 50});
        type_into(field(c.k), c.typed);
        expect_sent(c.writes, c.what);
        EXPECT_EQ(points(), c.after);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(sim.gas_point(k - 1), c.after[std::size_t(k - 1)]);
        // Each field's minimum is one above the point before it, so after lowering point 2 to 15
        // the field of point 3 accepts values from 16.
        for (int k = 2; k <= 5; ++k) EXPECT_EQ(field(k)->ValueMin(), map_gas_point(k - 1) + 1);
    }

    // Points out of order in the image are put in order, and written, by the load.
    set_points({0, 0, 200, 3, 99});
    for (int k = 1; k <= 5; ++k) {
        EXPECT_GE(map_gas_point(k), map_gas::point_min(k));
        EXPECT_LE(map_gas_point(k), map_gas::point_max(k));
        if (k > 1) {
            EXPECT_GT(map_gas_point(k), map_gas_point(k - 1));
        }
        EXPECT_EQ(sim.gas_point(k - 1), map_gas_point(k));
        EXPECT_EQ(field(k)->Value(), map_gas_point(k));
    }
}

TEST(MapGasClick, SetsTheSegmentUnderTheMouse) {
    parameter_image() = ParameterImage{};
    const std::array<int, 5> p = {10, 20, 30, 40, 50};
    for (int k = 1; k <= 5; ++k) parameter_image().map_gas_points[k - 1] = std::uint8_t(p[k - 1]);
    const struct {
        long double x, y;
        int segment, percent;
    } cases[] = {
        {0, 27, 1, 25},     {9.9L, -3.7L, 1, -3}, {10, 5, 2, 5},  {49.9L, -30, 5, -25},
        {50, 12.9L, 6, 12}, {59.9L, 0, 6, 0},     {60, 10, 0, 0}, {-0.1L, 10, 0, 0},
        {30, 30.1L, 0, 0},  {30, -30.1L, 0, 0},
    };
    for (const auto& c : cases) {
        const map_gas::click_t got = map_gas::click_at(c.x, c.y);
        EXPECT_EQ(got.segment, c.segment) << double(c.x) << ", " << double(c.y);
        // For a click outside the plot the percent is not checked.
        if (c.segment != 0) {
            EXPECT_EQ(got.percent, c.percent) << double(c.x);
        }
    }
    // The curve: correction 1 at 0 degrees, the middles of the segments, correction 6 at the end.
    for (int i = 0; i < 6; ++i) parameter_image().map_gas_values[std::size_t(i)] = 100 + i;
    const auto curve = map_gas::curve();
    const int expected_x[] = {0, 5, 15, 25, 35, 45, 55, 60};
    for (std::size_t i = 0; i < curve.size(); ++i) {
        EXPECT_EQ(curve[i].x(), expected_x[i]) << i;
        // Values 100 to 105 make the points traceable: point 0 takes correction 1, points 1 to 6
        // take correction i, and the last point, at 60, takes correction 6 again.
        EXPECT_EQ(curve[i].y(), map_gas_value(i == 0 ? 1 : std::min<int>(int(i), 6))) << i;
    }
}

TEST_F(AdvancedTab, AClickIntoTheGasPlotWritesItsSegment) {
    connect_window(sim::type_duro, "duro");
    show_connected();
    prepare([] { set_map_gas_active(true); });
    at& t = adv();
    // SectionTitleMouseDown toggles, so it is called only when the section is folded.
    if (!t.Expanded(at::MapGas)) t.SectionTitleMouseDown(at::MapGas);
    QCoreApplication::processEvents();
    // Repainted so that the plot is drawn at its current size before its mapping turns a value
    // into a pixel.
    t.PaintBoxAdvancedMapGas->repaint();
    // The middle of segment 3 at correction +10, as the plot maps it.
    const QPoint at_point =
        t.MapGasPlot.to_screen((map_gas_point(2) + map_gas_point(3)) / 2.0L, 10);
    mouse(t.PaintBoxAdvancedMapGas, QEvent::MouseButtonPress, at_point);
    mouse(t.PaintBoxAdvancedMapGas, QEvent::MouseButtonRelease, at_point);
    // The pixel grid may round the correction by one either way.
    EXPECT_NEAR(map_gas_value(3), 10, 1);
    // Segment 3 is written at 0-based index 2; its field shows the new value.
    expect_sent(expected::gas_value(2, parameter_image().map_gas_values[2]), "click");
    EXPECT_EQ(t.NumEditAdvancedMapGasVal[3]->Value(), map_gas_value(3));
}

TEST_F(AdvancedTab, PictureOfAllFourSectionsOpenAndScrolled) {
    connect_window(sim::type_duro, "duro");
    show_connected();
    prepare([] {
        set_coi_active(true);
        set_coi_value(0.4);
        set_coi_injector(1, true);
        set_coi_injector(3, true);
        set_isp_active(true);
        set_isp_time(0.8);
        set_map_gas_active(true);
        for (int k = 1; k <= 5; ++k) set_map_gas_point(k, 10 * k);
        for (int k = 1; k <= 6; ++k) set_map_gas_value(k, 12 - 4 * k);
    });
    at& t = adv();
    for (int s = 0; s < at::section_count; ++s)
        if (!t.Expanded(static_cast<at::section_t>(s)))
            t.SectionTitleMouseDown(static_cast<at::section_t>(s));
    for (int i = 0; i < 120; ++i) {
        // 120 live records, with word 31 cycling through 25 values from 3.0 ms to 9.0 ms in steps
        // of 0.25 ms, so the sections have data to show.
        live_data().words[31] = std::uint32_t(ms_to_ticks(3.0 + 0.25 * (i % 25)));
        form->PanelsState.LiveFlags = LiveDataRead;
        form->UpdatePanelsLive();
    }
    // The top, the middle and the end of the scroll box.
    QScrollBar* bar = t.ScrollBarAdvanced;
    for (const auto& [where, value] : {std::pair{"top", 0}, std::pair{"middle", bar->maximum() / 2},
                                       std::pair{"end", bar->maximum()}}) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        // An open section's title bar lies over the top edge of its group.
        test_support::report_layout_faults(test_support::window_layout_faults(
            form->TabAdvanced, where,
            [](const test_support::layout_item_t& lower, const test_support::layout_item_t& upper) {
                // mid(8) drops "GroupBox", so GroupBoxAdvancedX is allowed under
                // PanelAdvancedXTitle; any other overlap goes to the usual rule.
                if (lower.name.startsWith("GroupBoxAdvanced") &&
                    upper.name == "Panel" + lower.name.mid(8) + "Title")
                    return test_support::overlap_t::allowed;
                return test_support::designed_overlap(lower, upper);
            }));
    }
    for (const auto& s : t.Sections) EXPECT_TRUE(s.body->isVisibleTo(t.Page()));
}

class AdvancedSettings : public ParametersTest {
  protected:
    void write_settings(const QByteArray& text) {
        QFile file(settings_path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // The trash form is made once the file exists; its settings are the ones that SaveSettings
        // writes with below.
        trash = std::make_unique<TTrashForm>(folder.program());
    }
};

TEST_F(AdvancedSettings, SectionsComeBackFoldedOrOpenAsTheyWereLeft) {
    // As the expectations show, "<<" stands for open and ">>" for folded.
    write_settings("[Duro.Advanced]\nShowCOI=<<\nShowISP=>>\n");
    add_module(module_id::Advanced, make_advanced_tab);
    make_window();
    form->FormShow();
    form->FormActivate();
    form->TimerVisualization->stop();
    at& t = dynamic_cast<at&>(form->Module(module_id::Advanced));
    // Without an entry a section starts folded.
    const bool expanded[] = {true, false, false, false};
    for (int s = 0; s < at::section_count; ++s) {
        const auto section = static_cast<at::section_t>(s);
        EXPECT_EQ(t.Expanded(section), expanded[s]) << s;
        EXPECT_EQ(t.Sections[std::size_t(s)].body->isVisibleTo(t.Page()), expanded[s]) << s;
    }
    // Each call toggles its section: COI folds and MF opens.
    t.SectionTitleMouseDown(at::COI);
    t.SectionTitleMouseDown(at::MF);
    // The file is removed, so what is read back holds only what SaveSettings wrote.
    QFile::remove(settings_path());
    ASSERT_TRUE(SaveSettings(*form, trash->GetSettings()));
    ini_file ini(settings_path());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.read_string("Duro.Advanced", "ShowCOI", ""), ">>");
    EXPECT_EQ(ini.read_string("Duro.Advanced", "ShowISP", ""), ">>");
    EXPECT_EQ(ini.read_string("Duro.Advanced", "ShowMF", ""), "<<");
    // MapGas had no entry and stayed folded, so it is saved as folded too.
    EXPECT_EQ(ini.read_string("Duro.Advanced", "ShowMapGas", ""), ">>");
}

TEST_F(AdvancedSettings, FoldedSectionsPullTheFollowingOnesUpAndScrollingMovesThemAll) {
    add_module(module_id::Advanced, make_advanced_tab);
    make_window();
    show_at(800, 600);
    form->ShowTab("TabAdvanced");
    at& t = dynamic_cast<at&>(form->Module(module_id::Advanced));
    for (int s = 0; s < at::section_count; ++s)
        if (!t.Expanded(static_cast<at::section_t>(s)))
            t.SectionTitleMouseDown(static_cast<at::section_t>(s));
    auto tops = [&t] {
        std::array<int, 4> out{};
        for (std::size_t s = 0; s < 4; ++s) out[s] = t.Sections[s].panel->y();
        return out;
    };
    // Every section is open: the panels stand 100, 290 and 320 pixels apart.
    EXPECT_EQ(tops(), (std::array<int, 4>{0, 100, 390, 710}));
    ASSERT_TRUE(t.ScrollBarAdvanced->isVisible());
    t.ScrollBarAdvanced->setValue(120);
    // Scrolling by 120 moves every panel up by 120.
    EXPECT_EQ(tops(), (std::array<int, 4>{-120, -20, 270, 590}));
    t.SectionTitleMouseDown(at::ISP);
    EXPECT_EQ(t.Sections[1].panel->height(), 37);
    // Folded, ISP is only its 37-pixel title, and the next section moves up to sit right below it.
    EXPECT_EQ(tops()[2] - tops()[1], 37);
}

}  // namespace
