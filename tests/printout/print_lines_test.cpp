#include "printout/print_lines.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTimeZone>
#include <algorithm>

namespace {

// Labels end in ":" as on the screens; values name their control, so a line shows where it
// was read from.
ReportTexts scripted_texts() {
    ReportTexts t;
    t.text = [](TextId id) { return QStringLiteral("T%1").arg(id.value()); };
    t.shown = [](const QString& c) {
        if (c.startsWith(QLatin1String("Label")) || c.startsWith(QLatin1String("GroupBox")))
            return c + QStringLiteral(":");
        return QStringLiteral("<%1>").arg(c);
    };
    t.item = [](const QString& c, int i) { return QStringLiteral("%1#%2").arg(c).arg(i); };
    t.cell = [](const QString&, int c, int r) { return QStringLiteral("%1.%2").arg(c).arg(r); };
    return t;
}

PrintLines build(const ReportFacts& f) {
    PrintLines lines;
    BuildPrintLines(f, scripted_texts(), lines);
    return lines;
}

// Index of the first line whose trimmed caption is `caption`, or -1.
int find(const PrintLines& lines, const QString& caption) {
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const PrintLine& l) { return l.caption.trimmed() == caption; });
    return it == lines.end() ? -1 : int(it - lines.begin());
}

TEST(PrintLinesTest, HeaderAndCarDataWithAndWithoutCarData) {
    ReportFacts f;
    f.controller_type = 7;
    f.controller_version = 21;
    f.date_time = QStringLiteral("14.12.2026 17:10:00");
    PrintLines none = build(f);
    ASSERT_GE(none.size(), 4u);
    EXPECT_EQ(none[0].caption, QStringLiteral("T20237"));
    EXPECT_TRUE(none[0].value.isEmpty());
    EXPECT_EQ(none[1].value, f.date_time);
    EXPECT_EQ(none[2].value, QStringLiteral("H:7 S:21"));
    EXPECT_EQ(none[3].caption, QStringLiteral("<CarDataForm>"));
    // Without car data the always-present rows print a blank value, the others are left out.
    EXPECT_EQ(none[4].caption, QStringLiteral("    LabelCylinderArr"));
    EXPECT_EQ(none[4].value, QStringLiteral(" "));
    EXPECT_EQ(find(none, "LabelRegistractionCode"), -1);
    EXPECT_EQ(find(none, "T10813"), -1);
    EXPECT_EQ(find(none, "LabelWhoMount"), -1);
    EXPECT_EQ(none[find(none, "LabelModel")].value, QStringLiteral(" "));

    f.car_data_present = true;
    PrintLines car = build(f);
    EXPECT_EQ(car[4].value, QStringLiteral("<EditRegistractionCode>"));
    const int date = find(car, "T10813");
    ASSERT_GT(date, 0);
    EXPECT_EQ(car[date].caption, QStringLiteral("    T10813"));
    EXPECT_EQ(car[date + 1].caption, QStringLiteral("      LabelYear"));
    EXPECT_EQ(car[find(car, "LabelModel")].value, QStringLiteral("<EditModel>"));
    EXPECT_EQ(car.size(), none.size() + 6);
}

TEST(PrintLinesTest, FamilyRuleSelectsControlsAndSubItems) {
    struct Case {
        ReportFamily family;
        const char* injector_combo;
        bool injector_settings, lambda, glass_settings;
    } cases[] = {
        {ReportFamily::duro, "<ComboBoxInjectorTypeDuro>", true, true, true},
        {ReportFamily::pikar, "<ComboBoxInjectorTypePikar>", true, false, false},
        {ReportFamily::other, "<ComboBoxInjectorTypePikar>", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.family));
        ReportFacts f;
        f.family = c.family;
        f.injector_type = 1;
        f.reserve_glass_type = 3;
        PrintLines l = build(f);
        EXPECT_EQ(l[find(l, "LabelInjectorType")].value, QString::fromLatin1(c.injector_combo));
        const int max = find(l, "LabelMaxInjectionTime");
        EXPECT_EQ(max >= 0, c.injector_settings);
        if (max >= 0) {
            EXPECT_EQ(max, find(l, "LabelInjectorType") + 1);
            EXPECT_EQ(l[max].caption, QStringLiteral("    LabelMaxInjectionTime"));
        }
        EXPECT_EQ(find(l, "LabelLambdaProbe2") >= 0, c.lambda);
        const int thresholds = find(l, "T20235");
        EXPECT_EQ(thresholds >= 0, c.glass_settings);
        if (thresholds >= 0) {
            EXPECT_EQ(l[thresholds - 1].caption, QStringLiteral("    <ComboBoxGlassType>"));
            EXPECT_EQ(l[thresholds].value,
                      QStringLiteral("<NumEditReserveTreshold>; <NumEdit1Per4Treshold>; "
                                     "<NumEdit2Per4Treshold>; <NumEdit3Per4Treshold>"));
        }
    }
}

