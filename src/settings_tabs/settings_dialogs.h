// The settings dialogs of the Parameters tab: the installer's own injector type, the installer's
// own injector heating and the installer's own reserve indicator with a live preview of its
// lamps.
#pragma once

#include <array>
#include <cstdint>

#include "settings_tabs/settings_dialog.h"

class QComboBox;
class QGroupBox;
class TAbLED;

class TInjectorTypeConfigForm : public settings_dialog_t {
    Q_OBJECT
  public:
    explicit TInjectorTypeConfigForm(QWidget* parent = nullptr);

    QLabel* LabelMaxInjectionTime;
    TNumEdit* NumEditMaxInjectionTime;
    QLabel* LabelMinInjectionOpen;
    TNumEdit* NumEditMinInjectionOpen;
    QLabel* LabelFullInjectionOpen;
    TNumEdit* NumEditFullInjectionOpen;
    QLabel* LabelPercentageSustain;
    TNumEdit* NumEditPercentageSustain;
    QLabel* LabelInjectionDelay;
    TNumEdit* NumEditInjectionDelay;

  protected:
    void LoadFields() override;
    void StoreFields() override;
};

class TInjectorsHeatingForm : public settings_dialog_t {
    Q_OBJECT
  public:
    explicit TInjectorsHeatingForm(QWidget* parent = nullptr);

    QLabel* LabelInjectorsHeatingImpulse;
    TNumEdit* NumEditInjectorsHeatingImpulse;
    QLabel* LabelInjectorsHeatingTime;
    TNumEdit* NumEditInjectorsHeatingTime;
    QLabel* LabelInjectorsHeatingTemperature;
    TNumEdit* NumEditInjectorsHeatingTemperature;

    // The heating temperature may not exceed the switch-to-gas temperature.
    void SetTemperatureLimit(int switch_to_gas_celsius);

  protected:
    void LoadFields() override;
    void StoreFields() override;
};

class TReserveGlassSettingsForm : public settings_dialog_t {
    Q_OBJECT
  public:
    enum : std::uint32_t { RequestLamps = 0x04 };

    explicit TReserveGlassSettingsForm(QWidget* parent = nullptr);

    QGroupBox* GroupBoxSettings;
    QComboBox* ComboBoxGlassType;
    QLabel* LabelFull;
    QLabel* Label3Per4;
    QLabel* Label2Per4;
    QLabel* Label1Per4;
    QLabel* LabelReserve;
    TAbLED* AbLEDFull;
    TAbLED* AbLED3Per4;
    TAbLED* AbLED2Per4;
    TAbLED* AbLED1Per4;
    TAbLED* AbLEDReserve;
    TNumEdit* NumEdit3Per4Treshold;
    TNumEdit* NumEdit2Per4Treshold;
    TNumEdit* NumEdit1Per4Treshold;
    TNumEdit* NumEditReserveTreshold;
    QLabel* LabelReserveGlassValue;
    TNumEdit* NumEditReserveCurrentValue;
    QLabel* LabelReserveGlassRefreshing;
    TNumEdit* NumEditReserveGlassRefreshing;

    // The working copies the lamps preview: direction (0 falling, 1 rising), the thresholds in
    // volts (reserve, 1/4, 1/2, 3/4) and the level last computed (0-5).
    double GlassDirection = 0;
    std::array<double, 4> Thresholds{};
    std::uint8_t Level = 0;

    // The live hook: while shown and connected, the sensor voltage and the level it gives with
    // the thresholds being edited.
    void UpdateLive();

    void ComboBoxGlassTypeChange(int index);
    void ThresholdValueChange(int n, TNumEdit* sender);

  protected:
    std::uint32_t LoadingChanges() const override;
    void LoadFields() override;
    void StoreFields() override;
    void ServeOwnRequests() override;
    void showEvent(QShowEvent* event) override;

  private:
    std::array<TNumEdit*, 4> ThresholdFields() const {
        return {NumEditReserveTreshold, NumEdit1Per4Treshold, NumEdit2Per4Treshold,
                NumEdit3Per4Treshold};
    }
    std::array<TAbLED*, 5> Lamps() const {
        return {AbLEDReserve, AbLED1Per4, AbLED2Per4, AbLED3Per4, AbLEDFull};
    }
};

// Make a dialog parented to the main window, join it to the window's refresh pass (and live
// ticks) and register its texts; for the start-up plan's dialog factories.
QWidget* make_injector_type_config_form(TMainForm& form);
QWidget* make_injectors_heating_form(TMainForm& form);
QWidget* make_reserve_glass_settings_form(TMainForm& form);
