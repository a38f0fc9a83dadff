// The Map 3D tab, the axis breakpoint editor and the mapping settings window on the real serial
// code against the controller simulator: every edit puts exactly its writes on the line, and a
// line that goes away in the middle of a run of writes stops it.
#include <QComboBox>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

#include "controller_sim/controller_sim.h"
#include "link/controller_link.h"
#include "link/expected_requests.h"
#include "link/frames.h"
#include "link/image_transfer.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "link/pause.h"
#include "map_sim_fixture.h"
#include "maps/char_point_edit_form.h"
#include "maps/map2d_edit.h"
#include "maps/map2d_tab.h"
#include "maps/map3d_tab.h"
#include "maps/mapping_settings_form.h"
#include "maps/measure_table.h"
#include "platform/ab_slider.h"
#include "platform/format_float.h"
#include "platform/gui_keys.h"
#include "platform/message_box.h"
#include "platform/modify_value_form.h"
#include "platform/num_edit.h"
#include "platform/num_text.h"
#include "platform/string_grid.h"
#include "shell/startup.h"
#include "shell_panels/panels_fixture.h"
#include "support/layout_faults.h"
#include "support/sim_port.h"
#include "support/when_shown.h"

namespace {

using expected::operator+;
using expected::requests_t;

// Cells (column, row; 1-based) written as they are stored now, in this order.
requests_t cells(std::initializer_list<std::pair<int, int>> list) {
    const ParameterImage& image = parameter_image();
    requests_t r;
    for (auto [c, row] : list) {
        const int even = (row - 1) - (row - 1) % 2;
        r = r + expected::map3d(c - 1, row - 1, image.map3d_cell(row - 1, c - 1),
                                image.map3d_cell(even, c - 1), image.map3d_cell(even + 1, c - 1));
    }
    return r;
}

class SimulatedMap3D : public SimulatedMapWindow {
  protected:
    map3d_tab_t& tab() { return tab3d(); }
    TCharPointEditForm* axes() {
        return qobject_cast<TCharPointEditForm*>(form->Dialog(dialog_id::CharPointEditForm));
    }

