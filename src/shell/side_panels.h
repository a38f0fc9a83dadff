// The three panels around the tabs: the left panel (tab buttons, the controller's lambda probes
// and the OBD readouts), the right panel (engine speed, gas pressure, reducer and gas
// temperature) and the down panel (error lamp, connection status, injection times, fuel-mode
// buttons, reserve picture). Each is a view module of the main window.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "shell/side_panel_logic.h"
#include "shell/view_module.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class TAb180Meter;
class TAbColBitBtn;
class TAbLED;
class TAbThermometer;
class TAbVBar;

// The left, right and down panel modules for those ids; null for any other module.
std::unique_ptr<view_module_t> make_side_panel_module(TMainForm& form, module_id id, QWidget* page);

// The controller's error words as the down panel reads them: the diagnostics' functions, which
// a test may replace.
struct controller_errors_t {
    std::function<bool()> has_errors;
    std::function<void()> snapshot_errors;
    // The message of the first set error, clearing it; empty when none is left.
    std::function<QString()> next_error_message;
    std::function<void()> restore_errors;
};
controller_errors_t& controller_errors();

class left_panel_module_t : public view_module_t {
  public:
    enum : std::uint32_t { RequestLambdaRanges = 0x01 };

    left_panel_module_t(TMainForm& form, QWidget* page)
        : view_module_t(form, module_id::LeftPanel, page) {}

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    QLineEdit* EditLeftPanelDebug = nullptr;
    QGroupBox* GroupBoxLeftPanelOBD = nullptr;
    QLabel* LabelLeftPanelOBDKind = nullptr;
    QGroupBox* GroupBoxLeftPanelOBDCorrection = nullptr;
    QLabel* LabelLeftPanelOBDShortTermCorrection = nullptr;
    QLabel* LabelLeftPanelOBDLongTermCorrection = nullptr;
    QLabel* EditLeftPanelOBDShortTermCorrection = nullptr;
    QLabel* EditLeftPanelOBDLongTermCorrection = nullptr;
    QGroupBox* GroupBoxLeftPanelOBDLambda = nullptr;
    std::array<TAbVBar*, 2> AbVBarLeftPanelOBDLambda{};
    std::array<QLabel*, 2> EditLeftPanelOBDLambda{};
    std::array<QGroupBox*, 2> GroupBoxLeftPanelLambda{};
    std::array<QLabel*, 2> LabelGroupBoxLambda{};
    std::array<TAbVBar*, 2> AbVBarLeftPanelLambda{};
    std::array<QLabel*, 2> EditLeftPanelLambda{};

  protected:
    void RefreshPass() override;

  private:
    // The correction captions sit in rows as low as their font's cell; marks stacked above and
    // below the letters get a smaller font.
    void FitToLayout() override;

  private:
    void SelectO2Sensors();
};

class right_panel_module_t : public view_module_t {
  public:
    right_panel_module_t(TMainForm& form, QWidget* page)
        : view_module_t(form, module_id::RightPanel, page) {}

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    QFrame* PanelRightPanelRPM = nullptr;
    QFrame* PanelRightPanelPressure = nullptr;
    TAb180Meter* Ab180MeterRightPanelRPM = nullptr;
    TAb180Meter* Ab180MeterRightPanelPressure = nullptr;
    QLabel* EditRightPanelRPM = nullptr;
    QLabel* EditRightPanelPressure = nullptr;
    QLabel* LabelRightPanelRPM = nullptr;
    QLabel* LabelRightPanelPressure = nullptr;
    QGroupBox* GroupBoxRightPanelRedTemp = nullptr;
    QGroupBox* GroupBoxRightPanelGasTemp = nullptr;
    TAbThermometer* AbThermometerRightPanelRedTemp = nullptr;
    TAbThermometer* AbThermometerRightPanelGasTemp = nullptr;
    QLabel* EditRightPanelRedTemp = nullptr;
    QLabel* EditRightPanelGasTemp = nullptr;
    QLabel* LabelRightPanelRedTemp = nullptr;
    QLabel* LabelRightPanelGasTemp = nullptr;

  protected:
    void RefreshPass() override;

  private:
    // The temperature captions are narrow; long translations get a smaller font.
    void FitToLayout() override;
};

class down_panel_module_t : public view_module_t {
  public:
    down_panel_module_t(TMainForm& form, QWidget* page)
        : view_module_t(form, module_id::DownPanel, page) {}

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    // Handlers (the Command menu's fuel and error items run them too).
    void AbLEDDownPanelErrorClick();
    void ButtonDownPanelSwitchToPerolClick();
    void ButtonDownPanelSwitchToAutoClick();
    void ButtonDownPanelSwitchToLPGClick();
    void ImageDownPanelClipsClick();

    // The clock of the staggered display; tests put their own in.
    std::function<panel_ticks_t()> Now;

    // What the panel shows now (the display byte).
    bool ShownErrors = false;
    int ShownFuelMode = 0;  // 0 none yet, 1 gas, 2 automatic, 3 petrol
    int ShownReserveLevel = 0;
    staggered_display_t Staggered;

    QFrame* PanelDownPanelBeforeClips = nullptr;
    TAbLED* AbLEDDownPanelError = nullptr;
    QLabel* LabelDownPanelStatus = nullptr;
    QGroupBox* GroupBoxDownPanelInjectorsTimers = nullptr;
    QFrame* PanelDownPanelInjectorsTimers1_4 = nullptr;
    QLabel* LabelDownPanelInjectorTimersPetrol = nullptr;
    QLabel* LabelDownPanelInjectorTimersGas = nullptr;
    std::array<QFrame*, 8> PanelInjectorTime{};
    std::array<QLabel*, 8> LabelPetrolInjectorTime{};
    std::array<QLabel*, 8> LabelLPGInjectorTime{};
    std::array<QLabel*, 8> EditPetrolInjectorTime{};
    std::array<QLabel*, 8> EditLPGInjectorTime{};
    TAbColBitBtn* ButtonDownPanelSwitchToPerol = nullptr;
    TAbColBitBtn* ButtonDownPanelSwitchToAuto = nullptr;
    TAbColBitBtn* ButtonDownPanelSwitchToLPG = nullptr;
    QLabel* ImageDownPanelClips = nullptr;  // the reserve picture; a click toggles the fuel

  protected:
    void RefreshPass() override;
};
