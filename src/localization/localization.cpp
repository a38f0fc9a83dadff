#include "localization/localization.h"

#include <QtDebug>
#include <limits>
#include <stdexcept>

#include "platform/regular_file_qt.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A line that holds nothing but blanks loses no text, so it is not worth a message.
bool is_blank_line(const QByteArray& line) {
    // A carriage return counts as blank because text_mode only turns CR LF pairs into LF, which
    // leaves a lone CR in the line.
    for (char c : line)
        if (!is_blank(c) && c != '\r') return false;
    return true;
}

// Reads a file whole. False when it cannot be opened, is no regular file or is absurdly large
// (the caller treats that as an empty file; a named pipe or a device is never opened); throws
// when reading fails after the file was opened.
bool read_file(const QString& path, QByteArray& bytes) {
    QString error;
    switch (read_regular_file(path, bytes, &error)) {
        case regular_file_status_t::ok:
            return true;
        case regular_file_status_t::missing:
        case regular_file_status_t::not_regular:
        case regular_file_status_t::too_large:
        case regular_file_status_t::cannot_open:
            return false;
        case regular_file_status_t::read_failed:
            break;
    }
    // The error text from read_regular_file becomes the exception message; load puts the file's
    // path in front of it.
    throw std::runtime_error(error.toStdString());
}

// Leading blanks, an optional sign and decimal digits, like the C library's atoi; false when
// no digit follows.
bool leading_integer(const QByteArray& line, int& value) {
    qsizetype i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    if (i >= line.size() || !is_digit(line[i])) return false;
    long long v = 0;
    for (; i < line.size() && is_digit(line[i]); ++i)
        v = std::min<long long>(v * 10 + (line[i] - '0'), std::numeric_limits<int>::max());
    value = static_cast<int>(negative ? -v : v);
    return true;
}

QString line_list(const std::vector<int>& lines) {
    constexpr std::size_t shown = 10;
    QStringList parts;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) parts << QString::number(lines[i]);
    // Twelve skipped lines show the first ten numbers followed by "...".
    if (lines.size() > shown) parts << "...";
    return parts.join(", ");
}

QString skipped_note(const std::vector<int>& lines) {
    if (lines.empty()) return {};
    if (lines.size() == 1)
        return QString("1 line without a text number was skipped: line %1.").arg(lines[0]);
    return QString("%1 lines without a text number were skipped: lines %2.")
        .arg(lines.size())
        .arg(line_list(lines));
}

}  // namespace

lang_data_t& localization_t::get(const QByteArray& name) {
    auto it = languages_.find(name);
    if (it != languages_.end()) return it->second;
    load(name);
    // load inserts the table under name before parsing, so at() finds it even when both files are
    // missing. If load throws, its exception reaches the caller instead.
    return languages_.at(name);
}

const lang_data_t* localization_t::find(const QByteArray& name) const {
    auto it = languages_.find(name);
    return it == languages_.end() ? nullptr : &it->second;
}

int localization_t::current_charset() {
    // Goes through get, so the first call may read the files and may throw.
    return get(current_name_).charset;
}

QString localization_t::main_file_path(const QByteArray& name) const {
    return folder_ + "/" + QString::fromUtf8(name) + ".txt";
}

QString localization_t::obd_file_path(const QByteArray& name) const {
    return folder_ + "/" + QString::fromUtf8(name) + ".obd.txt";
}