    void select(int left, int top, int right, int bottom) {
        tab().StringGridMap3D->setSelection({left, top, right, bottom});
    }
    // Every cell at v, through the controller, and the grid showing it.
    void fill(int v) {
        for (int c = 1; c <= 7; ++c)
            for (int r = 1; r <= 12; ++r) set_map3d_value(c, r, v);
        tab().Requests |= Map3DRequestValues;
        tab().Refresh();
        sent();
    }
    // The grid shows the image, and the controller holds it.
    void expect_grid_and_sim_hold_image() {
        for (int c = 1; c <= 7; ++c)
            for (int r = 1; r <= 12; ++r) {
                EXPECT_EQ(tab().StringGridMap3D->Cells(c, r).toInt(), map3d_value(c, r))
                    << c << "," << r;
                EXPECT_EQ(sim.map3d(r - 1, c - 1), parameter_image().map3d_cell(r - 1, c - 1))
                    << c << "," << r;
            }
    }
};

TEST_F(SimulatedMap3D, EnterOnASelectionWritesTheTypedValueCellByCell) {
    connect_window();
    fill(0);
    select(2, 4, 3, 5);
    auto* dialog = qobject_cast<TModifyValueForm*>(form->Dialog(dialog_id::ModifyValueForm));
    when_shown(dialog, [dialog] {
        dialog->NumEditValue->setValue(7);
        dialog->done(mrOk);
    });
    QChar enter(13);
    tab().StringGridMap3DKeyPress(enter);
    EXPECT_EQ(enter, QChar());
    EXPECT_EQ(dialog->windowTitle(), form->LocalizedTexts.MapValueDialogCaption);
    // Column by column, top to bottom; each cell stores its row pair's word.
    EXPECT_EQ(requests_text(sent()), requests_text(cells({{2, 4}, {2, 5}, {3, 4}, {3, 5}})));
    EXPECT_EQ(tab().StringGridMap3D->Cells(2, 4), "+7");
    EXPECT_EQ(tab().StringGridMap3D->Cells(1, 1), "+0");
    expect_grid_and_sim_hold_image();

    // Any other key does nothing.
    QChar letter('a');
    tab().StringGridMap3DKeyPress(letter);
    EXPECT_EQ(letter, QChar());
    EXPECT_TRUE(sent().empty());
}

TEST_F(SimulatedMap3D, PlusFiveOverTheWholeGridWritesAll84CellsWithProgressAndLiveWindow) {
    connect_window();
    fill(map_correction_max() - 3);
    set_map3d_value(7, 12, 0);
    sent();
    select(1, 1, 7, 12);
    // The window's event loop keeps turning through the run (a zero timer counts its turns),
    // while the main loop's ticks leave the line to it (nothing but the writes goes out).
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start();
    int ticks = 0;
    QObject::connect(form->TimerVisualization, &QTimer::timeout, [&ticks] { ++ticks; });
    form->TimerVisualization->start(0);
    tab().ButtonMap3DAdd5->click();
    form->TimerVisualization->stop();
    turn.stop();

    EXPECT_EQ(form->ProgressBarDownPanel->maximum(), 84);
    EXPECT_EQ(form->ProgressBarDownPanel->value(), 84);
    EXPECT_GE(turns, 40);
    EXPECT_GT(ticks, 0);
    // Clamped at the limit; the cell at 0 goes to 5.
    EXPECT_EQ(map3d_value(1, 1), map_correction_max());
    EXPECT_EQ(map3d_value(7, 12), 5);
    EXPECT_EQ(sent().size(), 84u * 3);
    expect_grid_and_sim_hold_image();
}

TEST_F(SimulatedMap3D, ALineGoneDuringARunStopsItReportsOnceAndShowsWhatTheControllerHolds) {
    connect_window();
    fill(0);
    // The device goes away at the write of cell (1, 3), the third of the run, before the
    // controller acts on it. The run must see it at that cell's next request: the listener holds
    // the run at the pause after the cell's first request until the device is gone.
    sim.inject({sim::fault_kind_t::hang_up, 1, 0, 'F', 2});
    bool held = false;
    set_pause_listener([this, &held](unsigned, bool) {
        const request_frame_t& last = request_buffer();
        if (held || last[0] != 'F' || last[1] != 2 || last[2] != 0) return;
        held = true;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!sim.hung_up() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    select(1, 1, 7, 12);
    const unsigned failures = send_failures();
    tab().ButtonMap3DAdd5->click();
    ASSERT_TRUE(held);
    ASSERT_TRUE(sim.hung_up());

    // The cell's two store requests failed; nothing more was tried.
    EXPECT_EQ(send_failures(), failures + 2);
    EXPECT_EQ(form->ProgressBarDownPanel->value(), 3);
    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 12; ++r) {
            const int want = c == 1 && r < 3 ? 5 : 0;
            EXPECT_EQ(map3d_value(c, r), want) << c << "," << r;
            EXPECT_EQ(tab().StringGridMap3D->Cells(c, r).toInt(), want) << c << "," << r;
        }
    // The cells the controller stored are the ones shown.
    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 12; ++r)
            EXPECT_EQ(sim.map3d(r - 1, c - 1), parameter_image().map3d_cell(r - 1, c - 1));

    // Further edits write nothing until the link is back; the main loop reports the loss once.
    const unsigned after = send_failures();
    tab().ButtonMap3DSub1->click();
    EXPECT_EQ(send_failures(), after);
    EXPECT_EQ(map3d_value(1, 1), 5);
    EXPECT_EQ(tab().StringGridMap3D->Cells(1, 1), "+5");
    message_box_script_t boxes;
    boxes.answer(IDNO);
    form->TimerVisualizationTimer();
    form->TimerVisualizationTimer();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, LinkLostQuestion);
}

