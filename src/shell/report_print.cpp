// The File menu's print command: gathers the parameter report from the screens as they show it
// and prints it on the printer the user picks.
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtDebug>

#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "link/car_data.h"
#include "link/controller_link.h"
#include "link/parameter_accessors.h"
#include "platform/ab_led.h"
#include "platform/ab_scaled.h"
#include "platform/message_box.h"
#include "platform/string_grid.h"
#include "printout/report_printer.h"
#include "shell/connection.h"
#include "shell/main_form.h"
#include "shell/report_gather.h"
#include "shell/splash_screen.h"
#include "shell/trash_form.h"

namespace {

// Reads a control's shown text by trying the known widget types in order. A null object, or one
// that is none of them and no window, gives an empty string.
QString control_text(const QObject* o) {
    if (!o) return {};
    if (auto* c = qobject_cast<const QComboBox*>(o)) return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(o)) return e->text();
    if (auto* l = qobject_cast<const QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(o)) return g->title();
    if (auto* led = qobject_cast<const TAbLED*>(o)) return led->Caption();
    // Tested last, so a combo box, label or group box that is also a top-level window gives its
    // own text rather than its title.
    if (auto* w = qobject_cast<const QWidget*>(o); w && w->isWindow()) return w->windowTitle();
    return {};
}

// A slider not found under root counts as 0, so the report still builds when the screen holding it
// is not in the window.
double slider_value(const QWidget* root, const char* name) {
    auto* s = root->findChild<ab_scaled_t*>(QString::fromLatin1(name));
    return s ? s->Value() : 0.0;
}

}  // namespace

ReportTexts report_texts_from(const QWidget* root, const lang_data_t* lang) {
    ReportTexts t;
    // The lambdas capture lang and root as pointers, so the texts must not be used after the
    // widget tree under root is gone. With no language table, every text comes back empty.
    t.text = [lang](TextId id) { return lang ? lang->decoded(id) : QString(); };
    t.shown = [root](const QString& name) {
        // findChild searches only descendants, so the root's own name is checked first.
        if (root->objectName() == name) return control_text(root);
        return control_text(root->findChild<QObject*>(name));
    };
    t.item = [root](const QString& name, int index) {
        auto* c = root->findChild<QComboBox*>(name);
        return c ? c->itemText(index) : QString();
    };
    t.cell = [root](const QString& name, int col, int row) {
        auto* g = root->findChild<TStringGrid*>(name);
        return g ? g->Cells(col, row) : QString();
    };
    return t;
}

ReportFacts report_facts_from(const QWidget* root) {
    ReportFacts f;
    f.family = is_duro_family()    ? ReportFamily::duro
               : is_pikar_family() ? ReportFamily::pikar
                                   : ReportFamily::other;
    f.controller_type = controller_type();
    f.controller_version = controller_version();
    f.date_time = report_date_time(QLocale::system(), QDateTime::currentDateTime());
    f.car_data_present = car_data_present();
    f.injector_type = injector_type();
    f.reserve_glass_type = reserve_glass_type();
    f.injectors_heating_level = injectors_heating_level();
    f.switch_to_petrol_max_rpm_on = switch_to_petrol_max_rpm_on();
    f.corr_kind = mixt_enrichment_corr_kind();
    // Injectors 1 to 8 with their flag set go into the list in order; with an empty mask the
    // per-injector calls are skipped and the list stays empty.
    if (coi_injector_mask() != 0)
        for (int n = 1; n <= 8; ++n)
            if (coi_injector(n)) f.coi_injectors.push_back(n);
    f.mf_active = mf_active();
    f.map_gas_active = map_gas_active();
    f.obd_interface_present = obd_interface_present();
    f.obd_found = obd_state() == ObdState::found;
    // The VIN text is fetched only when PID 30's status is 1; otherwise vin stays empty and
    // vin_valid is false.
    f.vin_valid = obd_pid_status(30) == 1;
    if (f.vin_valid) f.vin = obd_pid_text(QString(), 30, 0);
    f.idle_inj_time_corr = slider_value(root, "AbHSliderMap2DIdleInjTimeCorr");
    f.isp_time = slider_value(root, "AbHSliderAdvancedISPT");
    f.mf_dt = slider_value(root, "AbHSliderAdvancedMFDT");
    return f;
}

PrintLines gather_report(const QWidget* root) {
    PrintLines lines;
    BuildPrintLines(report_facts_from(root), report_texts_from(root, &current_language_table()),
                    lines);
    return lines;
}

void TMainForm::MenuPrintClick() {
    // Without a connection the command returns at once, with no message.
    if (!is_connected()) return;
    const lang_data_t& lang = current_language_table();
    // With no default printer the user gets an error box and the print dialog never opens.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        message_box(lang.decoded(20232_tid), lang.decoded(20231_tid), MB_ICONERROR);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Printing to a PDF file is how installers often keep the report.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Cancel leaves without printing.
    if (dialog.exec() != QDialog::Accepted) return;
    PrintReport(printer);
}

void TMainForm::PrintReport(QPrinter& printer) {
    // The report is gathered at print time, after the dialog closes, so it carries the values the
    // screens show at that moment.
    const PrintLines lines = gather_report(this);
    QString why;
    // The splash screen's logo is passed when there is a splash screen; otherwise an empty pixmap
    // is passed.
    if (print_report(printer, lines, SplashScreen ? SplashScreen->GetLogoBitmap() : QPixmap(),
                     &why))
        return;
    // A failure while printing to a file is reported with its reason through the operation-failed
    // message. A failure on a real printer logs the reason, and the user sees only the general
    // error box.
    if (!printer.outputFileName().isEmpty()) {
        show_operation_failed(LocalizedTexts, why);
        return;
    }
    qWarning() << "printing failed:" << why;
    const lang_data_t& lang = current_language_table();
    message_box(lang.decoded(20314_tid), lang.decoded(20231_tid), MB_ICONERROR);
}