void localization_t::load(const QByteArray& name) {
    const QString main_path = main_file_path(name);
    const QString obd_path = obd_file_path(name);
    // The table exists before anything is parsed: a language without files is cached empty,
    // and a file that fails halfway keeps what was read.
    lang_data_t& table = languages_[name];

    parse_result_t main_result;
    try {
        QByteArray bytes;
        bool opened = read_file(main_path, bytes);
        main_result = parse(bytes, table, true);
        // A file that could not be opened is still parsed as empty bytes, which flags the charset
        // as missing. Clearing the flag means only an existing file without a number is reported.
        if (!opened) main_result.charset_missing = false;  // a missing file is no fault
    } catch (const std::exception& e) {
        throw std::runtime_error(("Lang file : " + main_path + "\n").toStdString() + e.what());
    }

    parse_result_t obd_result;
    try {
        QByteArray bytes;
        // Whether the OBD file opened is ignored: empty bytes simply add no entries.
        read_file(obd_path, bytes);
        obd_result = parse(bytes, table, false);
    } catch (const std::exception& e) {
        throw std::runtime_error(("OBD lang file : " + obd_path + "\n").toStdString() + e.what());
    }

    // Reached only when neither file threw, so a single message covers both files.
    report_skipped(main_path, main_result, obd_path, obd_result);
}

void localization_t::report_skipped(const QString& main_path, const parse_result_t& main_result,
                                    const QString& obd_path, const parse_result_t& obd_result) {
    QStringList message;
    if (main_result.charset_missing || !main_result.lines_without_id.empty()) {
        message << "Lang file : " + main_path;
        if (main_result.charset_missing)
            message << "Line 1 holds no charset number; the texts are read as Western European.";
        if (!main_result.lines_without_id.empty())
            message << skipped_note(main_result.lines_without_id);
    }
    // The OBD file has no header, so only its skipped lines can be reported.
    if (!obd_result.lines_without_id.empty()) {
        message << "OBD lang file : " + obd_path;
        message << skipped_note(obd_result.lines_without_id);
    }
    if (message.isEmpty()) return;
    if (report_)
        report_(message.join("\n"));
    else
        qWarning().noquote() << message.join("\n");
}

QByteArray localization_t::text_mode(const QByteArray& file_bytes) {
    QByteArray bytes = file_bytes;
    qsizetype end = bytes.indexOf('\x1a');
    if (end >= 0) bytes.truncate(end);
    bytes.replace("\r\n", "\n");
    return bytes;
}

localization_t::parse_result_t localization_t::parse(const QByteArray& file_bytes,
                                                     lang_data_t& table, bool with_header) {
    parse_result_t result;
    const QByteArray bytes = text_mode(file_bytes);
    qsizetype pos = 0;
    int line_number = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) end = bytes.size();  // a last line without a line feed still counts
        const QByteArray line = bytes.mid(pos, end - pos);
        pos = end + 1;
        ++line_number;

        if (with_header && line_number == 1) {
            result.charset_missing = !leading_integer(line, table.charset);
            continue;
        }
        if (with_header && line_number == 2) {
            // The whole line becomes the font name, blanks included.
            table.font_name = line;
            continue;
        }
        // The '#' must be the first byte. An indented '#' line reaches parse_entry, finds no
        // digit, and is counted as skipped.
        if (line.isEmpty() || line[0] == '#') continue;
        if (!parse_entry(line, table) && !is_blank_line(line))
            result.lines_without_id.push_back(line_number);
    }
    // An empty main file never enters the loop and is flagged here; load clears the flag when the
    // file did not open.
    if (with_header && line_number == 0) result.charset_missing = true;
    return result;
}

bool localization_t::parse_entry(const QByteArray& line, lang_data_t& table) {
    qsizetype i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size() || !is_digit(line[i])) return false;
    std::uint64_t id = 0;
    for (; i < line.size() && is_digit(line[i]); ++i) {
        id = id * 10 + static_cast<std::uint64_t>(line[i] - '0');
        // An id above 32 bits rejects the whole line instead of wrapping.
        if (id > std::numeric_limits<std::uint32_t>::max()) return false;
    }
    while (i < line.size() && is_blank(line[i])) ++i;
    // For example, 10061|Hello stores Hello, and a line holding only an id stores an empty text.
    if (i < line.size()) ++i;  // the separator: any one character

    QByteArray text = line.mid(i);
    // Only these two escapes are converted; any other backslash stays as it is.
    text.replace("\\n", "\n");
    text.replace("\\t", "\t");
    table.texts[static_cast<std::uint32_t>(id)] = text;
    return true;
}