TEST_F(SimulatedMap3D, GradientAndSmoothingWriteTheirCellsAndCountTheirProgress) {
    connect_window();
    fill(0);
    select(4, 6, 4, 6);
    auto* dialog = qobject_cast<TModifyValueForm*>(form->Dialog(dialog_id::ModifyValueForm));
    when_shown(dialog, [dialog] {
        dialog->NumEditValue->setValue(7);
        dialog->done(mrOk);
    });
    tab().ButtonGradientClick();
    EXPECT_EQ(dialog->windowTitle(), form->LocalizedTexts.GradientDialogCaption);
    EXPECT_EQ(map3d_value(4, 6), 7);
    EXPECT_EQ(map3d_value(3, 5), 3);
    EXPECT_EQ(map3d_value(2, 8), 1);
    EXPECT_EQ(map3d_value(1, 6), 0);
    EXPECT_EQ(form->ProgressBarDownPanel->maximum(), 25);
    EXPECT_EQ(form->ProgressBarDownPanel->value(), 25);
    EXPECT_EQ(sent().size(), 25u * 3);
    expect_grid_and_sim_hold_image();

    fill(0);
    set_map3d_value(4, 6, 20);
    sent();
    tab().ButtonMap3DSmooth->click();
    EXPECT_EQ(map3d_value(4, 6), 4);
    EXPECT_EQ(map3d_value(3, 5), 1);
    EXPECT_EQ(map3d_value(2, 4), 0);
    EXPECT_EQ(form->ProgressBarDownPanel->value(), 84);
    // Only the cells that changed go on the line, column by column.
    requests_t sets;
    for (const auto& q : sent())
        if (q[0] == 'F') sets.push_back(q);
    requests_t want;
    for (auto [c, r] :
         {std::pair{3, 5}, {3, 6}, {3, 7}, {4, 5}, {4, 6}, {4, 7}, {5, 5}, {5, 6}, {5, 7}})
        want.push_back(cells({{c, r}}).front());
    EXPECT_EQ(requests_text(sets), requests_text(want));
    expect_grid_and_sim_hold_image();
}

TEST_F(SimulatedMap3D, HeadersFollowTheAxesAndTheLiveCellIsFramed) {
    connect_window();
    EXPECT_EQ(tab().StringGridMap3D->Cells(0, 0), "0");
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(tab().StringGridMap3D->Cells(c, 0), QString::number(rpm_point(c)));
    EXPECT_EQ(tab().StringGridMap3D->Cells(7, 0), "+" + tab().StringGridMap3D->Cells(6, 0));
    EXPECT_EQ(tab().StringGridMap3D->Cells(0, 12), "+" + tab().StringGridMap3D->Cells(0, 11));
    EXPECT_EQ(tab().CurrentColumn(), 1);
    EXPECT_EQ(tab().CurrentRow(), 1);

    // The live record of the simulated engine picks the cell.
    ASSERT_TRUE(read_live_data());
    live_tick();
    EXPECT_EQ(tab().CurrentColumn(), std::clamp(rpm_cell(), 1, 7));
    EXPECT_EQ(tab().CurrentRow(), std::clamp(inj_time_cell(), 1, 12));

    // The Parameters tab's request to rewrite the cells (after a turbo change) is served.
    parameter_image().map3d_cell(0, 0) = 100 + 9;
    tab().Requests |= Map3DRequestValues;
    form->RefreshPanels();
    EXPECT_EQ(tab().StringGridMap3D->Cells(1, 1), "+9");

    // The page with a live cell and a selection.
    select(2, 3, 4, 5);
    expect_page_fits(tab().Page());
}

TEST_F(SimulatedMap3D, BothKindListsShareOneHandlerAndTheSimpleKindShowsTheSingleValue) {
    connect_window();
    set_mixt_enrichment_corr_kind(1);
    form->RaiseChanges(ChangeReload);
    form->RefreshPanels();
    sent();
    ASSERT_EQ(tab().Kind(), corr_map3d);
    // With every cell at the single value nothing is asked.
    fill(single_enrichment());
    message_box_script_t boxes;
    QComboBox* box = tab().ComboBoxMap3DMixtEnrichmentCorrKind;
    box->setCurrentIndex(corr_single);
    emit box->activated(corr_single);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(tab().Kind(), corr_single);
    EXPECT_EQ(tab2d().Kind(), corr_single);
    EXPECT_EQ(tab2d().ComboBoxMap2DMixtEnrichmentCorrKind->currentIndex(), corr_single);
    EXPECT_EQ(mixt_enrichment_corr_kind(), 0);
    EXPECT_TRUE(tab().PanelMap3DRealMap->isHidden());
    EXPECT_FALSE(tab().GroupBoxMapSingleEnrichment->isHidden());
    EXPECT_EQ(form->GetShownTabName(), "TabMap3D");
    sent();

    // The single value typed into its field is written.
    tab().NumEditMapSingleEnrichment->setText("12");
    tab().NumEditMapSingleEnrichment->OnExitEvent();
    EXPECT_EQ(single_enrichment(), 12);
    EXPECT_FALSE(sent().empty());

    // From the Map 2D tab to the 3D map: the cells differ from the single value, Yes copies
    // it into all 84 with the progress counting them, and the 3D grid shows them.
    boxes.answer(IDYES);
    QComboBox* box2d = tab2d().ComboBoxMap2DMixtEnrichmentCorrKind;
    box2d->setCurrentIndex(corr_map3d);
    emit box2d->activated(corr_map3d);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(tab().Kind(), corr_map3d);
    EXPECT_EQ(box->currentIndex(), corr_map3d);
    EXPECT_EQ(form->ProgressBarDownPanel->value(), 84);
    EXPECT_EQ(tab().StringGridMap3D->Cells(7, 12), "+12");
    EXPECT_FALSE(tab().PanelMap3DRealMap->isHidden());
    sent();
    expect_grid_and_sim_hold_image();

    // The idle sliders show the stored value on both tabs.
    tab().AbHSliderMap3DIdleInjTimeCorr->setValue(1.5);
    tab().AbHSliderIdleInjTimeCorrValueChanged(tab().AbHSliderMap3DIdleInjTimeCorr);
    EXPECT_NEAR(tab2d().AbHSliderMap2DIdleInjTimeCorr->Value(), idle_inj_time_corr(), 1e-6);
}

