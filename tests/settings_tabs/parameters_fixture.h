// A main window with the program's Parameters tab, side panels and settings dialogs on a scripted
// line, and the ways an installer drives them: choosing a list entry, typing into a field and
// leaving it, moving the focus.
#pragma once

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "link/pause.h"
#include "platform/ab_led.h"
#include "platform/gui_keys.h"
#include "platform/num_edit.h"
#include "settings_tabs/parameters_tab.h"
#include "settings_tabs/settings_dialogs.h"
#include "settings_tabs/settings_tabs.h"
#include "shell_panels/panels_fixture.h"
#include "support/when_shown.h"

// The user picks an entry of a list.
inline void choose(QComboBox* box, int entry) {
    box->setCurrentIndex(entry);
    emit box->activated(entry);
}

// The user gives a control the focus with the Tab key.
inline void focus(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}

// The user replaces a field's text and leaves the field with the Tab key.
inline void type_into(TNumEdit* edit, const QString& text) {
    focus(edit);
    edit->selectAll();
    type_keys(edit, text);
    focus_out(edit, Qt::TabFocusReason);
}

// Setters write to the line at once; these tests look at what is written, not when, so the
// protocol's pauses take no time.
class ParametersTest : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        set_pauses_skipped(true);
    }
    void TearDown() override {
        PanelsTest::TearDown();
        set_pauses_skipped(false);
    }

    // The window as start-up makes it: the modules, then the dialogs.
    void make_window(QStringList arguments = {"lantera", "duro"}) {
        main_form_options_t options;
        options.modules = more_modules;
        options.modules[static_cast<int>(module_id::Parameters)] = make_parameters_tab;
        options.arguments = std::move(arguments);
        options.io = [this] { return line.io(); };
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
        make_injector_type_config_form(*form);
        make_injectors_heating_form(*form);
        make_reserve_glass_settings_form(*form);
    }

    parameters_tab_t& tab() {
        return dynamic_cast<parameters_tab_t&>(form->Module(module_id::Parameters));
    }
    TInjectorTypeConfigForm& injector_dialog() {
        return *qobject_cast<TInjectorTypeConfigForm*>(
            form->Dialog(dialog_id::InjectorTypeConfigForm));
    }
    TInjectorsHeatingForm& heating_dialog() {
        return *qobject_cast<TInjectorsHeatingForm*>(form->Dialog(dialog_id::InjectorsHeatingForm));
    }
    TReserveGlassSettingsForm& glass_dialog() {
        return *qobject_cast<TReserveGlassSettingsForm*>(
            form->Dialog(dialog_id::ReserveGlassSettingsForm));
    }

    // A tab module the window gets besides Parameters.
    void add_module(module_id id, module_factory_t make) {
        more_modules[static_cast<int>(id)] = std::move(make);
    }
    std::array<module_factory_t, module_count> more_modules{};

    static std::int32_t word(int i) { return parameter_image().param_words[i]; }
    static void set_word(int i, std::int32_t value) { parameter_image().param_words[i] = value; }
};
