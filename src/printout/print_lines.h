// The parameter report: the connected controller's settings, car data and OBD link as an ordered
// list of caption/value lines, built from facts and texts the caller gathers from the screens.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>
#include <vector>

#include "localization/text_id.h"

struct PrintLine {
    QString caption;  // leading blanks give the level: 0, 4 or 6
    QString value;    // empty: no value column; a single blank still prints the separator
};
using PrintLines = std::vector<PrintLine>;

enum class ReportFamily { duro, pikar, other };

// What decides which lines the report holds, read from the parameter image and the OBD state.
struct ReportFacts {
    ReportFamily family = ReportFamily::other;
    int controller_type = 0;
    int controller_version = 0;
    QString date_time;  // short date, one blank, long time
    bool car_data_present = false;
    int injector_type = 0;
    int reserve_glass_type = 0;
    int injectors_heating_level = 0;
    bool switch_to_petrol_max_rpm_on = false;
    int corr_kind = 0;  // stored kind: 0 one value, 2 the 2D map, anything else the 3D map
    std::vector<int> coi_injectors;  // enabled injector numbers 1..8, ascending
    bool mf_active = false;
    bool map_gas_active = false;
    bool obd_interface_present = false;
    bool obd_found = false;  // the car's OBD link was found
    bool vin_valid = false;
    QString vin;
    double idle_inj_time_corr = 0;  // ms, the Map 2D tab's slider
    double isp_time = 0;            // ms, Advanced tab
    double mf_dt = 0;               // ms, Advanced tab
};

// Where the texts come from: the language table and the controls as the screens show them.
struct ReportTexts {
    std::function<QString(TextId)> text;
    // A label's, group's, lamp's or window's caption; an edit's or combo box's shown text.
    std::function<QString(const QString& control)> shown;
    std::function<QString(const QString& combo, int index)> item;
    std::function<QString(const QString& grid, int col, int row)> cell;
};

// Appends the whole report, header block (lines 0..2) first, then trims the captions.
void BuildPrintLines(const ReportFacts& facts, const ReportTexts& texts, PrintLines& lines);

// "#0.00" with the system's decimal separator.
QString report_ms(double value);

// The report's date line: the locale's short date, one blank, its long time without the
// time-zone name and with its day period named as QLocale can. Each of the two is set apart by
// bidi isolate marks, so that with right-to-left digits, letters or marks the row still reads
// left to right: its caption, the separator, the date, the time.
QString report_date_time(const QLocale& locale, const QDateTime& when);
