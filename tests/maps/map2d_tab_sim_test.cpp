// The Map 2D tab on the real serial code against the controller simulator: every edit of the
// 2D entries and every kind change puts exactly its writes on the line.
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStringList>

#include "controller_sim/controller_sim.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "link/controller_link.h"
#include "link/expected_requests.h"
#include "link/image_transfer.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "link/pause.h"
#include "link/units.h"
#include "map_sim_fixture.h"
#include "maps/map2d_edit.h"
#include "maps/map2d_tab.h"
#include "platform/message_box.h"
#include "platform/modify_value_form.h"
#include "platform/num_edit.h"
#include "platform/string_grid.h"
#include "shell/startup.h"
#include "shell_panels/panels_fixture.h"
#include "support/layout_faults.h"
#include "support/sim_obd.h"
#include "support/sim_port.h"
#include "support/sim_requests.h"
#include "support/when_shown.h"

namespace {

using expected::operator+;
using expected::requests_t;

// Entries e (1-based) written as they are stored now.
requests_t entries(std::initializer_list<int> es) {
    requests_t r;
    for (int e : es) r = r + expected::map2d(e - 1, parameter_image().map2d[std::size_t(e - 1)]);
    return r;
}

class SimulatedMap2D : public SimulatedMapWindow {
  protected:
    map2d_tab_t& tab() { return tab2d(); }

