#include "printout/print_lines.h"

#include <QByteArray>
#include <QStringList>

#include "platform/format_float.h"

QString report_ms(double value) {
    return format_float(QStringLiteral("#0.00"), value);
}

namespace {

// A time format as QLocale reads it: fields (runs of one ASCII letter, "HH", "AP", "t") and
// the characters shown as they stand, quoted or not.
struct format_piece_t {
    QString text;
    bool field = false;
};

std::vector<format_piece_t> format_pieces(const QString& format) {
    std::vector<format_piece_t> pieces;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            // "''" is a quote, outside quoted text and inside it.
            if (i + 1 < n && format[i + 1] == u'\'') {
                pieces.push_back({c});
                ++i;
                continue;
            }
            for (++i; i < n; ++i) {
                if (format[i] == u'\'') {
                    if (i + 1 == n || format[i + 1] != u'\'') break;
                    ++i;
                }
                pieces.push_back({format[i]});
            }
        } else if (c.isLetter() && c.unicode() < 0x80) {
            if (!pieces.empty() && pieces.back().field && pieces.back().text.back() == c)
                pieces.back().text += c;
            else
                pieces.push_back({c, true});
        } else {
            pieces.push_back({c});
        }
    }
    return pieces;
}

// The format again, every shown character quoted.
QString format_text(const std::vector<format_piece_t>& pieces) {
    QString out;
    QString shown;
    auto quote = [&] {
        // A quoted text that began with a quote would read as "''".
        qsizetype lead = 0;
        for (; lead < shown.size() && shown[lead] == u'\''; ++lead) out += QStringLiteral("''");
        if (lead < shown.size())
            out += u'\'' + shown.mid(lead).replace(u'\'', QStringLiteral("''")) + u'\'';
        shown.clear();
    };
    for (const format_piece_t& p : pieces) {
        if (!p.field) {
            shown += p.text;
            continue;
        }
        quote();
        out += p.text;
    }
    quote();
    return out;
}

// What only sets a zone apart from the time: blanks, dashes, commas and semicolons.
bool zone_separator(QChar c) {
    return c.isSpace() || c.category() == QChar::Punctuation_Dash ||
           QStringView(u",;\uFF0C\uFF1B\u3001\u060C\u061B").contains(c);
}

// Drops the zone fields and what was there only for the zone: the separators on either side and
// brackets around it. A zone between two fields leaves one blank if it had one beside it.
void drop_zone(std::vector<format_piece_t>& pieces) {
    auto shown = [&](qsizetype i, auto is) {
        return i >= 0 && i < qsizetype(pieces.size()) && !pieces[i].field && is(pieces[i].text[0]);
    };
    auto opening = [](QChar c) { return c.category() == QChar::Punctuation_Open; };
    auto closing = [](QChar c) { return c.category() == QChar::Punctuation_Close; };
    for (qsizetype at = 0; at < qsizetype(pieces.size());) {
        if (!pieces[at].field || pieces[at].text[0] != u't') {
            ++at;
            continue;
        }
        pieces.erase(pieces.begin() + at);
        bool blank = false;
        for (;;) {
            for (; shown(at - 1, zone_separator); --at) {
                blank = blank || pieces[at - 1].text[0].isSpace();
                pieces.erase(pieces.begin() + at - 1);
            }
            while (shown(at, zone_separator)) {
                blank = blank || pieces[at].text[0].isSpace();
                pieces.erase(pieces.begin() + at);
            }
            if (!shown(at - 1, opening) || !shown(at, closing)) break;
            pieces.erase(pieces.begin() + at - 1, pieces.begin() + at + 1);
            --at;
        }
        if (blank && at > 0 && at < qsizetype(pieces.size()))
            pieces.insert(pieces.begin() + at, {QStringLiteral(" ")});
    }
}

// Some locales (zh_TW) start the time with a day period ("B", or "b") that QLocale does not
// know and would print as the letter itself; its own AM/PM field says the same, and makes "h"
// the 12-hour clock that the locale's "h" means.
void name_day_periods(std::vector<format_piece_t>& pieces) {
    for (format_piece_t& p : pieces)
        if (p.field && (p.text[0] == u'B' || p.text[0] == u'b')) p.text = QStringLiteral("AP");
}

