/*
 * Pure text rules of the numeric field: reading its text as a number, and deciding for each typed
 * character whether it is accepted, dropped or taken as Enter.
 */
#include "platform/num_text.h"

#include "platform/format_float.h"

long double num_text_value(const QString& text) {
    const QChar sep = decimal_separator();
    // Partial entries that typing passes through read as 0 without being parsed.
    if (text.isEmpty() || text == QLatin1String("-") || text == QString(sep) ||
        text == QLatin1String("-.") || text == QLatin1String("-,"))
        return 0;
    long double v = 0;
    return parse_locale_float(text, &v) ? v : 0;
}

int num_text_int(const QString& text) {
    int n = 0;
    return parse_decimal_int(text, &n) ? n : 0;
}

num_key_t num_key_filter(QChar& ch, const QString& text, int sel_start, int sel_length,
                         bool allow_sign, bool allow_double) {
    const char16_t c = ch.unicode();
    // Digits and backspace (8) are always accepted.
    if ((c >= u'0' && c <= u'9') || c == 8) return num_key_t::accept;
    if (c == 13) return num_key_t::enter;
    QString remaining = text;
    // The selection is replaced by the typed character, so it is left out. Example: "1.5" with
    // ".5" selected leaves "1", and a separator is accepted.
    if (sel_length > 0) remaining.remove(sel_start, sel_length);
    if (c == u'.' || c == u',') {
        ch = decimal_separator();
        return (allow_double && !remaining.contains(ch)) ? num_key_t::accept : num_key_t::drop;
    }
    if (c == u'-')
        return (allow_sign && sel_start == 0 && !remaining.contains(QLatin1Char('-')))
                   ? num_key_t::accept
                   : num_key_t::drop;
    return num_key_t::drop;
}
