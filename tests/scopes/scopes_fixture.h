// A main window with the program's Oscilloscopes tab (and its Parameters tab, whose lambda
// probes regroup the plot) on a scripted line, and the ways an installer works the tab.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "link/parameter_image.h"
#include "platform/paint_box.h"
#include "scopes/oscilloscopes_tab.h"
#include "scopes/scopes.h"
#include "settings_tabs/settings_tabs.h"
#include "shell_panels/panels_fixture.h"
#include "support/layout_faults.h"

class ScopesTest : public PanelsTest {
  protected:
    // On the scripted line, or on the real serial code (counting the live records read).
    int live_records = 0;

    void make_window(QStringList arguments = {"lantera", "duro"}, bool real_line = false) {
        main_form_options_t options;
        options.modules[static_cast<int>(module_id::Parameters)] = make_parameters_tab;
        options.modules[static_cast<int>(module_id::Oscilloscopes)] = make_oscilloscopes_tab;
        options.arguments = std::move(arguments);
        options.io = [this, real_line] {
            if (!real_line) return line.io();
            main_loop_io_t io = main_loop_io_t::real();
            io.read_live_data = [this] {
                const bool read = ::read_live_data();
                live_records += read;
                return read;
            };
            return io;
        };
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
    }

    // A family Duro controller of eight cylinders with two lambda probes of one type, its
    // image loaded.
    void make_duro_window() {
        identify(0x83);
        set_probe_types(1, 1);
        make_window();
        reload();
    }

    QCheckBox* box(const char* name) {
        return form->findChild<QCheckBox*>(QString::fromLatin1(name));
    }

    // The installer checks these boxes in this order.
    void check_boxes(std::initializer_list<const char*> names) {
        for (const char* name : names) box(name)->setChecked(true);
    }

    oscilloscopes_tab_t& tab() {
        return dynamic_cast<oscilloscopes_tab_t&>(form->Module(module_id::Oscilloscopes));
    }

    // The tab as the installer sees it, at this client size.
    void show_tab(int width = 800, int height = 600) {
        // The first showing puts up the tab the settings name, so the tab is chosen after it.
        show_at(width, height);
        form->ShowTab("TabOscilloscopes");
    }

    // Paints the window as the screen would show it now.
    QImage paint() {
        QCoreApplication::processEvents();
        return form->grab().toImage();
    }

    static void set_probe_types(int probe1, int probe2) {
        parameter_image().param_words[param_word::lambda_probe1_type] = probe1;
        parameter_image().param_words[param_word::lambda_probe2_type] = probe2;
    }

    // The boxes the tab lists as checked, by name, oldest first.
    std::vector<std::string> checked() {
        std::vector<std::string> names;
        for (QCheckBox* b : tab().checked_channels) names.push_back(b->objectName().toStdString());
        return names;
    }

    // Layout faults of the tab at its current size.
    void expect_no_layout_faults(const QString& where) {
        test_support::report_layout_faults(test_support::window_layout_faults(
            form->TabOscilloscopes, where, {}, test_support::min_text_pixels_for(*form)));
    }
};
