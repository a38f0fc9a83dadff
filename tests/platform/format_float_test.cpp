/*
 * Tests format_float, which renders a long double through a picture string, together with
 * parse_locale_float and parse_decimal_int, which read text back. Each test starts in the C locale
 * through the fixture's c_locale_guard. The guard also restores the default locale afterwards, so
 * the tests that switch to Polish leave no trace on later tests.
 */
#include "platform/format_float.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "locale_guard.h"

namespace {

// The guard is built before each test body and destroyed after it, which undoes any
// QLocale::setDefault call made inside the test.
class FormatFloat : public ::testing::Test {
    c_locale_guard locale_;
};

struct fmt_case_t {
    const char* format;
    long double value;
    const char* expected;
};

TEST_F(FormatFloat, FormatsThePicturesInUse) {
    // The cases cover several rules. Halves round away from zero on both signs. A negative that
    // rounds to zero prints unsigned. ';' splits positive and negative pictures, with zero and
    // rounded zero taking the first. Literal and quoted text is copied. ',' groups thousands.
    // Values too large for plain digits switch to exponent form.
    const fmt_case_t cases[] = {
        {"#0", 12.4L, "12"},
        {"#0", 12.5L, "13"},  // ties go away from zero
        {"#0", -12.5L, "-13"},
        {"#0", 0, "0"},
        {"#0", 999.5L, "1000"},
        {"##0", 7, "7"},
        {"#0.0", 0.25L, "0.3"},
        {"#0.0", -0.25L, "-0.3"},
        {"##0.0", 5, "5.0"},
        {"#0.00", 2.675L, "2.68"},
        {"#0.00", -2.675L, "-2.68"},
        {"#0.00", 0.005L, "0.01"},
        {"#0.00", -0.004L, "0.00"},  // no "-0.00"
        {"0.0", 0.96L, "1.0"},
        {"0.000", 1.0005L, "1.001"},
        {"0.000", 0, "0.000"},
        {"+#0;-#0", 7, "+7"},
        {"+#0;-#0", -7, "-7"},
        {"+#0;-#0", 0, "+0"},
        {"+#0;-#0", -0.4L, "+0"},
        {"#0°C", 21.6L, "22°C"},
        {"#0°C", -5, "-5°C"},
        {"0.00V", 0.4449L, "0.44V"},
        {"#0.0 ms", 1.25L, "1.3 ms"},
        {"\"x=\"#0", 3, "x=3"},
        {"#,##0", 1234567, "1,234,567"},
        {"#.##", 1, "1"},
        {"#0", 100000000000000000.0L, "100000000000000000"},
        {"#0", 1.18973149535723e4932L, "1.18973149535723E4932"},
        {"#0", -1.18973149535723e4932L, "-1.18973149535723E4932"},
    };
    for (const fmt_case_t& c : cases)
        EXPECT_EQ(format_float(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << double(c.value);
}

TEST_F(FormatFloat, WritesTheLocaleDecimalSeparator) {
    // Polish writes ',' as its decimal separator, so the picture's '.' comes out as ','.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(format_float(QStringLiteral("#0.00"), 2.5L), QStringLiteral("2,50"));
    EXPECT_EQ(format_float(QStringLiteral("+#0;-#0"), -3), QStringLiteral("-3"));
}

TEST_F(FormatFloat, ReadsNumbersInTheLocaleForm) {
    long double v = -1;
    EXPECT_TRUE(parse_locale_float(QStringLiteral("12.5"), &v));
    EXPECT_EQ(v, 12.5L);
    EXPECT_TRUE(parse_locale_float(QStringLiteral(" -1e3 "), &v));
    EXPECT_EQ(v, -1000.0L);
    // Empty text, a bare sign, a separator from the wrong locale, repeated points, doubled signs
    // and "inf" are all refused. Surrounding spaces and an exponent are accepted, as shown above.
    for (const char* bad : {"", "-", "12,5", "abc", "1.2.3", "--1", "inf"})
        EXPECT_FALSE(parse_locale_float(QString::fromLatin1(bad), &v)) << bad;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_TRUE(parse_locale_float(QStringLiteral("12,5"), &v));
    EXPECT_EQ(v, 12.5L);
    // Under the Polish default the '.' form is refused, so input must match the current default
    // locale.
    EXPECT_FALSE(parse_locale_float(QStringLiteral("12.5"), &v));
}

TEST_F(FormatFloat, ReadsWholeDecimalNumbersOnly) {
    int n = 0;
    EXPECT_TRUE(parse_decimal_int(QStringLiteral(" -42 "), &n));
    EXPECT_EQ(n, -42);
    // A lone '+', a fraction, trailing letters, a hex prefix and a value past int range each fail.
    for (const char* bad : {"", "+", "4.0", "12abc", "0x10", "99999999999"})
        EXPECT_FALSE(parse_decimal_int(QString::fromLatin1(bad), &n)) << bad;
}

}  // namespace
