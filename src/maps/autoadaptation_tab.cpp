/*
 * Connects the autoadaptation run to the real controller and to the tab's widgets. controller_io_t
 * answers the run's reads from the live record and the parameter accessors, and turns a correction
 * shift into writes on the active correction kind. The tab owns io_ and run_, and run_ points at
 * io_, so the two are always replaced together. RefreshPass turns Changes and Requests bits into
 * widget updates, while UpdateLive runs one tick per live record and TakeRunEvents turns the run's
 * collected events into requests, messages and tab switches. The nozzle bar shows a ten-sample
 * average of cylinder 1 at idle on gas against the reference window.
 */
#include "maps/autoadaptation_tab.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

#include "layout/window_layout.h"
#include "link/controller_link.h"
#include "link/fuel_mode.h"
#include "link/line_use.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "link/pause.h"
#include "maps/map2d_tab.h"
#include "platform/ab_bar.h"
#include "platform/message_box.h"
#include "shell/change_flags.h"
#include "shell/main_form.h"
#include "shell/text_bindings.h"

namespace {

// Map 3D request bit that rewrites its cells.
constexpr std::uint32_t map3d_request_values = 0x01;
// The injector type the installer defines himself: it has no reference times.
constexpr int own_injector_type = 1;

// The run on the real controller: the live record, the accessors that write at once, and the
// active correction kind's setters.
class controller_io_t : public autoadapt_io_t {
  public:
    // An empty clock makes now() fall back to the steady clock, so the tab's own constructor
    // passes nullptr.
    controller_io_t(TMainForm& form, std::function<std::uint64_t()> clock)
        : form_(&form), clock_(std::move(clock)) {}