TEST(PrintLinesTest, ObdLinesFollowTheLinkState) {
    struct Case {
        bool present;
        bool found;
        bool vin_valid;
        std::vector<QString> captions;  // lines from T17013 on, up to the switching rows
    } cases[] = {
        {false, true, true, {}},
        {true, false, true, {"T17013", "    T20239"}},
        {true, true, false, {"T17013", "    T20238"}},
        {true, true, true, {"T17013", "    T20238", "    T20177"}},
    };
    for (const Case& c : cases) {
        ReportFacts f;
        f.obd_interface_present = c.present;
        f.obd_found = c.found;
        f.vin_valid = c.vin_valid;
        f.vin = QStringLiteral("WVWZZZ1JZXW000001");
        PrintLines l = build(f);
        const int first = find(l, "LabelRedUnderpressure") + 2;  // after the glass type row
        const int end = find(l, "LabelSwitchToGasTemperature");
        std::vector<QString> got;
        for (int i = first; i < end; ++i) got.push_back(l[i].caption);
        EXPECT_EQ(got, c.captions);
        if (c.present && c.found) {
            EXPECT_EQ(l[first].value, QStringLiteral("T18009"));
            EXPECT_EQ(l[first + 1].value, QStringLiteral("LabelLeftPanelOBDKind:"));
        }
        if (c.captions.size() == 3) {
            EXPECT_EQ(l[first + 2].value, f.vin);
        }
    }
}