// The long time format as the report prints it: without the zone, every field one QLocale knows.
QString report_time_format(const QString& format) {
    std::vector<format_piece_t> pieces = format_pieces(format);
    drop_zone(pieces);
    name_day_periods(pieces);
    return format_text(pieces);
}

// The text set apart from the row around it (first-strong isolate): laid out as its own first
// letter or mark says, as one piece in the row's order. So the right-to-left marks and letters
// of a date or a day period neither turn the whole row right to left, putting its colon at the
// far end, nor move the time before the date.
QString isolated(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

}  // namespace

QString report_date_time(const QLocale& locale, const QDateTime& when) {
    return isolated(locale.toString(when.date(), QLocale::ShortFormat)) + QLatin1Char(' ') +
           isolated(locale.toString(when.time(),
                                    report_time_format(locale.timeFormat(QLocale::LongFormat))));
}

namespace {

class report_builder_t {
  public:
    report_builder_t(const ReportTexts& texts, PrintLines& lines) : t_(texts), lines_(lines) {}

    void add(int indent, const QString& caption, const QString& value = {}) {
        lines_.push_back({QString(indent, QLatin1Char(' ')) + caption, value});
    }
    // Caption of one control, shown value of another.
    void pair(int indent, const char* label, const char* value_control) {
        add(indent, shown(label), shown(value_control));
    }
    // A line whose caption lists the elements, each followed by "; ".
    void list(int indent, const std::vector<QString>& elements) {
        add(indent, {});
        for (const QString& e : elements) lines_.back().caption += e + QStringLiteral("; ");
    }
    QString shown(const char* control) const { return t_.shown(QString::fromLatin1(control)); }
    QString text(TextId id) const { return t_.text(id); }
    QString cell(const char* grid, int col, int row) const {
        return t_.cell(QString::fromLatin1(grid), col, row);
    }
    QString item(const char* combo, int index) const {
        return t_.item(QString::fromLatin1(combo), index);
    }

