#pragma once

#include <QChar>
#include <QString>

// Formats a number with a picture such as "#0", "##0.0", "0.000", "+#0;-#0" or "#0°C":
//   0      a digit that is always shown
//   #      a digit shown only when significant
//   .      the place of the decimal separator (the locale's character is written)
//   ,      thousands grouping (the locale's group separator)
//   ;      separates the pictures for positive, negative and zero values; a negative value
//          formatted with its own picture is written without a minus sign
//   "..."  or '...' literal text; any other character is literal as well
// Values are rounded half away from zero at 18 significant digits first, so that a long double
// such as 2.675 formats as "2.68" with two decimals. Values of 1e18 and above are written in
// the general form with 15 significant digits ("1.18973149535723E4932").
QString format_float(const QString& format, long double value);

// The decimal separator and group separator of the current default locale.
QChar decimal_separator();
QChar group_separator();

// Reads a decimal number written with the locale's decimal separator (an exponent is
// accepted). Returns false, leaving *out alone, for text that is not a number.
bool parse_locale_float(const QString& text, long double* out);

// Reads a whole decimal number (optional sign, surrounding blanks allowed) that fits an int.
bool parse_decimal_int(const QString& text, int* out);
