/*
 * Defines the injector type and injector heating dialogs on top of settings_dialog_t, plus the
 * factories that build all three settings dialogs for the main window. Each constructor lays out
 * its fields with AddRow, which also tracks them. LoadFields copies the parameter accessors into
 * the fields; StoreFields calls the setters only for fields that Edited reports and rebases each
 * with NoteStored. The factories parent each dialog to the main form, register it under its
 * dialog_id and bind its caption, labels and buttons to text ids; the reserve dialog also gets a
 * live hook.
 */
#include "settings_tabs/settings_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "link/parameter_accessors.h"
#include "platform/num_edit.h"
#include "settings_tabs/parameter_rules.h"
#include "shell/main_form.h"

// ---- injector type ----

TInjectorTypeConfigForm::TInjectorTypeConfigForm(QWidget* parent)
    : settings_dialog_t(parent, "InjectorTypeConfigForm",
                        QString::fromUtf8("Ustawienia wtryskiwaczy")) {
    // Range 15 to 120 in the "#0.0" format; each AddRow call adds the next grid row and tracks its
    // field.
    NumEditMaxInjectionTime =
        AddRow(LabelMaxInjectionTime, "LabelMaxInjectionTime", "Maksymalny czas wtrysku gazu",
               "NumEditMaxInjectionTime", "#0.0", 15, 120);
    // no_lower_limit() leaves the minimum open; the maximum is 5.
    NumEditMinInjectionOpen =
        AddRow(LabelMinInjectionOpen, "LabelMinInjectionOpen", "Minimalne otwarcie wtrysku gazu",
               "NumEditMinInjectionOpen", "#0.0", no_lower_limit(), 5);
    NumEditFullInjectionOpen =
        AddRow(LabelFullInjectionOpen, "LabelFullInjectionOpen", "Pełne otwarcie wtrysku",
               "NumEditFullInjectionOpen", "#0.0", 1, 10);
    // Whole numbers from 10 to 70.
    NumEditPercentageSustain =
        AddRow(LabelPercentageSustain, "LabelPercentageSustain", "Procentowe podtrzymanie",
               "NumEditPercentageSustain", "#0", 10, 70);
    NumEditInjectionDelay = AddRow(LabelInjectionDelay, "LabelInjectionDelay",
                                   "Opóźnienie załączenia wtrysku gazu do benzyny",
                                   "NumEditInjectionDelay", "#0.0", no_lower_limit(), 3);
}

// Fills the fields from the accessors; right afterwards the base refresh pass records these values
// as unedited.
void TInjectorTypeConfigForm::LoadFields() {
    NumEditMaxInjectionTime->setValue(max_injection_time());
    NumEditMinInjectionOpen->setValue(min_injection_open());
    NumEditFullInjectionOpen->setValue(full_injection_open());
    NumEditPercentageSustain->setValue(percentage_sustain());
    NumEditInjectionDelay->setValue(injection_delay());
}

void TInjectorTypeConfigForm::StoreFields() {
    using setter_t = double (*)(double);
    // Pairs each field with its setter so that one loop stores them all; the double each setter
    // returns is not used.
    const std::pair<TNumEdit*, setter_t> fields[] = {
        {NumEditMaxInjectionTime, set_max_injection_time},
        {NumEditMinInjectionOpen, set_min_injection_open},
        {NumEditFullInjectionOpen, set_full_injection_open},
        {NumEditPercentageSustain, set_percentage_sustain},
        {NumEditInjectionDelay, set_injection_delay},
    };
    for (const auto& [field, setter] : fields) {
        if (!Edited(field)) continue;
        // The field's long double value is narrowed to double for the setter.
        setter(static_cast<double>(field->Value()));
        NoteStored(field);
    }
}

// ---- injector heating ----

TInjectorsHeatingForm::TInjectorsHeatingForm(QWidget* parent)
    : settings_dialog_t(parent, "InjectorsHeatingForm",
                        QString::fromUtf8("Rozgrzewanie wtryskiwaczy")) {
    // Range 0.5 to 5 in the "#0.0" format.
    NumEditInjectorsHeatingImpulse =
        AddRow(LabelInjectorsHeatingImpulse, "LabelInjectorsHeatingImpulse", "Impuls [ms]",
               "NumEditInjectorsHeatingImpulse", "#0.0", 0.5, 5);
    NumEditInjectorsHeatingTime =
        AddRow(LabelInjectorsHeatingTime, "LabelInjectorsHeatingTime", "Czas [s]",
               "NumEditInjectorsHeatingTime", "#0", no_lower_limit(), 1000);
    // The maximum of 50 holds until SetTemperatureLimit replaces it.
    NumEditInjectorsHeatingTemperature =
        AddRow(LabelInjectorsHeatingTemperature, "LabelInjectorsHeatingTemperature",
               "Temperatura [C]", "NumEditInjectorsHeatingTemperature", "#0", no_lower_limit(), 50);
}

