/*
 * Holds a settings file as one line_t per line, each keeping its raw text along with the section,
 * key and value parsed from it. set_text builds the lines, and load feeds it the decoded file.
 * Lookups scan the lines in order through find_section, section_end and find_key. Writes either
 * rebuild one line's raw text or insert new lines. text() joins the raw lines again with the
 * file's own line end, and save writes that. Every lookup stops at the first header with a given
 * name, so keys under a later duplicate header are seen only by sections and erase_section.
 */
#include "platform/ini_file.h"

#include <QLocale>
#include <QStringDecoder>

#include "platform/format_float.h"
#include "platform/regular_file_qt.h"

namespace {

// Both section names and key names are matched through this, so "Main" and "MAIN" are the same
// section.
bool same_name(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names and values are single-line by nature; a line break would split the entry on the next
// read, so it becomes a blank.
QString one_line(const QString& s) {
    QString out = s;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// A value wrapped in a matching pair of quotes is read without them, as the system's profile
// reader does.
QString unquoted(const QString& v) {
    // At least two characters are needed, so a lone quote is kept as it is; "\"a b\"" reads as a
    // b, while "\"abc'" is kept whole because its quotes do not match.
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

}  // namespace

ini_file::ini_file(QString path) : path_(std::move(path)) {}

bool ini_file::load(QString* error) {
    QByteArray bytes;
    QString why;
    switch (read_regular_file(path_, bytes, &why)) {
        case regular_file_status_t::ok:
            break;
        case regular_file_status_t::missing:
            lines_.clear();
            return true;
        case regular_file_status_t::not_regular:
        case regular_file_status_t::too_large:
        case regular_file_status_t::cannot_open:
        case regular_file_status_t::read_failed:
            if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path_, why);
            return false;
    }
    // Our own saves are UTF-8; a file edited by hand in a Western editor may be Latin-1, which
    // is read byte for byte rather than rejected.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder is stateless and works on the whole file. Invalid UTF-8 sets hasError, and
    // Latin-1 then maps each byte to one character, so this fallback cannot fail.
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // A leading byte-order mark is dropped; otherwise the first line would not start with '[' and
    // its header would be missed.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    set_text(text);
    return true;
}

void ini_file::set_text(const QString& text) {
    lines_.clear();
    // One CRLF anywhere is enough for text() to write CRLF after every line.
    crlf_ = text.contains(QLatin1String("\r\n"));
    QStringList raw = text.split(QLatin1Char('\n'));
    // Text that ends in a newline splits with an empty last piece ("a\n" gives "a" and "").
    // Dropping that piece stops each round trip from adding a blank line.
    if (!raw.isEmpty() && raw.back().isEmpty()) raw.removeLast();
    QString section;
    for (QString& r : raw) {
        if (r.endsWith(QLatin1Char('\r'))) r.chop(1);
        line_t line;
        line.raw = r;
        const QString t = r.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            int close = t.indexOf(QLatin1Char(']'));
            // A header with no ']' takes the rest of the line as its name, so "[abc" names abc;
            // for "[x]", close is 2 and mid(1, 1) gives x.
            if (close < 0) close = t.size();
            line.kind = line_t::header;
            line.section = t.mid(1, close - 1).trimmed();
        } else if (!t.startsWith(QLatin1Char(';'))) {
            const int eq = t.indexOf(QLatin1Char('='));
            // eq > 0 means a line that starts with '=' has no key and is kept as an "other" line.
            if (eq > 0) {
                line.kind = line_t::entry;
                line.key = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
                if (line.key.isEmpty()) line.kind = line_t::other;
            }
        }
        // Lines of every kind are stored, so that text() gives back comments and blank lines where
        // they stood.
        lines_.push_back(std::move(line));
    }
}

QString ini_file::text() const {
    const QLatin1String eol(crlf_ ? "\r\n" : "\n");
    QString out;
    for (const line_t& l : lines_) {
        out += l.raw;
        out += eol;
    }
    return out;
}

// Returns the first matching header, so a later header with the same name is never found here.
int ini_file::find_section(const QString& section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == line_t::header && same_name(lines_[i].section, section))
            return int(i);
    return -1;
}

int ini_file::section_end(int h) const {
    // Runs to the next header or the end; with headers at 0 and 4, section_end(0) is 4.
    size_t i = size_t(h) + 1;
    while (i < lines_.size() && lines_[i].kind != line_t::header) ++i;
    return int(i);
}

int ini_file::find_key(const QString& section, const QString& key) const {
    const int h = find_section(section);
    if (h < 0) return -1;
    const int end = section_end(h);
    // Only the first section of that name is searched, from the line after its header to
    // section_end.
    for (int i = h + 1; i < end; ++i)
        if (lines_[size_t(i)].kind == line_t::entry && same_name(lines_[size_t(i)].key, key))
            return i;
    return -1;
}

