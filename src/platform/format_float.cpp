/*
 * Formats long double values by a picture format of up to three ';'-separated sections (positive,
 * negative, zero) built of '0' and '#' placeholders, ',' for grouping, '.' for the point and
 * quoted literals, and parses locale-formatted numbers back. format_float splits the format, takes
 * the chosen section apart into a picture_t, rounds the magnitude to that picture's decimals as
 * digit strings and renders them with the locale's separators. Magnitudes of 1e18 or more skip the
 * picture for a scientific form. Both parsers accept only digits, signs, exponent letters and the
 * locale's decimal separator.
 */
#include "platform/format_float.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One picture section, taken apart.
struct picture_t {
    QString prefix;       // literals before the first digit placeholder
    QString middle;       // literals between placeholders (written after the integer digits)
    QString suffix;       // literals after the last placeholder
    int int_zeros = 0;    // '0' placeholders before the decimal point
    int frac_zeros = 0;   // '0' placeholders after the decimal point
    int frac_hashes = 0;  // '#' placeholders after the decimal point (counted up to the last)
    // Set by any ',' before the point; render then separates every three integer digits.
    bool grouping = false;
    // The fraction places the value is rounded to before render trims unforced zeros.
    int decimals() const { return frac_zeros + frac_hashes; }
};

// Splits only at ';' outside quotes and keeps the quote characters, so parse_picture still sees
// the literals; an empty format gives one empty section, so sections[0] always exists.
QStringList split_sections(const QString& format) {
    QStringList sections;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections.append(cur);
    return sections;
}

// Literals before the first placeholder become the prefix; later ones wait in `pending` and join
// the middle if a placeholder or point follows, else become the suffix. An unclosed quote takes
// the rest of the string as literal. E.g. "0.0#' kg'" gives int_zeros 1, frac_zeros 1, frac_hashes
// 1 and suffix " kg".
picture_t parse_picture(const QString& s) {
    picture_t p;
    bool seen_digit = false, seen_point = false;
    QString pending;  // literals not yet known to be middle or suffix
    // For "#.#0#" frac_pos ends at 3 and last_frac_zero at 2, giving frac_zeros 2 and frac_hashes
    // 1.
    int frac_pos = 0, last_frac_zero = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = s.indexOf(c, i + 1);
            const QString lit = s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            (seen_digit ? pending : p.prefix) += lit;
            i = end < 0 ? s.size() : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            p.middle += pending;
            pending.clear();
            seen_digit = true;
            if (seen_point) {
                ++frac_pos;
                if (c == QLatin1Char('0')) last_frac_zero = frac_pos;
                p.frac_hashes = frac_pos;  // fixed up below
            } else if (c == QLatin1Char('0')) {
                ++p.int_zeros;
            }
        } else if (c == QLatin1Char('.') && !seen_point) {
            seen_point = true;
            seen_digit = true;
            p.middle += pending;
            pending.clear();
        } else if (c == QLatin1Char(',') && !seen_point) {
            p.grouping = true;
        } else {
            (seen_digit ? pending : p.prefix) += c;
        }
    }
    p.suffix = pending;
    // Digits after the point: every place up to the last '0' is forced.
    p.frac_zeros = last_frac_zero;
    p.frac_hashes = frac_pos - last_frac_zero;
    return p;
}

// |value| as decimal digits rounded half away from zero to `decimals` places: the integer part
// and exactly `decimals` fraction digits.
void round_digits(long double value, int decimals, std::string* int_part, std::string* frac) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
    const std::string sci(buf, res.ptr);
    // sci = d.ddddddddddddddddde±x
    std::string digits;
    digits += sci[0];
    const size_t e = sci.find('e');
    digits += sci.substr(2, e - 2);
    int exponent = std::stoi(sci.substr(e + 1));
    // value = 0.<digits> * 10^(exponent + 1); a leading zero digit leaves room for a carry.
    digits.insert(digits.begin(), '0');
    exponent += 1;
    // E.g. 9.996 to 2 places: digits "0999600…", exponent 1, keep 4; the dropped '6' rounds "0999"
    // up to "1000", read as integer "10" and fraction "00".
    const int keep = exponent + 1 + decimals;  // digits of `digits` that stay
    // Where even the leading '0' would be dropped the value rounds to zero; at keep 0 the dropped
    // digit is that '0', so it never rounds up.
    if (keep < 0) {
        digits.assign(1, '0');
    } else if (keep < int(digits.size())) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
            if (i >= 0) ++digits[size_t(i)];  // the leading '0' always absorbs the carry
        }
    }
    // digits now stand for 0.<digits> * 10^(exponent + 1); pad to the full length.
    const int total = exponent + 1 + decimals;
    if (total > 0 && int(digits.size()) < total)
        digits.append(size_t(total - int(digits.size())), '0');
    const int int_len = exponent + 1;
    int_part->clear();
    frac->clear();
    for (int i = 0; i < int(digits.size()) && i < total; ++i)
        (i < int_len ? *int_part : *frac) += digits[size_t(i)];
    // A value below the first kept place leaves the fraction short at the front.
    if (int(frac->size()) < decimals) frac->insert(0, size_t(decimals) - frac->size(), '0');
    // A zero integer part comes back empty, which format_float's zero test and render's int_zeros
    // padding depend on.
    const size_t nz = int_part->find_first_not_of('0');
    *int_part = nz == std::string::npos ? std::string() : int_part->substr(nz);
}