// ---- the axis breakpoint editor ----

TEST_F(SimulatedMap3D, AxisPresetsFillTheFieldsAndCancelWritesNothingAndReloads) {
    connect_window();
    TCharPointEditForm* d = axes();
    const int rpm2 = rpm_point(2);
    d->ButtonHiRPMClick();
    EXPECT_EQ(d->NumEditRPM[5]->ValueAsInt(), 9000);
    // A smaller set after a larger one is not held up by the larger one's floors.
    d->ButtonLowRPMClick();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d->NumEditRPM[std::size_t(i)]->ValueAsInt(),
                  int(CharPointPresets[2].rpm[std::size_t(i)]));
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(double(d->NumEditT[std::size_t(i)]->Value()),
                    CharPointPresets[2].time[std::size_t(i)], 1e-9);
    EXPECT_EQ(d->NumEditRPM7->text(), "+5000");
    EXPECT_TRUE(sent().empty());

    when_shown(d, [d] { d->ButtonCancel->click(); });
    tab().ButtonCharPointEditClick();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(d->NumEditRPM[1]->ValueAsInt(), rpm2);
    EXPECT_EQ(d->SelectedSlot(), char_point_current_slot);
}

TEST_F(SimulatedMap3D, AxisSaveWritesAllPointsInOrderAndBothTabsShowThem) {
    connect_window();
    TCharPointEditForm* d = axes();
    std::array<double, 12> before{};
    for (int i = 1; i <= 11; ++i) before[std::size_t(i)] = inj_time_point(i);
    // Opened from the Map 2D tab the speed row is off; the presets still fill it.
    when_shown(d, [d] {
        d->ButtonLongInjClick();
        d->ButtonSave->click();
    });
    tab2d().ButtonCharPointEdit2DClick();
    EXPECT_FALSE(d->NumEditRPM[0]->isEnabled());
    const auto word = [](int i) { return parameter_image().axis_points[std::size_t(i)] & 0xFFFF; };
    // Every speed point, then the time points that moved by 0.2 ms or more, in order.
    requests_t want;
    for (int i = 0; i < 6; ++i) want = want + expected::axis(i, word(i));
    int moved = 0;
    for (int i = 1; i <= 11; ++i) {
        const double preset = CharPointPresets[1].time[std::size_t(i - 1)];
        if (std::fabs(preset - before[std::size_t(i)]) < 0.2) continue;
        want = want + expected::axis(5 + i, word(5 + i));
        ++moved;
    }
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 11);
    EXPECT_EQ(requests_text(sent()), requests_text(want));
    for (int i = 0; i < 17; ++i) EXPECT_EQ(sim.axis(i), word(i)) << i;
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(rpm_point(i), int(CharPointPresets[1].rpm[std::size_t(i - 1)]));
    // Both tabs show the new axes.
    EXPECT_EQ(tab().StringGridMap3D->Cells(6, 0), "6000");
    EXPECT_EQ(tab().StringGridMap3D->Cells(0, 11),
              format_float(QStringLiteral("0.0"), inj_time_point(11)));
    EXPECT_NEAR(inj_time_point(11), 30.0, 0.01);

    when_shown(d, [d] { d->ButtonCancel->click(); });
    tab().ButtonCharPointEditClick();
    EXPECT_TRUE(d->NumEditRPM[0]->isEnabled());
}

