// A main window with the program's Diagnostic tab and its two description windows, on a scripted
// line or on the real serial code, and the ways an installer works the tab.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "diagnostic_tabs/describe_forms.h"
#include "diagnostic_tabs/diagnostic_tab.h"
#include "diagnostic_tabs/diagnostic_tabs.h"
#include "diagnostics/controller_errors.h"
#include "platform/ab_led.h"
#include "platform/string_grid.h"
#include "shell_panels/panels_fixture.h"

class DiagnosticTest : public PanelsTest {
  protected:
    void make_window(QStringList arguments = {"lantera", "duro"}, bool real_line = false) {
        main_form_options_t options;
        options.modules[static_cast<int>(module_id::Diagnostic)] = make_diagnostic_tab;
        options.arguments = std::move(arguments);
        options.io = [this, real_line] { return real_line ? main_loop_io_t::real() : line.io(); };
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
        obd_form =
            static_cast<TDescribeOBDErrorCodesForm*>(make_describe_obd_error_codes_form(*form));
        ecu_form =
            static_cast<TDescribeECUErrorCodesForm*>(make_describe_ecu_error_codes_form(*form));
    }

    diagnostic_tab_t& tab() {
        return dynamic_cast<diagnostic_tab_t&>(form->Module(module_id::Diagnostic));
    }

    // The texts of a grid's rows.
    static QStringList rows(const TStringGrid* grid) {
        QStringList out;
        for (int r = 0; r < grid->RowCount(); ++r) out << grid->Cells(0, r);
        return out;
    }

    // The tab as the installer sees it, at this client size.
    void show_tab(int width = 800, int height = 600) {
        show_at(width, height);
        form->ShowTab("TabDiagnostic");
        QCoreApplication::processEvents();
    }

    QImage paint(QWidget* w) {
        QCoreApplication::processEvents();
        return w->grab().toImage();
    }

    TDescribeOBDErrorCodesForm* obd_form = nullptr;
    TDescribeECUErrorCodesForm* ecu_form = nullptr;
};
