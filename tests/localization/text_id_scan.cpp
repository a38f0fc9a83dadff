/*
 * Finds the text ids that C++ sources name. strip_comments_and_literals blanks comments and
 * literals but keeps every line break. scan_text_ids runs three regular expressions over that
 * blanked text and records where each id is first seen. scan_source_tree feeds every header and
 * source file below a root into one shared map, in sorted path order. Since try_emplace never
 * replaces an entry, the order of the files and of the three passes decides which location an id
 * keeps.
 */
#include "text_id_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

QString strip_comments_and_literals(const QString& source) {
    QString out = source;
    const qsizetype n = source.size();
    // Every character except a newline becomes a space, so the line numbers of the result match
    // the source; the k < n bound stops an end past the text from overrunning.
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == '/' && next == '/') {
            qsizetype end = source.indexOf('\n', i);
            if (end < 0) end = n;
            blank(i, end);
            i = end;
        } else if (c == '/' && next == '*') {
            qsizetype end = source.indexOf("*/", i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == '"' && i > 0 && source[i - 1] == 'R') {
            // raw string: R"delim( ... )delim"
            qsizetype open = source.indexOf('(', i);
            if (open < 0) open = n;
            // The closing sequence is ")" plus the delimiter plus a quote; for R"x(10065_tid)x"
            // the delimiter is "x", so the search is for )x". Blanking starts at the quote, so the
            // R itself stays.
            const QString close = ")" + source.mid(i + 1, open - i - 1) + "\"";
            qsizetype end = source.indexOf(close, open);
            end = end < 0 ? n : end + close.size();
            blank(i, end);
            i = end;
        } else if (c == '\'' && i > 0 && source[i - 1].isDigit()) {
            out[i] = QChar(0);  // digit separator, removed below
            ++i;
        } else if (c == '"' || c == '\'') {
            qsizetype k = i + 1;
            while (k < n && source[k] != c && source[k] != '\n') k += source[k] == '\\' ? 2 : 1;
            blank(i, k + 1);
            i = k + 1;
        } else {
            ++i;
        }
    }
    out.remove(QChar(0));
    return out;
}

void scan_text_ids(const QString& source, const QString& file_name, text_id_uses_t& uses) {
    static const QRegularExpression range(
        R"(\btext_id_range\s*\(\s*(\d+)_tid\s*,\s*(\d+)_tid\s*\))");
    // \b rules out matches inside identifiers: in x10066_tid there is no word boundary before the
    // 1.
    static const QRegularExpression literal(R"(\b(\d+)_tid\b)");
    static const QRegularExpression wrapped(R"(\bTextId\s*[({]\s*(\d+)[uU]?\s*[)}])");

    const QString code = strip_comments_and_literals(source);
    // The line is the number of newlines before the match plus one; a match after two newlines
    // gives "a.cpp:3".
    auto where = [&](qsizetype offset) {
        return file_name + ":" + QString::number(code.left(offset).count('\n') + 1);
    };
    auto add = [&](std::uint32_t id, qsizetype offset) { uses.try_emplace(id, where(offset)); };
    for (auto it = range.globalMatch(code); it.hasNext();) {
        auto m = it.next();
        const std::uint32_t first = m.captured(1).toUInt();
        const std::uint32_t last = m.captured(2).toUInt();
        // Adds every id of the inclusive block at the range's own position. If last < first
        // nothing is added, and id - first < 1000 caps a block at 1000 ids.
        for (std::uint32_t id = first; id <= last && id - first < 1000; ++id)
            add(id, m.capturedStart());
    }
    // The ends of a range also match the literal pattern, but the range pass has already added
    // them, so the location from the range stays.
    for (const QRegularExpression* re : {&literal, &wrapped})
        for (auto it = re->globalMatch(code); it.hasNext();) {
            auto m = it.next();
            add(m.captured(1).toUInt(), m.capturedStart());
        }
}

text_id_uses_t scan_source_tree(const QString& root) {
    QStringList files;
    for (QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    // Sorting makes the file order independent of the iterator, so the location each id keeps is
    // repeatable.
    std::sort(files.begin(), files.end());
    text_id_uses_t uses;
    const QDir base(root);
    for (const QString& path : files) {
        QFile file(path);
        // A file that cannot be opened is skipped without notice.
        if (!file.open(QIODevice::ReadOnly)) continue;
        scan_text_ids(QString::fromUtf8(file.readAll()), base.relativeFilePath(path), uses);
    }
    return uses;
}