TEST_F(SimulatedMap3D, AxisFieldsHoldOnlyWhatTheWordsCarryAndStayStrictlyAscending) {
    connect_window();
    TCharPointEditForm* d = axes();
    d->ButtonStdClick();
    const axis_limits_t l = axis_encoding_limits();
    struct case_t {
        TNumEdit* edit;
        const char* typed;
        double want;
    };
    const case_t cases[] = {
        {d->NumEditRPM[5], "70000", double(l.rpm_max)},  // would wrap to 4464
        {d->NumEditRPM[0], "0", double(l.rpm_min)},      // below the slowest speed
        {d->NumEditT[10], "400", l.time_max},            // beyond 16 bits of ticks
        {d->NumEditT[0], "0", l.time_min},               // no point at or below point 0
        {d->NumEditRPM[1], "3000", 3000},                // raises RPM3 (3000) above it
    };
    for (const case_t& c : cases) {
        c.edit->setText(c.typed);
        c.edit->OnExitEvent();
        EXPECT_NEAR(double(c.edit->Value()), c.want, 1e-6) << c.edit->objectName().toStdString();
    }
    EXPECT_EQ(d->NumEditRPM[2]->ValueAsInt(), 3050);
    EXPECT_EQ(d->NumEditRPM7->text(), "+" + d->NumEditRPM[5]->text());
    // Every field stays one step above the one before it.
    for (int i = 1; i < 6; ++i)
        EXPECT_GE(d->NumEditRPM[std::size_t(i)]->ValueAsInt(),
                  d->NumEditRPM[std::size_t(i - 1)]->ValueAsInt() + rpm_point_step);
    for (int i = 1; i < 11; ++i)
        EXPECT_GT(d->NumEditT[std::size_t(i)]->Value(), d->NumEditT[std::size_t(i - 1)]->Value());
    d->ButtonCancelClick();
}

// Every field is narrow enough for the dialog to fit the smallest screen, yet shows the largest
// point it may hold whole, at either injection prescaler.
TEST_F(SimulatedMap3D, AxisFieldsShowTheirLargestPointsWhole) {
    connect_window();
    TCharPointEditForm* d = axes();
    std::int32_t& word22 = parameter_image().param_words[22];
    for (bool prescaler8 : {false, true}) {
        word22 = prescaler8 ? (word22 | 0x1000) : (word22 & ~0x1000);
        d->ButtonCancelClick();  // takes the image's limits
        for (TNumEdit* e : d->NumEditRPM) {
            e->setText("70000");
            e->OnExitEvent();
        }
        for (TNumEdit* e : d->NumEditT) {
            e->setText("400");
            e->OnExitEvent();
        }
        EXPECT_NEAR(double(d->NumEditT.back()->Value()), axis_encoding_limits().time_max, 1e-6);
        d->show();
        QCoreApplication::processEvents();
        test_support::report_layout_faults(test_support::window_layout_faults(
            d, QStringLiteral("prescaler %1").arg(prescaler8 ? 8 : 64)));
        d->hide();
    }
    d->ButtonCancelClick();
}

// Enter in a point's field takes the typed value as leaving the field does: it stays, the next
// points make room above it, the dialog stays open, and Save writes exactly what was typed.
class AxisEntry : public SimulatedMap3D, public ::testing::WithParamInterface<const char*> {};

