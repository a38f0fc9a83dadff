#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "localization/lang_data.h"

// The language store: reads a language's two files from the localization folder on first use
// and keeps the table until exit, so editing a file takes effect at the next start.
//
// Files (bytes in the language's code page):
//   <name>.txt      line 1 the font charset number, line 2 the font face name, then entries
//   <name>.obd.txt  entries only; they replace entries of the main file with the same id
// An entry is: id, one separator character, the text ("\n" and "\t" escapes). Lines that are
// empty or start with '#' are skipped; a later entry for an id replaces an earlier one.
class localization_t {
  public:
    // Receives, once per language, a message about lines that had to be skipped.
    using report_t = std::function<void(const QString& message)>;

    // What reading one file found wrong; nothing here stops the language from loading.
    struct parse_result_t {
        std::vector<int> lines_without_id;  // 1-based line numbers
        bool charset_missing = false;       // main file: line 1 does not start with a number
    };

    // The table of a language, read from its files on the first request. Missing files give an
    // empty table; a failure while reading throws std::runtime_error ("Lang file : ..." or
    // "OBD lang file : ..."), leaving what was read so far cached.
    lang_data_t& get(const QByteArray& name);
    // The cached table of a language, or null when it has not been read.
    const lang_data_t* find(const QByteArray& name) const;

    // The file base name of the current language; empty until one is chosen.
    QByteArray& current_language() { return current_name_; }
    const QByteArray& current_language() const { return current_name_; }
    // The charset of the current language's table (reads the table on first use).
    int current_charset();

    // Reads both files of a language into its table, creating the table first.
    void load(const QByteArray& name);

    void set_folder(const QString& folder) { folder_ = folder; }
    const QString& folder() const { return folder_; }
    QString main_file_path(const QByteArray& name) const;
    QString obd_file_path(const QByteArray& name) const;

    // Without a receiver the message goes to the debug log.
    void set_report(report_t report) { report_ = std::move(report); }

    // Reads a whole file's bytes into the table; with_header for the main file.
    static parse_result_t parse(const QByteArray& file_bytes, lang_data_t& table, bool with_header);
    // Reads one entry line; false (and nothing stored) when the line does not start with an id.
    static bool parse_entry(const QByteArray& line, lang_data_t& table);
    // Line ends as a text-mode read sees them: CR LF becomes LF, a 0x1A byte ends the file.
    static QByteArray text_mode(const QByteArray& file_bytes);

  private:
    void report_skipped(const QString& main_path, const parse_result_t& main_result,
                        const QString& obd_path, const parse_result_t& obd_result);

    std::map<QByteArray, lang_data_t> languages_;
    QString folder_;
    QByteArray current_name_;
    report_t report_;
};
