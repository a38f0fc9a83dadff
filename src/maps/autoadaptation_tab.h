// The Autoadaptation tab: the hints, the progress of the run, its START / STOP button and the
// nozzle status bar, over the run of autoadaptation.h.
#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "maps/autoadaptation.h"
#include "shell/view_module.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TAbHBar;
class layout_table_t;
class size_stream_pair_t;

// Request bits of the tab.
enum : std::uint32_t {
    AutoadaptRequestStateActions = 0x01,
    AutoadaptRequestHint = 0x02,
    AutoadaptRequestProgressRange = 0x04,
    AutoadaptRequestNozzleRange = 0x08,
    AutoadaptRequestNozzleStatus = 0x10,
    AutoadaptRequestRememberSwitchTime = 0x20,
};

// Registers the page's rows; returns the bar's bevel geometry (v0 minimum bar height, v1 bevel
// spacing).
const size_stream_pair_t* layout_autoadaptation_tab(layout_table_t& t);

class autoadaptation_tab_t : public view_module_t {
  public:
    autoadaptation_tab_t(TMainForm& form, QWidget* page);
    ~autoadaptation_tab_t() override;

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    QLabel* MemoAutoadaptationHints = nullptr;
    QGroupBox* GroupBoxAutoadaptationProgress = nullptr;
    QProgressBar* ProgressBarAutoadaptationProgress = nullptr;
    QPushButton* ButtonAutoadaptationStart = nullptr;
    QGroupBox* GroupBoxAutoadaptationNozzle = nullptr;
    TAbHBar* AbHBarAutoadaptationNozzle = nullptr;
    QLabel* LabelAutoadaptationNozzleStatus = nullptr;

    void ButtonAutoadaptationStartClick();

    autoadaptation_run_t& Run() { return *run_; }
    int NozzleStatus() const { return nozzle_status_; }
    // The run reads the controller through this; tests put a scripted car in its place.
    void set_io(std::unique_ptr<autoadapt_io_t> io);
    // The controller again, with this clock in place of the system's (100 ns units).
    void set_clock(std::function<std::uint64_t()> clock);

  protected:
    void RefreshPass() override;

  private:
    void BuildControls();
    void FitToLayout() override;
    void TakeRunEvents();
    // The run is a prelude or an idle correction started from the Map 2D tab.
    bool ForMapping() const;
    void UpdateNozzle();

    std::unique_ptr<autoadapt_io_t> io_;
    std::unique_ptr<autoadaptation_run_t> run_;
    int nozzle_status_ = 1;
    std::deque<double> nozzle_gas_, nozzle_difference_;
    const size_stream_pair_t* bevel_ = nullptr;
};

std::unique_ptr<view_module_t> make_autoadaptation_tab(TMainForm& form, module_id id,
                                                       QWidget* page);