TEST(PrintLinesTest, CorrectionKindDecidesTheMapLines) {
    struct Case {
        int kind;
        int lines;  // after the idle-correction line, up to the Advanced tab
        const char* kind_item;
    } cases[] = {{0, 2, "ComboBoxMap2DMixtEnrichmentCorrKind#0"},
                 {2, 5, "ComboBoxMap2DMixtEnrichmentCorrKind#1"},
                 {1, 18, "ComboBoxMap2DMixtEnrichmentCorrKind#2"},
                 {3, 18, "ComboBoxMap2DMixtEnrichmentCorrKind#2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ReportFacts f;
        f.corr_kind = c.kind;
        f.idle_inj_time_corr = 0.125;
        PrintLines l = build(f);
        const int idle = find(l, "T10352");
        EXPECT_EQ(find(l, "LabelAdvancedISPTitle") - idle - 1, c.lines);
        EXPECT_EQ(l[idle + 1].value, QString::fromLatin1(c.kind_item));
        if (c.kind == 0) {
            EXPECT_EQ(l[idle + 2].value, QStringLiteral("<NumEditMapSingleEnrichment>"));
        }
        if (c.kind == 2) {
            EXPECT_EQ(
                l[idle + 3].caption,
                QStringLiteral("    0.1; 0.2; 0.3; 0.4; 0.5; 0.6; 0.7; 0.8; 0.9; 0.10; 0.11;"));
            // Every stored 2D correction, the twelfth beyond the last axis point too.
            EXPECT_EQ(l[idle + 5].caption, QStringLiteral("    0.0; 1.0; 2.0; 3.0; 4.0; 5.0; 6.0; "
                                                          "7.0; 8.0; 9.0; 10.0; 11.0;"));
            EXPECT_TRUE(l[idle + 5].value.isEmpty());
        }
        if (c.kind == 3) {
            EXPECT_EQ(l[idle + 5].caption, QStringLiteral("    1.0; 2.0; 3.0; 4.0; 5.0; 6.0;"));
            EXPECT_EQ(l[idle + 18].caption,
                      QStringLiteral("    1.12; 2.12; 3.12; 4.12; 5.12; 6.12; 7.12;"));
        }
    }
}

TEST(PrintLinesTest, AdvancedTabAndTrimming) {
    ReportFacts f;
    f.coi_injectors = {8};
    f.isp_time = 1.005;
    f.mf_active = true;
    f.map_gas_active = true;
    PrintLines l = build(f);
    const int coi = find(l, "LabelAdvancedCOITitle");
    ASSERT_GE(coi, 0);
    EXPECT_EQ(l[coi].value, QStringLiteral("8; "));  // values keep their separator
    EXPECT_EQ(l[coi + 1].caption, QStringLiteral("LabelAdvancedCOI"));
    EXPECT_EQ(find(l, "LabelAdvancedMFMinRPM"), find(l, "LabelAdvancedMFTitle") + 2);
    const int gas = find(l, "T20243");
    EXPECT_EQ(l[gas + 1].caption,
              QStringLiteral("      <NumEditAdvancedMapGasChP1>; <NumEditAdvancedMapGasChP2>; "
                             "<NumEditAdvancedMapGasChP3>; <NumEditAdvancedMapGasChP4>; "
                             "<NumEditAdvancedMapGasChP5>;"));
    // A heading keeps its colon, a line with a value loses it.
    EXPECT_EQ(l[gas + 2].caption, QStringLiteral("    LabelAdvancedMapGasVal:"));
    EXPECT_EQ(l.size(), size_t(gas + 4));

    f.coi_injectors.clear();
    EXPECT_EQ(find(build(f), "LabelAdvancedCOITitle"), -1);
}

TEST(PrintLinesTest, CaptionEndingInBlankColonBlanksLosesAllFour) {
    ReportTexts t = scripted_texts();
    auto shown = t.shown;
    t.shown = [shown](const QString& c) {
        return c == QLatin1String("LabelTurbo") ? QStringLiteral("Turbo :  ") : shown(c);
    };
    PrintLines l;
    BuildPrintLines(ReportFacts{}, t, l);
    EXPECT_EQ(l[find(l, "Turbo")].caption, QStringLiteral("Turbo"));
}

// A text as it is read: without the bidi isolate marks that set pieces of it apart.
QString as_read(QString text) {
    static const QRegularExpression isolate_marks(QStringLiteral("[\\x{2066}-\\x{2069}]"));
    return text.remove(isolate_marks);
}

// The date line carries no time-zone name, wherever the locale puts it: at the end, in front,
// in brackets, after a quoted word; a day period that QLocale does not know shows as its AM/PM
// text, on the 12-hour clock.
TEST(PrintLinesTest, DateLineIsTheShortDateAndTheLongTimeWithoutTheZone) {
    const QDateTime when(QDate(2026, 12, 15), QTime(15, 4, 5), QTimeZone("Europe/Warsaw"));
    const struct {
        const char* locale;
        QString expected;
    } cases[] = {
        {"en_US", "12/15/26 3:04:05 PM"},
        {"de_DE", "15.12.26 15:04:05"},
        {"C", "15 Dec 2026 15:04:05"},
        {"zh_CN", QLocale("zh_CN").toString(when.date(), QLocale::ShortFormat) + " 15:04:05"},
        {"fa_IR", QLocale("fa_IR").toString(when.date(), QLocale::ShortFormat) + " " +
                      QLocale("fa_IR").toString(when.time(), "H:mm:ss")},
        {"bg_BG", QLocale("bg_BG").toString(when.date(), QLocale::ShortFormat) +
                      QString::fromUtf8(" 15:04:05 ч.")},
        {"be_BY", QLocale("be_BY").toString(when.date(), QLocale::ShortFormat) + " 15:04:05"},
        {"zh_HK", QLocale("zh_HK").toString(when.date(), QLocale::ShortFormat) +
                      QString::fromUtf8(" 下午3:04:05")},
        {"nds_DE",
         QLocale("nds_DE").toString(when.date(), QLocale::ShortFormat) + " Klock 15.04:05"},
        {"zh_TW", QString::fromUtf8("2026/12/15 下午3:04:05")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        ASSERT_TRUE(locale.timeFormat(QLocale::LongFormat).contains(QLatin1Char('t')));
        EXPECT_EQ(as_read(report_date_time(locale, when)), c.expected);
    }
}

// The letters a format holds outside quotes (its fields) or inside them.
QString format_letters(const QString& format, bool in_quotes) {
    QString letters;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (quoted == in_quotes && c.unicode() < 0x80 && c.isLetter())
            letters += c;
    }
    return letters;
}

bool has_right_to_left(const QString& text) {
    const auto codes = text.toUcs4();
    return std::any_of(codes.begin(), codes.end(), [](char32_t c) {
        return QChar::direction(c) == QChar::DirR || QChar::direction(c) == QChar::DirAL;
    });
}

// Where the glyphs of row[from, from + length) lie once the row is laid out.
QRectF extent(const QTextLayout& row, qsizetype from, qsizetype length) {
    QRectF r;
    for (const QGlyphRun& g : row.glyphRuns(int(from), int(length))) r |= g.boundingRect();
    return r;
}

// Over every locale: the time as the locale shows it stays, less the zone and what only set the
// zone apart, so no zone name, no empty brackets and no blank, comma or dash at either end; no
// format letter shows as itself; and the row, laid out as the printer draws it (direction from
// its text), reads the separator, the date, the time from left to right whatever right-to-left
// digits, letters or marks the locale writes.
TEST(PrintLinesTest, DateLineOfEveryLocaleKeepsTheTimeLosesTheZoneAndReadsLeftToRight) {
    const QDateTime when(QDate(2026, 12, 15), QTime(15, 47, 29), QTimeZone("Europe/Warsaw"));
    const auto pattern = [](const char* p) {
        return QRegularExpression(QString::fromUtf8(p),
                                  QRegularExpression::UseUnicodePropertiesOption);
    };
    const QString separators = QString::fromUtf8("\\s\\p{Pd},;，；、،؛");
    const QRegularExpression empty_brackets = pattern("\\p{Ps}\\s*\\p{Pe}");
    const QRegularExpression loose_end =
        pattern(QStringLiteral("^[%1\\p{Pe}]|[%1\\p{Ps}]$").arg(separators).toUtf8());
    const QRegularExpression decoration =
        pattern(QStringLiteral("[%1\\p{Ps}\\p{Pe}]").arg(separators).toUtf8());
    const QString qt_time_fields = QStringLiteral("hHmszAaPpt");
    const QFont font(QStringLiteral("Arial"));
    const auto locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 300);
    int zoned = 0;
    int right_to_left = 0;
    for (const QLocale& locale : locales) {
        const QString format = locale.timeFormat(QLocale::LongFormat);
        const QString date_format = locale.dateFormat(QLocale::ShortFormat);
        SCOPED_TRACE((locale.name() + u' ' + format).toStdString());
        // The zone that the long format shows, as the system names it.
        const QString zone = locale.toString(when.time(), QStringLiteral("t"));
        QString time = locale.toString(when.time(), QLocale::LongFormat);
        zoned += time.contains(zone);
        time.remove(zone).remove(decoration);

        // The date, one blank and the time, with nothing but isolate marks around them.
        const QString date = locale.toString(when.date(), QLocale::ShortFormat);
        const QString line = report_date_time(locale, when);
        const qsizetype date_at = line.indexOf(date);
        ASSERT_GE(date_at, 0) << line.toStdString();
        EXPECT_TRUE(as_read(line.left(date_at)).isEmpty()) << line.toStdString();
        const QString after_date = as_read(line.mid(date_at + date.size()));
        ASSERT_TRUE(after_date.startsWith(u' ')) << line.toStdString();
        const QString shown = after_date.mid(1);
        EXPECT_FALSE(shown.contains(zone)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(when.timeZoneAbbreviation())) << shown.toStdString();
        EXPECT_FALSE(shown.contains(empty_brackets)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(loose_end)) << shown.toStdString();
        // Where QLocale knows every field the time is its own, less the zone; the table above
        // holds the day period it does not know.
        const QString fields = format_letters(format, false);
        if (std::all_of(fields.begin(), fields.end(),
                        [&](QChar c) { return qt_time_fields.contains(c); })) {
            EXPECT_EQ(QString(shown).remove(decoration).toStdString(), time.toStdString());
        }

        // A field letter may show only inside a text that a field or a quote puts there.
        QString texts = format_letters(format + date_format, true);
        for (const QString& t :
             {locale.amText(), locale.pmText(), locale.monthName(12),
              locale.monthName(12, QLocale::ShortFormat), locale.standaloneMonthName(12),
              locale.standaloneMonthName(12, QLocale::ShortFormat), locale.dayName(2),
              locale.dayName(2, QLocale::ShortFormat)})
            texts += t + t.toUpper() + t.toLower();
        for (QChar c : format_letters(format + date_format, false)) {
            if (!texts.contains(c)) {
                EXPECT_FALSE(line.contains(c)) << line.toStdString();
            }
        }

        // Laid out after the separator: nothing left of the separator, the date before the time.
        QTextLayout row(QStringLiteral(" : ") + line, font);
        row.beginLayout();
        row.createLine();
        row.endLayout();
        const qsizetype value_at = 3;
        const QRectF colon = extent(row, 1, 1);
        const QRectF date_box = extent(row, value_at + date_at, date.size());
        const qsizetype time_at = line.indexOf(shown, date_at + date.size());
        ASSERT_GE(time_at, 0) << line.toStdString();
        const QRectF time_box = extent(row, value_at + time_at, shown.size());
        EXPECT_LE(colon.right(), std::min(date_box.left(), time_box.left())) << line.toStdString();
        EXPECT_LE(date_box.right(), time_box.left()) << line.toStdString();
        right_to_left += has_right_to_left(line);
    }
    EXPECT_EQ(zoned, locales.size());
    // The right-to-left locales (Arabic, Adlam, Kurdish, Pashto, Sindhi) were among them.
    EXPECT_GT(right_to_left, 40);
}

}  // namespace
