// The Parameters tab: the controller's installation settings (vehicle, gas installation,
// switching to gas and back to petrol). Every control mirrors one parameter; a change by the
// user calls its setter, which writes it to the controller at once. Three "..." buttons open the
// settings dialogs, and a label explains the setting whose control last took the focus.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

#include "shell/dialogs.h"
#include "shell/page_controls.h"
#include "shell/view_module.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QObject;
class QPushButton;
class TNumEdit;
class layout_table_t;
class settings_dialog_t;

class parameters_tab_t : public view_module_t {
  public:
    parameters_tab_t(TMainForm& form, QWidget* page)
        : view_module_t(form, module_id::Parameters, page) {}
    ~parameters_tab_t() override;

    void Init() override;
    void Reset() override { Refresh(); }
    void UpdateLive() override {}

    // ---- controls ----
    QGroupBox* GroupBoxVehicleParameters = nullptr;
    QLabel* LabelIgnitionSystemType = nullptr;
    QComboBox* ComboBoxIgnitionSystemTypeDuro = nullptr;
    QComboBox* ComboBoxIgnitionSystemTypePikar = nullptr;
    QLabel* LabelRPMSignal = nullptr;
    QComboBox* ComboBoxRPMSignal = nullptr;
    QLabel* LabelTurbo = nullptr;
    QComboBox* ComboBoxTurbo = nullptr;

    QGroupBox* GroupBoxGasInstallationConfig = nullptr;
    QLabel* LabelGasKind = nullptr;
    QComboBox* ComboBoxGasKind = nullptr;
    QLabel* LabelInjectorType = nullptr;
    QComboBox* ComboBoxInjectorTypeDuro = nullptr;
    QComboBox* ComboBoxInjectorTypePikar = nullptr;
    QPushButton* ButtonInjectorTypeConfig = nullptr;
    QLabel* LabelReserveGlassType = nullptr;
    QComboBox* ComboBoxReserveGlassTypeDuro = nullptr;
    QComboBox* ComboBoxReserveGlassTypePikar = nullptr;
    QPushButton* ButtonReserveGlassSettings = nullptr;
    QLabel* LabelBuzzer = nullptr;
    QComboBox* ComboBoxBuzzer = nullptr;
    QLabel* LabelRedTempSensor = nullptr;
    QComboBox* ComboBoxRedTempSensor = nullptr;
    QLabel* LabelRedUnderpressure = nullptr;
    QComboBox* ComboBoxRedUnderpressure = nullptr;
    QLabel* LabelLambdaProbe1 = nullptr;
    QComboBox* ComboBoxLambdaProbe1 = nullptr;
    QLabel* LabelLambdaProbe2 = nullptr;
    QComboBox* ComboBoxLambdaProbe2 = nullptr;

    QGroupBox* GroupBoxSwitchToGas = nullptr;
    QLabel* LabelSwitchToGasTemperature = nullptr;
    TNumEdit* NumEditSwitchToGasTemperature = nullptr;
    QLabel* LabelSwitchToGasRPM = nullptr;
    TNumEdit* NumEditSwitchToGasRPM = nullptr;
    QLabel* LabelSwitchToGasDelay = nullptr;
    TNumEdit* NumEditSwitchToGasDelay = nullptr;
    QLabel* LabelInjectorsHeating = nullptr;
    QComboBox* ComboBoxInjectorsHeating = nullptr;
    QPushButton* ButtonInjectorsHeating = nullptr;
    QLabel* LabelCylinderSwitchTime = nullptr;
    QComboBox* ComboBoxCylinderSwitchTime = nullptr;

    QGroupBox* GroupBoxSwitchToPetrol = nullptr;
    QLabel* LabelSwitchToPetrolMaxRPMOn = nullptr;
    QComboBox* ComboBoxSwitchToPetrolMaxRPMOn = nullptr;
    QLabel* LabelSwitchToPetrolMaxRPM = nullptr;
    TNumEdit* NumEditSwitchToPetrolMaxRPM = nullptr;
    QLabel* LabelSwitchToPetrolGasMinTemperature = nullptr;
    QComboBox* ComboBoxSwitchToPetrolGasMinTemperature = nullptr;
    QLabel* LabelSwitchToPetrolAutoadaptPress = nullptr;
    TNumEdit* NumEditSwitchToPetrolAutoadaptPress = nullptr;
    QLabel* LabelSwitchToPetrolPressure = nullptr;
    TNumEdit* NumEditSwitchToPetrolPressure = nullptr;
    QLabel* LabelSwitchToPetrolDelay = nullptr;
    TNumEdit* NumEditSwitchToPetrolDelay = nullptr;

    QLabel* MemoAdvancedHint = nullptr;

    // The parameter control that last took the focus; its hint is shown.
    QWidget* FocusedControl = nullptr;
    // The 25 controls that have a hint, in the order they take the focus.
    const std::vector<QWidget*>& ParameterControls() const { return parameter_controls_; }

    // ---- handlers ----
    // The parameter controls' changes are connected by their descriptors (parameters_tab.cpp).
    void TabParametersControlEnter(QWidget* sender);
    void ButtonInjectorTypeConfigClick();
    void ButtonReserveGlassSettingsClick();
    void ButtonInjectorsHeatingClick();

  protected:
    void RefreshPass() override;

  private:
    void BuildControls();
    // What the switch-to-gas temperature writes besides itself: the heating temperature and the
    // heating dialog's limit.
    void SwitchToGasTemperatureChange(int celsius);
    void RegisterTexts();
    void WatchFocus();
    // After every layout pass and language change: captions too long for their column in this
    // language get a smaller font or a second line; lists taller than their line are held to it.
    void FitToLayout() override;
    void ShowFamily();
    void ShowValues();
    // Asks another module to do something (its request bits) and runs its refresh.
    void AskModule(module_id id, std::uint32_t requests);
    // Asks a settings dialog to load its fields from the image.
    void AskDialogToLoad(dialog_id id);
    settings_dialog_t* Dialog(dialog_id id) const;
    void ShowDialog(dialog_id id);

    page_controls_t controls_;
    std::vector<QWidget*> parameter_controls_;
    QObject* focus_watch_ = nullptr;
    // The page's placed captions, titled boxes and lists, gathered by the first FitToLayout once
    // the layout is finished (no control can be placed after that).
    struct fitted_t {
        bool gathered = false;
        std::vector<QPointer<QLabel>> labels;
        std::vector<QPointer<QGroupBox>> boxes;
        std::vector<QPointer<QComboBox>> lists;
    } fitted_;
};

// The grid every group box of the page shares, in the page's 540 x 520 design: line k (1-4)
// starts at first_line_top + line_pitch * (k - 1) and is line_height high.
namespace parameters_grid {
constexpr int first_line_top = 16;
constexpr int line_pitch = 24;
constexpr int line_height = 21;
}  // namespace parameters_grid

// The page's rows in the window's layout, keyed by the tab area's 540 x 520 design size: the
// four group boxes and the hint stacked down the page, the controls of every group box on one
// grid of two label and two field columns (each control in the cell its descriptor names), and
// the three "..." buttons.
void layout_parameters_tab(layout_table_t& t, const page_controls_t& controls);