QString ini_file::read_string(const QString& section, const QString& key,
                              const QString& def) const {
    const int i = find_key(section, key);
    return i < 0 ? def : unquoted(lines_[size_t(i)].value);
}

int ini_file::read_integer(const QString& section, const QString& key, int def) const {
    const int i = find_key(section, key);
    if (i < 0) return def;
    // Whole decimal numbers only: "12abc", "1.5" or "0x10" are not numbers here.
    int n = 0;
    return parse_decimal_int(unquoted(lines_[size_t(i)].value), &n) ? n : def;
}

bool ini_file::read_bool(const QString& section, const QString& key, bool def) const {
    // The default is passed on as 1 or 0, so text that is not a number gives def back; "2" reads
    // as true, "yes" as def.
    return read_integer(section, key, def ? 1 : 0) != 0;
}

double ini_file::read_float(const QString& section, const QString& key, double def) const {
    const int i = find_key(section, key);
    if (i < 0) return def;
    QString v = unquoted(lines_[size_t(i)].value).trimmed();
    // A ',' becomes '.', so "1,5" reads as 1.5 in the C locale; "1,234.5" turns into "1.234.5",
    // which fails and gives def.
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale::c().toDouble(v, &ok);
    return ok ? d : def;
}

void ini_file::write_string(const QString& section_in, const QString& key_in,
                            const QString& value_in) {
    // Names are made single-line and trimmed just as set_text would parse them, so a later lookup
    // finds what was written.
    const QString section = one_line(section_in).trimmed();
    const QString key = one_line(key_in).trimmed();
    const QString value = one_line(value_in);
    line_t entry;
    entry.kind = line_t::entry;
    entry.key = key;
    // The raw line keeps the value's blanks as given, while the stored value is trimmed, as it
    // would be after a re-read.
    entry.value = value.trimmed();

    const int existing = find_key(section, key);
    if (existing >= 0) {
        line_t& l = lines_[size_t(existing)];
        // The line is rebuilt from the key as spelled in the file, so writing "key" over "Key=old"
        // gives "Key=new"; anything else that was on the line is lost.
        l.raw = l.key + QLatin1Char('=') + value;
        l.value = entry.value;
        return;
    }
    entry.raw = key + QLatin1Char('=') + value;
    const int h = find_section(section);
    if (h >= 0) {
        // After the section's last entry, so that comments and blank lines that close the
        // section stay below it.
        int at = h;
        const int end = section_end(h);
        for (int i = h + 1; i < end; ++i)
            if (lines_[size_t(i)].kind == line_t::entry) at = i;
        lines_.insert(lines_.begin() + at + 1, std::move(entry));
        return;
    }
    // A blank line goes before a new section unless the file is empty or already ends with a blank
    // line.
    if (!lines_.empty() && !lines_.back().raw.trimmed().isEmpty()) lines_.push_back(line_t{});
    line_t header;
    header.kind = line_t::header;
    header.section = section;
    header.raw = QLatin1Char('[') + section + QLatin1Char(']');
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(entry));
}

void ini_file::write_integer(const QString& section, const QString& key, int value) {
    write_string(section, key, QString::number(value));
}

void ini_file::write_bool(const QString& section, const QString& key, bool value) {
    // 1 and 0 are what read_bool reads back through read_integer.
    write_string(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void ini_file::write_float(const QString& section, const QString& key, double value) {
    // Always '.', whatever the locale, so the file reads back anywhere.
    write_string(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool ini_file::section_exists(const QString& section) const {
    return find_section(section) >= 0;
}

bool ini_file::value_exists(const QString& section, const QString& key) const {
    return find_key(section, key) >= 0;
}

QStringList ini_file::section_keys(const QString& section) const {
    QStringList keys;
    const int h = find_section(section);
    if (h < 0) return keys;
    const int end = section_end(h);
    for (int i = h + 1; i < end; ++i)
        if (lines_[size_t(i)].kind == line_t::entry) keys.append(lines_[size_t(i)].key);
    return keys;
}

QStringList ini_file::sections() const {
    QStringList names;
    for (const line_t& l : lines_)
        if (l.kind == line_t::header) names.append(l.section);
    return names;
}

void ini_file::erase_section(const QString& section) {
    // Every copy of the section goes, so that a later duplicate does not surface in its place.
    for (int h = find_section(section); h >= 0; h = find_section(section))
        lines_.erase(lines_.begin() + h, lines_.begin() + section_end(h));
}

void ini_file::erase_key(const QString& section, const QString& key) {
    const int i = find_key(section, key);
    // Only the first match is removed, and only from the first section of that name.
    if (i >= 0) lines_.erase(lines_.begin() + i);
}

bool ini_file::save(QString* error) const {
    QString why;
    // The text is written as UTF-8 with no byte-order mark, which is what load tries first.
    if (save_regular_file(path_, text().toUtf8(), &why) == save_file_status_t::ok) return true;
    if (error) *error = QStringLiteral("%1: %2").arg(path_, why);
    return false;
}