    void select(int first, int last) { tab().StringGridMap2D->setSelection({first, 0, last, 0}); }
    void set_entries(std::initializer_list<int> values) {
        int e = 1;
        for (int v : values) set_map2d_value(e++, v);
        tab().Requests |= Map2DRequestValues;
        tab().Refresh();
        sent();
    }
    void expect_sim_holds_image() {
        for (int e = 0; e < 12; ++e)
            EXPECT_EQ(sim.map2d(e), parameter_image().map2d[std::size_t(e)]) << "entry " << e + 1;
    }
};

TEST_F(SimulatedMap2D, EnterOnASelectionWritesTheTypedValueIntoItsEntries) {
    connect_window();
    set_entries({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    select(3, 5);
    auto* dialog = qobject_cast<TModifyValueForm*>(form->Dialog(dialog_id::ModifyValueForm));
    when_shown(dialog, [dialog] {
        dialog->NumEditValue->setValue(7);
        dialog->done(mrOk);
    });
    QChar enter(13);
    tab().StringGridMap2DKeyPress(enter);
    EXPECT_EQ(enter, QChar());
    EXPECT_EQ(requests_text(sent()), requests_text(entries({4, 5, 6})));
    for (int e = 1; e <= 12; ++e) EXPECT_EQ(map2d_value(e), e >= 4 && e <= 6 ? 7 : 0) << e;
    EXPECT_EQ(tab().StringGridMap2D->Cells(4, 0), "+7");
    EXPECT_EQ(tab().StringGridMap2D->Cells(0, 0), "+0");
    expect_sim_holds_image();
}

TEST_F(SimulatedMap2D, PercentButtonsClampAtTheLimitsAndSendOnlyWhatChanged) {
    connect_window();
    const int top = map_correction_max();
    set_entries({top, top - 2, 10, 0, 0, 0, 0, 0, 0, 0, 0, map_correction_min()});
    select(0, 2);
    tab().ButtonAdd5Map2D->click();
    EXPECT_EQ(map2d_value(1), top);
    EXPECT_EQ(map2d_value(2), top);
    EXPECT_EQ(map2d_value(3), 15);
    EXPECT_EQ(requests_text(sent()), requests_text(entries({2, 3})));

    select(11, 11);
    tab().ButtonSub1Map2D->click();
    EXPECT_EQ(map2d_value(12), map_correction_min());
    EXPECT_TRUE(sent().empty());
    expect_sim_holds_image();
}

TEST_F(SimulatedMap2D, SmoothingWritesTheTruncatedMeansOfTheChangedEntries) {
    connect_window();
    set_entries({0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0});
    tab().ButtonMap2DSmooth->click();
    const int want[12] = {0, 0, 0, 1, 1, 3, 1, 1, 0, 0, 0, 0};
    for (int e = 1; e <= 12; ++e) EXPECT_EQ(map2d_value(e), want[e - 1]) << e;
    EXPECT_EQ(requests_text(sent()), requests_text(entries({4, 5, 6, 7, 8})));
}

TEST_F(SimulatedMap2D, ChoosingTheHandMapFromTheSingleValueOffersToCarryIt) {
    connect_window();
    set_mixt_enrichment_corr_kind(0);
    set_single_enrichment(4);
    set_entries({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    form->RaiseChanges(ChangeReload);
    form->RefreshPanels();
    ASSERT_EQ(tab().Kind(), corr_single);

    message_box_script_t boxes;
    boxes.answer(IDYES);
    QComboBox* box = tab().ComboBoxMap2DMixtEnrichmentCorrKind;
    box->setCurrentIndex(corr_map2d);
    emit box->activated(corr_map2d);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, form->LocalizedTexts.CorrKindChangeQuestions[2]);
    EXPECT_EQ(boxes.calls()[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    for (int e = 1; e <= 12; ++e) EXPECT_EQ(map2d_value(e), 4) << e;
    EXPECT_EQ(mixt_enrichment_corr_kind(), 2);
    EXPECT_EQ(tab().Kind(), corr_map2d);
    EXPECT_TRUE(tab().StringGridMap2D->isEnabled());
    sent();
    expect_sim_holds_image();
    EXPECT_EQ(sim.param(param_word::flags47),
              parameter_image().param_words[param_word::flags47] & 0xFFFF);

    // Back to one value with the map equal to it asks nothing.
    sent();
    box->setCurrentIndex(corr_single);
    emit box->activated(corr_single);
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(mixt_enrichment_corr_kind(), 0);
}

TEST_F(SimulatedMap2D, TheMappingKindStoresTheMapCodeAndOffersTheAutoadaptationFirst) {
    connect_window();
    ASSERT_TRUE(obd_interface_present());
    message_box_script_t boxes;
    boxes.answer(IDNO);
    QComboBox* box = tab().ComboBoxMap2DMixtEnrichmentCorrKind;
    box->setCurrentIndex(corr_mapping);
    emit box->activated(corr_mapping);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, form->LocalizedTexts.MappingStartQuestion.Text);
    EXPECT_EQ(tab().Kind(), corr_mapping);
    EXPECT_EQ(mixt_enrichment_corr_kind(), 2);
    EXPECT_EQ(tab().MappingState(), mapping_state::running);
    EXPECT_TRUE(form->PanelsState.MappingRunning);
    EXPECT_TRUE(tab().GroupBoxMap2DMapping->isVisibleTo(tab().Page()));
    EXPECT_FALSE(tab().StringGridMap2D->isEnabled());

    // A new image read turns the driving kind back into the hand map and stops the mapping.
    form->RaiseChanges(ChangeImageRead);
    form->RefreshPanels();
    EXPECT_EQ(tab().Kind(), corr_map2d);
    EXPECT_EQ(tab().MappingState(), mapping_state::idle);
    EXPECT_FALSE(form->PanelsState.MappingRunning);
}

TEST_F(SimulatedMap2D, DrivingKindsAreRefusedWhenTheyCannotWork) {
    sim.set_obd_interface(false);
    connect_window();
    QComboBox* box = tab().ComboBoxMap2DMixtEnrichmentCorrKind;
    const int before = tab().Kind();
    message_box_script_t boxes;

    // No OBD interface answered: the mapping kind is refused with its message.
    boxes.answer(IDOK);
    box->setCurrentIndex(corr_mapping);
    emit box->activated(corr_mapping);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, form->LocalizedTexts.InterfaceMissingRefusal.Text);
    EXPECT_EQ(tab().Kind(), before);
    EXPECT_EQ(box->currentIndex(), before);

    // No OBD link: the trim kind is refused with its message.
    boxes.answer(IDOK);
    box->setCurrentIndex(corr_obd_trims);
    emit box->activated(corr_obd_trims);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, form->LocalizedTexts.ObdCorrectionRefusal.Text);
    EXPECT_EQ(tab().Kind(), before);

    // Offline both are set back without a word.
    set_connected(false);
    for (int k : {int(corr_obd_trims), int(corr_mapping)}) {
        box->setCurrentIndex(k);
        emit box->activated(k);
        EXPECT_EQ(tab().Kind(), before);
    }
    EXPECT_EQ(boxes.calls().size(), 2u);
}

}  // namespace

namespace {

// A drive the simulator plays through the program's main loop: the engine sweeps its petrol
// injection time up and down, holding each step long enough for a steady window, first on
// petrol and then on gas. On gas the engine computer commands `lean` times longer for the same
// manifold pressure, as it does when the gas mixture is lean.
struct drive_t {
    static constexpr int hold_ticks = 8;
    double lean = 1.1;

    static double pressure_at(double petrol_ms) { return 0.1 + 0.06 * (petrol_ms - 1.0); }

    // The petrol time the drive commands on tick k of a sweep.
    static double time_at(int k) {
        const int step = (k / hold_ticks) % 36;  // 2 to 11 ms and back in 0.5 ms steps
        const int up = step < 18 ? step : 35 - step;
        return 2.0 + 0.5 * up;
    }
};

class MappingDrive : public SimulatedMap2D {
  protected:
    // Plays `ticks` ticks of the drive on one fuel.
    void play(int ticks, bool gas, const drive_t& drive) {
        sim.set_live_word(live_word::on_gas, gas ? 1 : 0);
        for (int k = 0; k < ticks; ++k, ++tick_) {
            const double t = drive_t::time_at(tick_);
            const double commanded = gas ? t * drive.lean : t;
            sim.set_live_word(live_word::petrol_time_cylinder1,
                              std::uint16_t(ms_to_ticks(commanded)));
            sim.set_obd_pressures(drive_t::pressure_at(t), drive_t::pressure_at(t));
            form->TimerVisualizationTimer();
        }
    }
    int tick_ = 0;
};

TEST_F(MappingDrive, ARunOnPetrolThenGasProposesRicherEntriesAndEnterWritesThem) {
    connect_window();
    set_entries({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    message_box_script_t boxes;
    boxes.answer(IDNO);  // no autoadaptation first
    QComboBox* box = tab().ComboBoxMap2DMixtEnrichmentCorrKind;
    box->setCurrentIndex(corr_mapping);
    emit box->activated(corr_mapping);
    ASSERT_EQ(tab().MappingState(), mapping_state::running);
    sent();

    const drive_t drive;
    play(300, false, drive);
    EXPECT_TRUE(tab().Mapping().petrol_valid);
    EXPECT_FALSE(tab().Mapping().proposal_ready);
    // A proposal comes on a tick that is a multiple of 160 and brings a sample; which ticks
    // bring one is the line's business, so the drive goes on until one does.
    for (int k = 0; k < 40 && !tab().Mapping().proposal_ready; ++k) play(40, true, drive);
    ASSERT_TRUE(tab().Mapping().gas_valid);
    ASSERT_TRUE(tab().Mapping().proposal_ready);
    EXPECT_TRUE(tab().ButtonMap2DEnterCorrection->isEnabled());

    // The page during the run as an installer sees it, at both ends of the window sizes.
    expect_page_fits(tab().Page());

    // The measured range lies inside the axis: the entries there are proposed richer.
    std::array<int, 12> proposed{};
    for (int i = 1; i <= 12; ++i)
        proposed[std::size_t(i - 1)] = int(std::trunc(tab().Mapping().proposals[std::size_t(i)]));
    int richer = 0;
    for (int v : proposed) richer += v >= 3;
    EXPECT_GT(richer, 0);

    sent();
    tab().ButtonMap2DEnterCorrection->click();
    std::vector<int> changed;
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(map2d_value(i), std::clamp(proposed[std::size_t(i - 1)], map_correction_min(),
                                             map_correction_max()))
            << i;
        if (map2d_value(i) != 0) changed.push_back(i);
    }
    requests_t want;
    for (int e : changed) want = want + entries({e});
    // The main loop's own requests are not part of the writes.
    requests_t writes;
    for (const auto& q : sent())
        if (q[0] == '!' || q[0] == '4' || q[0] == '7') writes.push_back(q);
    EXPECT_EQ(requests_text(writes), requests_text(want));
    expect_sim_holds_image();
    // The gas measurements went with the entered proposal; the petrol ones stay.
    EXPECT_FALSE(tab().Mapping().gas_valid);
    EXPECT_FALSE(tab().Mapping().proposal_ready);
    EXPECT_TRUE(tab().Mapping().petrol_valid);
    EXPECT_FALSE(tab().ButtonMap2DEnterCorrection->isEnabled());
}

}  // namespace

namespace {

// The correction from the car's fuel trims: the simulated car reports both trims over OBD while
// the controller runs on gas, and the program's main loop polls them.
class ObdTrimDrive : public SimulatedMap2D {
  protected:
    static std::uint8_t trim_byte(double percent) { return std::uint8_t(128 + percent * 1.28); }

    void connect_with_car(double short_trim, double long_trim) {
        sim.set_obd_interface(true);
        sim.set_obd_car_protocol(1, 1);
        set_trims(short_trim, long_trim);
        ASSERT_NO_FATAL_FAILURE(connect_window());
        ASSERT_NO_FATAL_FAILURE(test_support::find_simulated_car());
        form->RaiseChanges(ChangeObdConnected);
        form->RefreshPanels();
        sim.set_live_word(live_word::on_gas, 1);
        // The idling engine's injection time wobbles with the clock; held in the middle of one
        // entry's interval, the current entry cannot change however long the test takes.
        const auto& axis = parameter_image().axis_points;
        const std::size_t first = ParameterImage::rpm_axis_point_count;
        sim.set_live_word(live_word::petrol_time_cylinder1,
                          std::uint16_t((axis[first + 2] + axis[first + 3]) / 2));
        tick();  // a live record: the current column and the fuel
        sent();
    }
    void set_trims(double short_trim, double long_trim) {
        sim.set_obd_pid(0x06, {trim_byte(short_trim)});
        sim.set_obd_pid(0x07, {trim_byte(long_trim)});
    }
    void choose_trim_kind() {
        QComboBox* box = tab().ComboBoxMap2DMixtEnrichmentCorrKind;
        box->setCurrentIndex(corr_obd_trims);
        emit box->activated(corr_obd_trims);
        ASSERT_EQ(tab().Kind(), corr_obd_trims);
        sent();
    }
    void tick() { form->TimerVisualizationTimer(); }
    // Ticks until the correction has taken n more trim samples (with a watchdog).
    void take_samples(unsigned n) {
        const unsigned before = tab().ObdCorrection().tick;
        for (int k = 0; k < 400 && tab().ObdCorrection().tick - before < n; ++k) tick();
        ASSERT_EQ(tab().ObdCorrection().tick - before, n);
    }
    // Entry e written with the correction v (the controller keeps percent + 100).
    static requests_t written(int e, int v) { return expected::map2d(e - 1, v + 100); }
    // The writes of map entries among what reached the simulator.
    requests_t map_writes() {
        requests_t out;
        for (const auto& q : sent())
            if (q[0] == '!' || q[0] == '4' || q[0] == '7') out.push_back(q);
        return out;
    }
    const obd_single_data_t& point() const {
        return const_cast<ObdTrimDrive*>(this)->tab().ObdCorrection().point(column());
    }
    int column() const { return const_cast<ObdTrimDrive*>(this)->tab().CurrentColumn(); }
};

TEST_F(ObdTrimDrive, TrimsOnGasMoveTheCurrentEntryAndOnlyItAndSettle) {
    ASSERT_NO_FATAL_FAILURE(connect_with_car(12.5, -6.25));
    set_entries({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_NO_FATAL_FAILURE(choose_trim_kind());
    const int c = column();

    // Seeded from the map, each pair moves the estimate by (12.5 - 6.25) / 5.
    ASSERT_NO_FATAL_FAILURE(take_samples(4));
    EXPECT_DOUBLE_EQ(double(point().history().back()), 4 * 1.25);
    EXPECT_EQ(map2d_value(c), 5);
    // Every change of the truncated estimate was written, to this entry alone.
    EXPECT_EQ(requests_text(map_writes()),
              requests_text(written(c, 1) + written(c, 2) + written(c, 3) + written(c, 5)));
    expect_sim_holds_image();
    for (int e = 1; e <= 12; ++e)
        if (e != c) {
            EXPECT_EQ(map2d_value(e), 0) << e;
        }

    // Small trims of the same sign keep the estimate within 2 %: the point settles once its
    // history is full, and the plot marks it.
    set_trims(0.8, 0.8);
    EXPECT_FALSE(tab().PlotInput().settled[std::size_t(c - 1)]);
    for (int k = 0; k < 100 && !point().is_settled(); ++k) ASSERT_NO_FATAL_FAILURE(take_samples(1));
    EXPECT_TRUE(point().is_settled());
    EXPECT_EQ(point().history().size(), obd_single_data_t::history_length);
    EXPECT_TRUE(tab().PlotInput().settled[std::size_t(c - 1)]);
    EXPECT_EQ(map2d_value(c), *point().value());
    expect_sim_holds_image();

    // Back on petrol the trims are the petrol mixture's: nothing is taken.
    sim.set_live_word(live_word::on_gas, 0);
    const unsigned taken = tab().ObdCorrection().tick;
    for (int k = 0; k < 40; ++k) tick();
    EXPECT_EQ(tab().ObdCorrection().tick, taken);
}

TEST_F(ObdTrimDrive, AtTheLimitTheEstimateStaysWithTheClampedEntry) {
    ASSERT_NO_FATAL_FAILURE(connect_with_car(25, 25));
    const int top = map_correction_max();
    set_entries({top - 1, top - 1, top - 1, top - 1, top - 1, top - 1, top - 1, top - 1, top - 1,
                 top - 1, top - 1, top - 1});
    ASSERT_NO_FATAL_FAILURE(choose_trim_kind());
    const int c = column();
    ASSERT_EQ(c, 4);

    // Each pair asks for 10 % more; the entry stops at the limit and so does the estimate.
    ASSERT_NO_FATAL_FAILURE(take_samples(6));
    EXPECT_EQ(map2d_value(c), top);
    EXPECT_DOUBLE_EQ(double(point().history().back()), top);
    EXPECT_EQ(requests_text(map_writes()), requests_text(written(c, top)));
    expect_sim_holds_image();

    // The first lean reading brings the entry down at once, not after the estimate has worked
    // its way back from far beyond the limit.
    set_trims(-25, -25);
    ASSERT_NO_FATAL_FAILURE(take_samples(1));
    EXPECT_EQ(map2d_value(c), top - 10);
    EXPECT_EQ(requests_text(map_writes()), requests_text(written(c, top - 10)));
    expect_sim_holds_image();
}

}  // namespace
