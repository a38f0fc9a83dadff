#pragma once

#include <QChar>
#include <QString>

// The rules of the numeric entry field that do not need a widget.

// The field's text read as a number: "", "-", a lone decimal separator, "-." and "-," read as
// 0, and so does any text that is not a number.
long double num_text_value(const QString& text);

// The field's text read as a whole number; anything else (a decimal separator included) is 0.
int num_text_int(const QString& text);

enum class num_key_t { accept, drop, enter };

// Decides about one typed character, given the text, the selection it would replace (start and
// length) and what the field allows. "." and "," are turned into the locale's separator in ch.
num_key_t num_key_filter(QChar& ch, const QString& text, int sel_start, int sel_length,
                         bool allow_sign, bool allow_double);