  private:
    const ReportTexts& t_;
    PrintLines& lines_;
};

void header_and_car_data(report_builder_t& b, const ReportFacts& f) {
    b.add(0, b.text(20237_tid));
    b.add(0, b.text(20236_tid), f.date_time);
    b.add(0, b.text(20234_tid),
          QStringLiteral("H:%1 S:%2").arg(f.controller_type).arg(f.controller_version));
    b.add(0, b.shown("CarDataForm"));
    const bool car = f.car_data_present;
    const QString blank = QStringLiteral(" ");
    auto always = [&](const char* label, const char* control) {
        b.add(4, b.shown(label), car ? b.shown(control) : blank);
    };
    if (car) b.pair(4, "LabelRegistractionCode", "EditRegistractionCode");
    always("LabelCylinderArr", "ComboBoxCylinderArr");
    always("LabelCylinderCount", "ComboBoxCylinderCount");
    always("LabelComprCapacity", "ComboBoxComprCapacity");
    always("LabelNozzleDiam", "ComboBoxNozzleDiam");
    if (car) {
        b.add(4, b.text(10813_tid));
        b.pair(6, "LabelYear", "ComboBoxYear");
        b.pair(6, "LabelMonth", "ComboBoxMonth");
        b.pair(6, "LabelDay", "ComboBoxDay");
    }
    always("LabelBrand", "EditBrand");
    always("LabelModel", "EditModel");
    if (car) b.pair(4, "LabelWhoMount", "EditWhoMount");
}

void parameters(report_builder_t& b, const ReportFacts& f) {
    const bool duro = f.family == ReportFamily::duro;
    const bool known = duro || f.family == ReportFamily::pikar;
    b.pair(0, "LabelIgnitionSystemType",
           duro ? "ComboBoxIgnitionSystemTypeDuro" : "ComboBoxIgnitionSystemTypePikar");
    b.pair(0, "LabelRPMSignal", "ComboBoxRPMSignal");
    b.pair(0, "LabelTurbo", "ComboBoxTurbo");
    b.pair(0, "LabelGasKind", "ComboBoxGasKind");
    b.pair(0, "LabelInjectorType", duro ? "ComboBoxInjectorTypeDuro" : "ComboBoxInjectorTypePikar");
    if (f.injector_type == 1 && known) {
        b.pair(4, "LabelMaxInjectionTime", "NumEditMaxInjectionTime");
        b.pair(4, "LabelMinInjectionOpen", "NumEditMinInjectionOpen");
        b.pair(4, "LabelFullInjectionOpen", "NumEditFullInjectionOpen");
        b.pair(4, "LabelPercentageSustain", "NumEditPercentageSustain");
        b.pair(4, "LabelInjectionDelay", "NumEditInjectionDelay");
    }
    if (duro) {
        b.pair(0, "LabelLambdaProbe1", "ComboBoxLambdaProbe1");
        b.pair(0, "LabelLambdaProbe2", "ComboBoxLambdaProbe2");
    }
    b.pair(0, "LabelRedTempSensor", "ComboBoxRedTempSensor");
    b.pair(0, "LabelRedUnderpressure", "ComboBoxRedUnderpressure");
    b.pair(0, "LabelReserveGlassType",
           duro ? "ComboBoxReserveGlassTypeDuro" : "ComboBoxReserveGlassTypePikar");
    if (duro && f.reserve_glass_type == 3) {
        b.add(4, b.shown("ComboBoxGlassType"));
        QStringList thresholds;
        for (const char* e : {"NumEditReserveTreshold", "NumEdit1Per4Treshold",
                              "NumEdit2Per4Treshold", "NumEdit3Per4Treshold"})
            thresholds << b.shown(e);
        b.add(4, b.text(20235_tid), thresholds.join(QStringLiteral("; ")));
        b.pair(4, "LabelReserveGlassRefreshing", "NumEditReserveGlassRefreshing");
    }
}

void obd(report_builder_t& b, const ReportFacts& f) {
    if (!f.obd_interface_present) return;
    b.add(0, b.text(17013_tid), b.text(18009_tid));
    if (f.obd_found) {
        b.add(4, b.text(20238_tid), b.shown("LabelLeftPanelOBDKind"));
        if (f.vin_valid) b.add(4, b.text(20177_tid), f.vin);
    } else {
        b.add(4, b.text(20239_tid));
    }
}

void switching(report_builder_t& b, const ReportFacts& f) {
    b.pair(0, "LabelSwitchToGasTemperature", "NumEditSwitchToGasTemperature");
    b.pair(0, "LabelSwitchToGasRPM", "NumEditSwitchToGasRPM");
    b.pair(0, "LabelSwitchToGasDelay", "NumEditSwitchToGasDelay");
    b.pair(0, "LabelCylinderSwitchTime", "ComboBoxCylinderSwitchTime");
    b.pair(0, "LabelInjectorsHeating", "ComboBoxInjectorsHeating");
    if (f.injectors_heating_level == 5) {
        b.pair(4, "LabelInjectorsHeatingImpulse", "NumEditInjectorsHeatingImpulse");
        b.pair(4, "LabelInjectorsHeatingTime", "NumEditInjectorsHeatingTime");
        b.pair(4, "LabelInjectorsHeatingTemperature", "NumEditInjectorsHeatingTemperature");
    }
    if (f.switch_to_petrol_max_rpm_on)
        b.add(0, b.text(10353_tid), b.shown("NumEditSwitchToPetrolMaxRPM"));
    else
        b.pair(0, "LabelSwitchToPetrolMaxRPMOn", "ComboBoxSwitchToPetrolMaxRPMOn");
    b.pair(0, "LabelSwitchToPetrolPressure", "NumEditSwitchToPetrolPressure");
    b.pair(0, "LabelSwitchToPetrolDelay", "NumEditSwitchToPetrolDelay");
    b.pair(0, "LabelSwitchToPetrolGasMinTemperature", "ComboBoxSwitchToPetrolGasMinTemperature");
}

void correction_maps(report_builder_t& b, const ReportFacts& f) {
    static const char kind_group[] = "GroupBoxMap2DMixtEnrichmentCorrKind";
    static const char kind_combo[] = "ComboBoxMap2DMixtEnrichmentCorrKind";
    static const char single[] = "GroupBoxMapSingleEnrichment";
    static const char grid3d[] = "StringGridMap3D";
    b.add(0, b.text(10352_tid), report_ms(f.idle_inj_time_corr));
    auto column = [&](const char* grid, int col, int from, int to) {
        std::vector<QString> out;
        for (int r = from; r <= to; ++r) out.push_back(b.cell(grid, col, r));
        return out;
    };
    auto row = [&](const char* grid, int r, int from, int to) {
        std::vector<QString> out;
        for (int c = from; c <= to; ++c) out.push_back(b.cell(grid, c, r));
        return out;
    };
    if (f.corr_kind == 0) {
        b.add(0, b.shown(kind_group), b.item(kind_combo, 0));
        b.pair(0, single, "NumEditMapSingleEnrichment");
    } else if (f.corr_kind == 2) {
        b.add(0, b.shown(kind_group), b.item(kind_combo, 1));
        b.add(0, b.text(20240_tid));
        b.list(4, column(grid3d, 0, 1, 11));
        b.add(0, b.shown(single));
        // All twelve stored corrections: the last one lies beyond the last injection-time point.
        b.list(4, row("StringGridMap2D", 0, 0, 11));
    } else {
        b.add(0, b.shown(kind_group), b.item(kind_combo, 2));
        b.add(0, b.text(20240_tid));
        b.list(4, column(grid3d, 0, 1, 11));
        b.add(0, b.text(20241_tid));
        b.list(4, row(grid3d, 0, 1, 6));
        b.add(0, b.shown(single));
        for (int r = 1; r <= 12; ++r) b.list(4, row(grid3d, r, 1, 7));
    }
}

void advanced(report_builder_t& b, const ReportFacts& f) {
    if (!f.coi_injectors.empty()) {
        QString numbers;
        for (int n : f.coi_injectors) numbers += QString::number(n) + QStringLiteral("; ");
        b.add(0, b.shown("LabelAdvancedCOITitle"), numbers);
        b.pair(0, "LabelAdvancedCOI", "NumEditAdvancedCOI");
    }
    b.add(0, b.shown("LabelAdvancedISPTitle"), report_ms(f.isp_time));
    b.add(0, b.shown("LabelAdvancedMFTitle"), b.shown("AbLEDAdvancedMFActive"));
    if (f.mf_active) {
        b.pair(4, "LabelAdvancedMFMinInjTime", "NumEditAdvancedMFMinInjTime");
        b.pair(4, "LabelAdvancedMFMinRPM", "NumEditAdvancedMFMinRPM");
        b.add(4, b.shown("GroupBoxAdvancedMFDT"), report_ms(f.mf_dt));
    }
    b.add(0, b.shown("LabelAdvancedMapGasTitle"), b.shown("AbLEDAdvancedMapGasActive"));
    if (f.map_gas_active) {
        auto edits = [&](const char* stem, int count) {
            std::vector<QString> out;
            for (int k = 1; k <= count; ++k)
                out.push_back(b.shown((QByteArray(stem) + QByteArray::number(k)).constData()));
            return out;
        };
        b.add(4, b.text(20243_tid));
        b.list(6, edits("NumEditAdvancedMapGasChP", 5));
        b.add(4, b.shown("LabelAdvancedMapGasVal"));
        b.list(6, edits("NumEditAdvancedMapGasVal", 6));
    }
}

// Captions lose trailing blanks, and a trailing colon where a value column follows.
void trim_captions(PrintLines& lines) {
    auto chop_blanks = [](QString& s) {
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    };
    for (PrintLine& line : lines) {
        chop_blanks(line.caption);
        if (!line.caption.isEmpty() && line.caption.endsWith(QLatin1Char(':')) &&
            !line.value.isEmpty()) {
            line.caption.chop(1);
            chop_blanks(line.caption);
        }
    }
}

}  // namespace

void BuildPrintLines(const ReportFacts& facts, const ReportTexts& texts, PrintLines& lines) {
    report_builder_t b(texts, lines);
    header_and_car_data(b, facts);
    parameters(b, facts);
    obd(b, facts);
    switching(b, facts);
    correction_maps(b, facts);
    advanced(b, facts);
    trim_captions(lines);
}