TEST_P(AxisEntry, EnterKeepsTheTypedPointsAndSaveWritesExactlyThem) {
    ASSERT_NO_FATAL_FAILURE(connect_window(GetParam()));
    TCharPointEditForm* d = axes();
    std::array<double, 12> before{};
    for (int i = 1; i <= 11; ++i) before[std::size_t(i)] = inj_time_point(i);
    struct typed_t {
        TNumEdit* edit;
        QString keys;
        QString shown = {};
        bool open = false;
    };
    std::array<typed_t, 2> typed{{{d->NumEditRPM[1], "3500"}, {d->NumEditT[3], "5.5"}}};
    std::array<QString, 2> next{};
    when_shown(d, [&] {
        for (std::size_t k = 0; k < typed.size(); ++k) {
            typed[k].edit->setFocus();
            typed[k].edit->selectAll();
            type_keys(typed[k].edit, typed[k].keys + "\r");
            typed[k].shown = typed[k].edit->text();
            typed[k].open = d->isVisible();
        }
        next = {d->NumEditRPM[2]->text(), d->NumEditT[4]->text()};
        d->ButtonSave->click();
    });
    tab().ButtonCharPointEditClick();
    EXPECT_EQ(typed[0].shown.toStdString(), "3500");
    EXPECT_EQ(typed[1].shown.toStdString(),
              format_float(QStringLiteral("#0.0"), 5.5).toStdString());
    EXPECT_TRUE(typed[0].open && typed[1].open);
    // The points above make room: at least one step over the typed ones.
    EXPECT_GE(next[0].toInt(), 3500 + rpm_point_step);
    EXPECT_GE(num_text_value(next[1]), 5.5 + time_point_step - 1e-9);

    const auto word = [](int i) { return parameter_image().axis_points[std::size_t(i)] & 0xFFFF; };
    requests_t want;
    for (int i = 0; i < 6; ++i) want = want + expected::axis(i, word(i));
    for (int i = 1; i <= 11; ++i)
        if (std::fabs(inj_time_point(i) - before[std::size_t(i)]) >= 0.2)
            want = want + expected::axis(5 + i, word(5 + i));
    EXPECT_EQ(requests_text(sent()), requests_text(want));
    for (int i = 0; i < 17; ++i) EXPECT_EQ(sim.axis(i), word(i)) << i;
    EXPECT_EQ(rpm_point(2), 3500);
    EXPECT_NEAR(inj_time_point(4), 5.5, 0.01);
    EXPECT_EQ(rpm_point(3), next[0].toInt());
    EXPECT_NEAR(inj_time_point(5), num_text_value(next[1]), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Families, AxisEntry, ::testing::Values("duro", "pikar"));

// ---- the mapping settings window ----

TEST_F(SimulatedMap3D, MappingSettingsApplyAtOnceAndShowWhatIsInForceAgain) {
    connect_window();
    auto* w = qobject_cast<TChangeMappingSettingsForm*>(
        form->Dialog(dialog_id::ChangeMappingSettingsForm));
    ASSERT_NE(w, nullptr);
    // The Map 2D tab's button that would open it stays hidden.
    EXPECT_TRUE(tab2d().ButtonMap2DMappingSettings->isHidden());
    mapping_data_t& m = tab2d().Mapping();

    tab2d().ButtonMap2DMappingSettingsClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->ScrollBarMappingDPressure->value(), 10);
    EXPECT_EQ(w->ScrollBarMappingDTime->value(), 5);

    w->ScrollBarMappingMeasureBufferSize->setValue(3);
    w->ScrollBarMappingDTime->setValue(10);
    w->ScrollBarMappingDPressure->setValue(7);
    w->ScrollBarMappingAverangeBufferSize->setValue(4);
    w->ScrollBarMappingCurveDegree->setValue(2);
    for (const measure_table_t* t : {&m.petrol, &m.gas}) {
        EXPECT_EQ(t->window.length, 3u);
        EXPECT_NEAR(double(t->step()), 1.0, 1e-12);
        EXPECT_EQ(t->averages_per_bin(), 4u);
    }
    EXPECT_NEAR(double(MappingSettings.pressure_interval), 0.07, 1e-12);
    EXPECT_EQ(MappingSettings.curve_degree, 2);
    EXPECT_EQ(w->EditMappingDTime->text(), format_float(QStringLiteral("#0.0"), 1.0L));

    // Shown again, it reads the values in force back without losing any of them.
    w->ButtonClose->click();
    EXPECT_FALSE(w->isVisible());
    w->ScrollBarMappingDPressure->setValue(20);
    MappingSettings.pressure_interval = 0.1L;  // 9.99... hundredths in binary
    m.gas.set_step(0.3L);
    m.petrol.set_step(0.3L);
    w->show();
    EXPECT_EQ(w->ScrollBarMappingDPressure->value(), 10);
    EXPECT_EQ(w->ScrollBarMappingDTime->value(), 3);
    EXPECT_EQ(w->ScrollBarMappingMeasureBufferSize->value(), 3);
    EXPECT_NEAR(double(MappingSettings.pressure_interval), 0.1, 1e-12);
    EXPECT_NEAR(double(m.gas.step()), 0.3, 1e-12);
    test_support::report_layout_faults(test_support::window_layout_faults(w, "mapping settings"));
    w->hide();
    MappingSettings.set_defaults();

    // The axis editor as the installer sees it.
    axes()->ButtonStdClick();
    axes()->show();
    QCoreApplication::processEvents();
    test_support::report_layout_faults(test_support::window_layout_faults(axes(), "axis points"));
    axes()->hide();
}

}  // namespace