// Changes only the field's maximum; nothing is written to the parameters here.
void TInjectorsHeatingForm::SetTemperatureLimit(int switch_to_gas_celsius) {
    NumEditInjectorsHeatingTemperature->setValueMax(
        heating_temperature_limit_for(switch_to_gas_celsius));
}

void TInjectorsHeatingForm::LoadFields() {
    NumEditInjectorsHeatingImpulse->setValue(injectors_heating_impulse());
    NumEditInjectorsHeatingTime->setValue(injectors_heating_time());
    NumEditInjectorsHeatingTemperature->setValue(injectors_heating_temperature());
}

// Stores each edited field on its own: the impulse as a double, the time and temperature as whole
// numbers.
void TInjectorsHeatingForm::StoreFields() {
    if (Edited(NumEditInjectorsHeatingImpulse)) {
        set_injectors_heating_impulse(static_cast<double>(NumEditInjectorsHeatingImpulse->Value()));
        NoteStored(NumEditInjectorsHeatingImpulse);
    }
    if (Edited(NumEditInjectorsHeatingTime)) {
        set_injectors_heating_time(NumEditInjectorsHeatingTime->ValueAsInt());
        NoteStored(NumEditInjectorsHeatingTime);
    }
    if (Edited(NumEditInjectorsHeatingTemperature)) {
        set_injectors_heating_temperature(NumEditInjectorsHeatingTemperature->ValueAsInt());
        NoteStored(NumEditInjectorsHeatingTemperature);
    }
}

// ---- factories ----

QWidget* make_injector_type_config_form(TMainForm& form) {
    // Parenting to the main form ties the dialog's lifetime to that window.
    auto* d = new TInjectorTypeConfigForm(&form);
    form.RegisterDialog(dialog_id::InjectorTypeConfigForm, d, d);
    // Each binding ties a widget's shown text to a text id within this dialog's window; binding
    // the dialog itself sets its caption.
    text_bindings_t& texts = form.Texts().window(dialog_id::InjectorTypeConfigForm);
    texts.text(d, 10900_tid);
    texts.text(d->LabelMaxInjectionTime, 10901_tid);
    texts.text(d->LabelMinInjectionOpen, 10902_tid);
    texts.text(d->LabelFullInjectionOpen, 10903_tid);
    texts.text(d->LabelPercentageSustain, 10904_tid);
    texts.text(d->LabelInjectionDelay, 10905_tid);
    texts.text(d->ButtonEnter, 10906_tid);
    texts.text(d->ButtonCancel, 10907_tid);
    return d;
}

QWidget* make_injectors_heating_form(TMainForm& form) {
    auto* d = new TInjectorsHeatingForm(&form);
    form.RegisterDialog(dialog_id::InjectorsHeatingForm, d, d);
    text_bindings_t& texts = form.Texts().window(dialog_id::InjectorsHeatingForm);
    texts.text(d, 10408_tid);
    texts.text(d->LabelInjectorsHeatingImpulse, 10478_tid);
    texts.text(d->LabelInjectorsHeatingTime, 10477_tid);
    texts.text(d->LabelInjectorsHeatingTemperature, 10476_tid);
    texts.text(d->ButtonEnter, 20119_tid);
    texts.text(d->ButtonCancel, 20120_tid);
    return d;
}

QWidget* make_reserve_glass_settings_form(TMainForm& form) {
    auto* d = new TReserveGlassSettingsForm(&form);
    // The sensor voltage and the lamps follow a live record; a tick that read none leaves them.
    form.RegisterDialog(dialog_id::ReserveGlassSettingsForm, d, d, [d, &form] {
        // The hook checks the tick's flags before calling UpdateLive, and UpdateLive checks
        // visibility and connection itself.
        if (form.PanelsState.LiveFlags & LiveDataRead) d->UpdateLive();
    });
    text_bindings_t& texts = form.Texts().window(dialog_id::ReserveGlassSettingsForm);
    texts.text(d, 10930_tid);
    texts.text(d->GroupBoxSettings, 10938_tid);
    // Only the full and reserve captions are bound; the 3/4, 1/2 and 1/4 captions keep their
    // design texts.
    texts.text(d->LabelFull, 10932_tid);
    texts.text(d->LabelReserve, 10933_tid);
    // Items are bound by index, 0 and 1, the same order that GlassDirection uses.
    texts.items(d->ComboBoxGlassType, {{0, 10934_tid}, {1, 10935_tid}}, false);
    texts.text(d->LabelReserveGlassValue, 10939_tid);
    texts.text(d->LabelReserveGlassRefreshing, 10940_tid);
    texts.text(d->ButtonEnter, 10936_tid);
    texts.text(d->ButtonCancel, 10937_tid);
    return d;
}