    int rpm() const override { return ::rpm(); }
    // The second argument true selects the petrol time, as the gas-minus-petrol difference in
    // UpdateNozzle also shows.
    double petrol_time(int c) const override { return injection_time(c, true); }
    bool on_gas() const override { return ::on_gas(); }
    bool on_petrol() const override { return ::on_petrol(); }
    int reducer_temperature() const override { return ::reducer_temperature(); }
    long double gas_pressure() const override { return ::gas_pressure(); }
    bool is_pikar() const override { return is_pikar_family(); }
    int cylinder_switch_time() const override { return ::cylinder_switch_time(); }
    void set_cylinder_switch_time(int i) override { ::set_cylinder_switch_time(i); }
    void switch_to_petrol() override { ::switch_to_petrol(true); }
    void switch_to_lpg() override { ::switch_to_lpg(true); }
    double idle_inj_time_corr() const override { return ::idle_inj_time_corr(); }
    void set_idle_inj_time_corr(double ms) override { ::set_idle_inj_time_corr(ms); }
    double injector_type_idle_corr() const override { return ::injector_type_idle_corr(); }
    // The shift goes where the active correction kind lives: kind 0 is one value, kind 1 is the
    // Map 3D cells, and any other kind is the 12 Map 2D points. The matching module is then
    // refreshed with its values request so its view shows the written cells.
    void shift_correction(int shift) override {
        switch (mixt_enrichment_corr_kind()) {
            case 0:
                add_single_enrichment(shift);
                refresh(module_id::Map3D, map3d_request_values);
                break;
            case 1:
                // 12 rows by 7 columns: a shift of 5 adds 5 to each of the 84 cells.
                for (int r = 1; r <= 12; ++r)
                    for (int c = 1; c <= 7; ++c) add_map3d_value(c, r, shift);
                refresh(module_id::Map3D, map3d_request_values);
                break;
            default:
                for (int i = 1; i <= 12; ++i) add_map2d_value(i, shift);
                refresh(module_id::Map2D, Map2DRequestValues);
                break;
        }
    }
    double autoadapt_pressure() const override { return ::autoadapt_pressure(); }
    void set_autoadapt_pressure(double bar) override { ::set_autoadapt_pressure(bar); }
    void set_switch_to_petrol_pressure(double bar) override {
        ::set_switch_to_petrol_pressure(bar);
    }
    // The run's pauses go through the link's sleep rather than a plain wait.
    void pause(unsigned ms) override { link_sleep(ms); }
    // Nothing starts when the Map 2D module is not a map2d_tab_t.
    void start_mapping() override {
        if (auto* map2d = dynamic_cast<map2d_tab_t*>(&form_->Module(module_id::Map2D)))
            map2d->ButtonMap2DMappingStartClick();
    }
    // An injected clock wins. Otherwise the steady clock is converted to 100 ns ticks, so 5 s
    // gives 50,000,000, the run's cylinder_step_ticks.
    std::uint64_t now() const override {
        if (clock_) return clock_();
        using ticks = std::chrono::duration<std::uint64_t, std::ratio<1, 10'000'000>>;
        return std::chrono::duration_cast<ticks>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

  private:
    // OR-ing the bits keeps requests the module already has pending, and Refresh lets that
    // module's own pass act on them.
    void refresh(module_id id, std::uint32_t requests) {
        view_module_t& m = form_->Module(id);
        m.Requests |= requests;
        m.Refresh();
    }
    TMainForm* form_;
    std::function<std::uint64_t()> clock_;
};

}  // namespace

std::unique_ptr<view_module_t> make_autoadaptation_tab(TMainForm& form, module_id id,
                                                       QWidget* page) {
    // Other ids give nullptr, so this factory builds only this tab.
    if (id != module_id::Autoadaptation) return nullptr;
    return std::make_unique<autoadaptation_tab_t>(form, page);
}

// io_ is declared before run_ in the header, so it exists when run_ binds to *io_.
autoadaptation_tab_t::autoadaptation_tab_t(TMainForm& form, QWidget* page)
    : view_module_t(form, module_id::Autoadaptation, page),
      io_(std::make_unique<controller_io_t>(form, nullptr)),
      run_(std::make_unique<autoadaptation_run_t>(*io_)) {}

autoadaptation_tab_t::~autoadaptation_tab_t() = default;

void autoadaptation_tab_t::set_clock(std::function<std::uint64_t()> clock) {
    // The real controller stays but reads this clock; going through set_io also rebuilds the run.
    set_io(std::make_unique<controller_io_t>(Form(), std::move(clock)));
}

// The run keeps a raw pointer to the io, so it is rebuilt right after the swap. Its state, mode,
// progress and remembered switch time start afresh.
void autoadaptation_tab_t::set_io(std::unique_ptr<autoadapt_io_t> io) {
    io_ = std::move(io);
    run_ = std::make_unique<autoadaptation_run_t>(*io_);
}

// ---- building ----

void autoadaptation_tab_t::Init() {
    // The controls must exist before the text bindings and the layout name them.
    BuildControls();
    text_bindings_t& t = Form().Texts().area(text_area::Autoadaptation);
    t.font_only(ButtonAutoadaptationStart);
    t.font_only(MemoAutoadaptationHints);
    t.font_only(LabelAutoadaptationNozzleStatus);

    window_layout_t& layout = Form().PanelsState.Layout;
    layout_table_t rows = layout.table(&Form());
    // The bevel geometry is kept for FitToLayout, which does nothing until it is set.
    bevel_ = layout_autoadaptation_tab(rows);
    AddResizeStep();
}

void autoadaptation_tab_t::BuildControls() {
    QWidget* page = Page();
    MemoAutoadaptationHints = new QLabel(page);
    MemoAutoadaptationHints->setObjectName("MemoAutoadaptationHints");
    MemoAutoadaptationHints->setWordWrap(true);
    MemoAutoadaptationHints->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MemoAutoadaptationHints->setFrameShape(QFrame::Panel);
    MemoAutoadaptationHints->setFrameShadow(QFrame::Sunken);
    MemoAutoadaptationHints->setStyleSheet(QStringLiteral("color: red; background: white"));
    QFont bold = MemoAutoadaptationHints->font();
    bold.setBold(true);
    MemoAutoadaptationHints->setFont(bold);

    GroupBoxAutoadaptationProgress = new QGroupBox(page);
    GroupBoxAutoadaptationProgress->setObjectName("GroupBoxAutoadaptationProgress");
    ProgressBarAutoadaptationProgress = new QProgressBar(GroupBoxAutoadaptationProgress);
    ProgressBarAutoadaptationProgress->setObjectName("ProgressBarAutoadaptationProgress");
    // This range holds only until the first progress-range request sets it from the run's mode.
    ProgressBarAutoadaptationProgress->setRange(0, int(autoadaptation_run_t::progress_short));
    ProgressBarAutoadaptationProgress->setTextVisible(false);

    ButtonAutoadaptationStart = new QPushButton(QStringLiteral("START"), page);
    ButtonAutoadaptationStart->setObjectName("ButtonAutoadaptationStart");
    // The page is the connection's context, so the handler goes away with the page.
    QObject::connect(ButtonAutoadaptationStart, &QPushButton::clicked, page,
                     [this] { ButtonAutoadaptationStartClick(); });

    GroupBoxAutoadaptationNozzle = new QGroupBox(page);
    GroupBoxAutoadaptationNozzle->setObjectName("GroupBoxAutoadaptationNozzle");
    AbHBarAutoadaptationNozzle = new TAbHBar(GroupBoxAutoadaptationNozzle);
    AbHBarAutoadaptationNozzle->setObjectName("AbHBarAutoadaptationNozzle");
    LabelAutoadaptationNozzleStatus = new QLabel(GroupBoxAutoadaptationNozzle);
    LabelAutoadaptationNozzleStatus->setObjectName("LabelAutoadaptationNozzleStatus");
    LabelAutoadaptationNozzleStatus->setAlignment(Qt::AlignCenter);
    LabelAutoadaptationNozzleStatus->setWordWrap(true);
}

void autoadaptation_tab_t::FitToLayout() {
    if (bevel_ == nullptr) return;
    // Value 0 is the minimum bar height and value 1 the bevel spacing, both truncated to whole
    // pixels.
    AbHBarAutoadaptationNozzle->setBarMinSize(layout_trunc(bevel_->vertical().value(0)));
    AbHBarAutoadaptationNozzle->setBevelSpacing(layout_trunc(bevel_->vertical().value(1)));
}

// ---- module passes ----

void autoadaptation_tab_t::Reset() {
    Refresh();
}

void autoadaptation_tab_t::RefreshPass() {
    const LocalizedTexts_t& texts = Form().LocalizedTexts;
    // The tab counts as shown when its page is visible or when the form names it as the shown tab
    // panel.
    const bool shown = Page()->isVisible() || Form().PanelsState.ShownTabPanel == Page();
    // A new image or connection resets the run without any command to the controller. The progress
    // range waits until the tab is shown, and only a Pikar controller has its switch time
    // remembered.
    if (Changes & (ChangeReload | ChangeImageRead)) {
        ButtonAutoadaptationStart->setEnabled(is_connected());
        run_->reset();
        Requests |= AutoadaptRequestStateActions | AutoadaptRequestNozzleRange;
        if (shown) Requests |= AutoadaptRequestProgressRange;
        if (is_pikar_family()) Requests |= AutoadaptRequestRememberSwitchTime;
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    if (Changes & ChangeLinkLost) {
        // A run cannot go on without the controller: it ends as the stop button ends it.
        run_->abort();
        TakeRunEvents();
        ButtonAutoadaptationStart->setEnabled(false);
        Changes &= ~ChangeLinkLost;
    }
    if (Changes & ChangeLanguage) {
        Requests |= AutoadaptRequestHint | AutoadaptRequestNozzleStatus;
        // The bool indexes the texts: 0 while idle, 1 while a run is going.
        ButtonAutoadaptationStart->setText(texts.AutoadaptationButtonTexts[run_->running()]);
        Changes &= ~ChangeLanguage;
    }
    // Leaving during a run needs the installer's yes, and TabSwitchAllowed carries the answer to
    // the form. Whenever the switch goes ahead, the mode is cleared, so the next range request
    // picks full unless Map 2D sets a mode first.
    if ((Changes & ChangeTab) && shown) {
        if (run_->running()) {
            const bool leave =
                message_box(texts.AutoadaptationQuestion, texts.AutoadaptationQuestionCaption,
                            MB_YESNO | MB_ICONQUESTION) == IDYES;
            Form().PanelsState.TabSwitchAllowed = leave;
            if (leave) {
                // Leaving ends the run as the stop button does: back on petrol, the switch
                // time restored, nothing half-measured applied.
                run_->abort();
                TakeRunEvents();
            }
        }
        if (Form().PanelsState.TabSwitchAllowed) {
            run_->set_mode(autoadapt_mode::none);
            Requests |= AutoadaptRequestProgressRange;
        }
        Changes &= ~ChangeTab;
    }
    if ((Changes & ChangeTabShown) && shown) {
        Requests |= AutoadaptRequestProgressRange;
        Changes &= ~ChangeTabShown;
    }
    if (Requests & AutoadaptRequestRememberSwitchTime) {
        Requests &= ~AutoadaptRequestRememberSwitchTime;
        run_->remember_switch_time();
    }
    if (Requests & AutoadaptRequestNozzleRange) {
        Requests &= ~AutoadaptRequestNozzleRange;
        nozzle_gas_.clear();
        nozzle_difference_.clear();
        // Only Duro and Pikar controllers with a catalogue injector type have the reference
        // window; the installer's own type hides the group.
        const bool known =
            (is_duro_family() || is_pikar_family()) && injector_type() != own_injector_type;
        GroupBoxAutoadaptationNozzle->setVisible(known);
        if (known) {
            const double a = nozzle_window_base(0) + nozzle_window_offset(0);
            const double b = nozzle_window_base(1) + nozzle_window_offset(1);
            // The bar extends half the window on each side, which puts the references at 25 and 75
            // percent. Example: a = 2, b = 4 gives h = 1, a bar from 1 to 5, and a start value of
            // 3.
            const double h = (b - a) * 0.5;
            AbHBarAutoadaptationNozzle->setValueFrom(a - h);
            AbHBarAutoadaptationNozzle->setValueTo(b + h);
            AbHBarAutoadaptationNozzle->setValue((a + b) * 0.5);
        }
        // Clearing the averages and going back to green makes a new window start without old
        // samples.
        nozzle_status_ = 1;
        Requests |= AutoadaptRequestNozzleStatus;
    }
    if (Requests & AutoadaptRequestNozzleStatus) {
        Requests &= ~AutoadaptRequestNozzleStatus;
        // Red outside the reference times, green between them.
        LabelAutoadaptationNozzleStatus->setStyleSheet(
            nozzle_status_ == 1 ? QStringLiteral("color: green") : QStringLiteral("color: red"));
        LabelAutoadaptationNozzleStatus->setText(texts.NozzleStatusTexts[nozzle_status_]);
    }
    if (Requests & AutoadaptRequestStateActions) {
        Requests &= ~AutoadaptRequestStateActions;
        ButtonAutoadaptationStart->setText(texts.AutoadaptationButtonTexts[run_->running()]);
        Requests |= AutoadaptRequestHint;
        // The progress is clamped because the bar's maximum may be smaller than the run's count.
        ProgressBarAutoadaptationProgress->setValue(
            std::min(int(run_->progress()), ProgressBarAutoadaptationProgress->maximum()));
    }
    if (Requests & AutoadaptRequestHint) {
        Requests &= ~AutoadaptRequestHint;
        MemoAutoadaptationHints->setText(texts.AutoadaptationSteps[std::size_t(run_->hint())]);
    }
    if (Requests & AutoadaptRequestProgressRange) {
        Requests &= ~AutoadaptRequestProgressRange;
        // The run's mode decides progress_max, so a mode must be set first, with full as the
        // default.
        if (run_->mode() == autoadapt_mode::none) run_->set_mode(autoadapt_mode::full);
        ProgressBarAutoadaptationProgress->setRange(0, int(run_->progress_max()));
        const unsigned s = run_->state();
        // During a run the value is left alone; only idle, aborted and done states reset it.
        if (s == autoadapt_idle || s == autoadapt_aborted)
            ProgressBarAutoadaptationProgress->setValue(0);
        else if (s == autoadapt_done)
            ProgressBarAutoadaptationProgress->setValue(
                ProgressBarAutoadaptationProgress->maximum());
    }
}

// ---- the run ----

void autoadaptation_tab_t::ButtonAutoadaptationStartClick() {
    const LocalizedTexts_t& texts = Form().LocalizedTexts;
    // While a run goes, the button means stop and needs confirming. A stopped mapping prelude or
    // idle correction sends the installer back to Map 2D.
    if (run_->running()) {
        if (message_box(texts.AutoadaptationQuestion, texts.AutoadaptationQuestionCaption,
                        MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        run_->abort();
        TakeRunEvents();
        if (ForMapping()) Form().ShowTab(QStringLiteral("TabMap2D"));
        return;
    }
    run_->start();
    // The range request also sets the maximum for the mode the run has just taken.
    Requests |= AutoadaptRequestStateActions | AutoadaptRequestProgressRange;
    Refresh();
}

void autoadaptation_tab_t::UpdateLive() {
    // Nothing is done unless this pass read a live record.
    if (!(Form().PanelsState.LiveFlags & LiveDataRead)) return;
    UpdateNozzle();
    // Any controller error word ends a running run before the tick and shows the diagnostics tab.
    if (run_->running() && current_error_word() != 0) {
        run_->abort();
        TakeRunEvents();
        Form().ShowTab(QStringLiteral("TabDiagnostic"));
        return;
    }
    run_->tick();
    ProgressBarAutoadaptationProgress->setValue(
        std::min(int(run_->progress()), ProgressBarAutoadaptationProgress->maximum()));
    TakeRunEvents();
}

void autoadaptation_tab_t::UpdateNozzle() {
    // Samples are taken only on gas below 1000 rpm; at other times the window keeps its last
    // samples.
    if (!(rpm() < 1000 && on_gas())) return;
    // The two deques always hold the same count, at most ten, with the oldest sample dropped
    // first.
    if (nozzle_gas_.size() >= 10) {
        nozzle_gas_.pop_front();
        nozzle_difference_.pop_front();
    }
    nozzle_gas_.push_back(injection_time(1, false));
    nozzle_difference_.push_back(injection_time(1, false) - injection_time(1, true));
    auto mean = [](const std::deque<double>& w) {
        return std::accumulate(w.begin(), w.end(), 0.0) / double(w.size());
    };
    // The mean gas time plus the mean gas-minus-petrol difference gives the bar's value.
    AbHBarAutoadaptationNozzle->setValue(mean(nozzle_gas_) + mean(nozzle_difference_));
    // The bar's position: 25 at the lower reference, 75 at the upper one.
    const double from = AbHBarAutoadaptationNozzle->ValueFrom();
    const double to = AbHBarAutoadaptationNozzle->ValueTo();
    const double value =
        std::clamp(AbHBarAutoadaptationNozzle->Value(), std::min(from, to), std::max(from, to));
    // Example with the bar from 1 to 5: a value of 4.5 gives d = lround(3.5 / 4 × 100) = 88, which
    // is status 2. A bar with no width counts as 50.
    const int d = to > from ? int(std::lround((value - from) / (to - from) * 100)) : 50;
    // 0 is at or below the lower reference, 1 between the references and 2 above the upper one;
    // the status also indexes NozzleStatusTexts.
    const int s = d <= 25 ? 0 : d <= 75 ? 1 : 2;
    // Refreshing only on a change keeps live records from redrawing the label each time.
    if (s != nozzle_status_) {
        nozzle_status_ = s;
        Requests |= AutoadaptRequestNozzleStatus;
        Refresh();
    }
}

bool autoadaptation_tab_t::ForMapping() const {
    return run_->mode() == autoadapt_mode::prelude || run_->mode() == autoadapt_mode::idle;
}

void autoadaptation_tab_t::TakeRunEvents() {
    // Each call takes all collected events at once, so none is handled twice.
    const autoadaptation_run_t::events_t e = run_->take_events();
    auto* map2d = dynamic_cast<map2d_tab_t*>(&Form().Module(module_id::Map2D));
    // However a run for the mapping ends without its correction (stop, error, leaving the tab,
    // a lost link), the mapping is left stopped rather than half started.
    if (e.ended && run_->state() == autoadapt_aborted && ForMapping() && map2d)
        map2d->StopMapping();
    if (e.hint) Requests |= AutoadaptRequestHint;
    if (e.ended) Requests |= AutoadaptRequestStateActions;
    if (e.hint || e.ended) Refresh();
    // The line hold keeps the line from running another step while the message box is open.
    if (e.not_on_gas) {
        // No tick may run the step again while the installer reads the message.
        const LocalizedTexts_t& texts = Form().LocalizedTexts;
        const line_hold_t hold;
        message_box(texts.AutoadaptationAbortText, texts.AutoadaptationAbortCaption, MB_ICONERROR);
    }
    // After an idle correction both map views reread their values and Map 2D is shown; the return
    // skips the pressures branch.
    if (e.idle_corrected) {
        Form().Module(module_id::Map2D).Refresh();
        Form().Module(module_id::Map3D).Refresh();
        Form().ShowTab(QStringLiteral("TabMap2D"));
        return;
    }
    // Once the end pressures are written, the parameters view rereads them. Correction kind 2
    // lives on Map 2D and the other kinds on Map 3D.
    if (e.pressures) {
        Form().Module(module_id::Parameters).Refresh();
        Form().ShowTab(mixt_enrichment_corr_kind() == 2 ? QStringLiteral("TabMap2D")
                                                        : QStringLiteral("TabMap3D"));
    }
}
