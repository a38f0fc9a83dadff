// A main window with the program's own side panels (every tab a module without controls) on a
// scripted line, and the ways to drive them: a reload, a live tick, a size.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>

#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "platform/ab_bar.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/ab_led.h"
#include "platform/ab_meter.h"
#include "platform/ab_thermometer.h"
#include "shell/side_panels.h"
#include "shell_fixture.h"

class PanelsTest : public ShellTest {
  protected:
    void make_panels_form(QStringList arguments = {"lantera", "duro"}) {
        main_form_options_t options;
        options.arguments = std::move(arguments);
        options.io = [this] { return line.io(); };
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
    }

    // The panels' window on the scripted line with more modules of the program, in English.
    void make_form_with(std::initializer_list<std::pair<module_id, module_factory_t>> modules) {
        main_form_options_t options;
        options.arguments = {"lantera", "duro"};
        options.io = [this] { return line.io(); };
        for (const auto& [id, make] : modules) options.modules[static_cast<int>(id)] = make;
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
        language(form->MenuEnglish);
    }
    void make_form_with(module_id id, module_factory_t make) {
        make_form_with({{id, std::move(make)}});
    }

    left_panel_module_t& left() {
        return dynamic_cast<left_panel_module_t&>(form->Module(module_id::LeftPanel));
    }
    right_panel_module_t& right() {
        return dynamic_cast<right_panel_module_t&>(form->Module(module_id::RightPanel));
    }
    down_panel_module_t& down() {
        return dynamic_cast<down_panel_module_t&>(form->Module(module_id::DownPanel));
    }

    // The controller's identification: family and injector count.
    static void identify(std::uint8_t type, bool connected = false) {
        controller_link().controller_type = type;
        controller_link().connected = connected;
    }

    // What a connection or a loaded file brings: every view reloads, the layout follows.
    void reload() {
        form->RaiseChanges(ChangeReload);
        form->RefreshPanels();
    }

    // One tick that read a live record.
    void live_tick() {
        form->PanelsState.LiveFlags = LiveDataRead;
        form->UpdatePanelsLive();
    }

    void set_live_word(int k, std::uint32_t value) { live_data().words[k] = value; }

    // Shows the window with this client size and runs the pass for it.
    void show_at(int client_width, int client_height) {
        form->show();
        QCoreApplication::processEvents();
        const int menu = form->height() - form->ClientArea->height();
        form->resize(client_width, client_height + menu);
        QCoreApplication::processEvents();
        form->FormResize();
    }

    void language(QAction* item) {
        item->trigger();
        QCoreApplication::processEvents();
    }
};
