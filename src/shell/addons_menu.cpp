// The Add-ons menu's controller services (work time, car data) and the Space key's fuel switch.
#include <QAction>

#include "link/controller_link.h"
#include "link/fuel_mode.h"
#include "link/work_time.h"
#include "platform/format_float.h"
#include "platform/message_box.h"
#include "shell/car_data_form.h"
#include "shell/connection.h"
#include "shell/localized_texts.h"
#include "shell/main_form.h"

namespace {

// Where the work-time texts lie in LocalizedTexts::WorkTimeTexts.
enum work_time_text : int {
    // These values are array positions, so their order must follow the localized list, not the
    // order in which the texts are used.
    caption_text = 0,
    time_text = 1,
    share_text = 2,
    on_gas_text = 3,
    on_petrol_text = 4,
    error_text = 5,
    days_text = 6,
    minutes_text = 7,
    seconds_text = 8,
    hours_text = 9,
};

// Formats a counter with the "00" pattern for the time fields.
QString two_digits(std::uint32_t n) {
    return format_float(QStringLiteral("00"), n);
}

// Builds one record: the title line, an indented time line of days, hours, minutes and seconds,
// and a share line in percent, ending with a blank line.
QString record_lines(const LocalizedTexts_t& texts, const QString& title, const WorkTimeCounters& c,
                     double share) {
    const auto& t = texts.WorkTimeTexts;
    return title + " :\n         " + t[time_text] + "\t: " + two_digits(c.days) + " " +
           t[days_text] + " " + two_digits(c.hours) + " " + t[hours_text] + " " +
           two_digits(c.minutes) + " " + t[minutes_text] + " " + two_digits(c.seconds) + " " +
           t[seconds_text] + "  \n         " + t[share_text] +
           "\t: " + format_float(QStringLiteral("00.00"), share) + " [%].\n\n";
}

TCarDataForm* car_data_form(const TMainForm& form) {
    return qobject_cast<TCarDataForm*>(form.Dialog(dialog_id::CarDataForm));
}

}  // namespace

// The first counters are reported as gas and the second as petrol; each share is computed from one
// record's total against the other's.
QString work_time_report(const LocalizedTexts_t& texts, const WorkTimeCounters& first,
                         const WorkTimeCounters& second) {
    QString text = record_lines(texts, texts.WorkTimeTexts[on_gas_text], first,
                                work_time_share(first.total, second.total)) +
                   record_lines(texts, texts.WorkTimeTexts[on_petrol_text], second,
                                work_time_share(second.total, first.total));
    text.chop(2);  // the last record's blank line
    return text;
}

void TMainForm::MenuReadDriverTimeClick() {
    if (!is_connected()) return;
    const auto& t = LocalizedTexts.WorkTimeTexts;
    WorkTimeCounters first;
    WorkTimeCounters second;
    // Both counters are read in one call; if the read fails, only the error text is shown.
    if (!read_work_time(first, second)) {
        message_box(t[error_text], t[caption_text], MB_OK | MB_ICONERROR);
        return;
    }
    message_box(work_time_report(LocalizedTexts, first, second), t[caption_text],
                MB_OK | MB_ICONINFORMATION);
}

void TMainForm::MenuReadCarDataClick() {
    if (!is_connected()) return;
    // qobject_cast gives null if the registered dialog is missing or of another type, and the
    // click is then ignored.
    TCarDataForm* dialog = car_data_form(*this);
    if (!dialog) return;
    // The same dialog serves both reading and changing; the mode set here decides which.
    dialog->SetViewMode();
    ShowModalForm(dialog);
}

void TMainForm::MenuChangeCarDataClick() {
    if (!is_connected()) return;
    TCarDataForm* dialog = car_data_form(*this);
    if (!dialog) return;
    dialog->SetEditMode(true);
    ShowModalForm(dialog);
}

void TMainForm::MenuSpaceSwitchClick() {
    // Nothing goes to a port without a controller.
    if (!MenuAutoPetrolLPGSwitch->isChecked() || !is_connected()) return;
    // Toggles the fuel: on petrol it switches to LPG, otherwise to petrol.
    if (on_petrol())
        switch_to_lpg(true);
    else
        switch_to_petrol(true);
}