// Fifteen significant digits with trailing fraction zeros, a '+' sign and leading exponent zeros
// removed, at least one exponent digit kept: 1.5e20 gives "1.5E20".
QString general_form(long double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    if (mant.find('.') != std::string::npos) {
        while (mant.back() == '0') mant.pop_back();
        if (mant.back() == '.') mant.pop_back();
    }
    if (exp[0] == '+') exp.erase(0, 1);
    const bool neg_exp = exp[0] == '-';
    if (neg_exp) exp.erase(0, 1);
    exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
    QString out = QString::fromLatin1(mant);
    out.replace(QLatin1Char('.'), decimal_separator());
    return out + QLatin1Char('E') + (neg_exp ? QStringLiteral("-") : QString()) +
           QString::fromLatin1(exp);
}

QString render(const picture_t& p, const std::string& int_digits, const std::string& frac_digits) {
    QString ip = QString::fromLatin1(int_digits);
    if (ip.size() < p.int_zeros) ip.prepend(QString(p.int_zeros - ip.size(), QLatin1Char('0')));
    // Inserting from the right leaves the positions still to visit unchanged: "1234567" becomes "1
    // 234 567" where the group separator is a space.
    if (p.grouping && ip.size() > 3) {
        const QChar g = group_separator();
        for (qsizetype at = ip.size() - 3; at > 0; at -= 3) ip.insert(at, g);
    }
    QString fp = QString::fromLatin1(frac_digits);
    while (fp.size() > p.frac_zeros && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    QString out = p.prefix + ip + p.middle;
    if (!fp.isEmpty()) out += decimal_separator() + fp;
    return out + p.suffix;
}

}  // namespace

QChar decimal_separator() {
    const QString s = QLocale().decimalPoint();
    // The first character of the locale's decimal point, '.' where the locale gives none.
    return s.isEmpty() ? QLatin1Char('.') : s.front();
}

QChar group_separator() {
    const QString s = QLocale().groupSeparator();
    return s.isEmpty() ? QLatin1Char(' ') : s.front();
}

QString format_float(const QString& format, long double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const bool negative = value < 0;
    // general_form gets the magnitude, so the sign is added here.
    if (std::fabs(value) >= 1e18L)
        return (negative ? QStringLiteral("-") : QString()) + general_form(std::fabs(value));

    const QStringList sections = split_sections(format);
    // A negative value uses the second section only where it exists and is non-empty; that section
    // then writes its own sign, as no '-' is added for it below.
    int section = (negative && sections.size() >= 2 && !sections[1].isEmpty()) ? 1 : 0;
    picture_t pic = parse_picture(sections[section]);
    std::string ip, fp;
    round_digits(value, pic.decimals(), &ip, &fp);
    // E.g. -0.004 with "0.00" rounds to integer "" and fraction "00" and counts as zero.
    const bool zero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    if (zero) {
        // A value that rounds to nothing takes the zero picture, or else the positive one, and
        // never shows a minus sign.
        section = (sections.size() >= 3 && !sections[2].isEmpty()) ? 2 : 0;
        pic = parse_picture(sections[section]);
        // Rounding 0 gives an empty integer part and all-zero fraction at the new picture's
        // decimals.
        round_digits(0, pic.decimals(), &ip, &fp);
        return render(pic, ip, fp);
    }
    const QString text = render(pic, ip, fp);
    return (negative && section == 0) ? QLatin1Char('-') + text : text;
}

// Group separators and any other character fail; the locale's decimal separator becomes '.'. One
// leading sign is taken here, as from_chars does not accept '+'.
bool parse_locale_float(const QString& text, long double* out) {
    const QString t = text.trimmed();
    const QChar sep = decimal_separator();
    std::string s;
    s.reserve(size_t(t.size()));
    for (const QChar c : t) {
        if (c == sep) {
            s += '.';
        } else if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                   c == QLatin1Char('-') || c == QLatin1Char('e') || c == QLatin1Char('E')) {
            s += char(c.unicode());
        } else {
            return false;
        }
    }
    bool negative = false;
    size_t start = 0;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        start = 1;
    }
    // Rejects an empty text, a lone sign and a second sign such as "+-5".
    if (start >= s.size() || s[start] == '+' || s[start] == '-') return false;
    long double v = 0;
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    // The whole text must be read: "1.5e" stops after "1.5" and fails.
    if (res.ec != std::errc() || res.ptr != last) return false;
    *out = negative ? -v : v;
    return true;
}

bool parse_decimal_int(const QString& text, int* out) {
    const QString t = text.trimmed();
    // 1 where a sign leads, so the digit check starts after it.
    const qsizetype start = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')));
    if (t.size() == start) return false;
    for (qsizetype k = start; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) return false;
    bool ok = false;
    // Out-of-range values leave ok false and `out` untouched.
    const int n = t.toInt(&ok, 10);
    if (ok) *out = n;
    return ok;
}
