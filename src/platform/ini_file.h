#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A settings file of "[section]" headers and "key=value" lines: section and key names are
// compared without regard to case, values trimmed.
// Lines the reader does not understand (comments, blank lines) are kept where they stand, and
// a write replaces a value in place, so a file edited by hand survives a save.
class ini_file {
  public:
    explicit ini_file(QString path);

    const QString& path() const { return path_; }

    // Reads the file. A missing file is an empty file (returns true); a file that exists but
    // cannot be read returns false and says why in *error.
    bool load(QString* error = nullptr);

    // Replaces the contents with the given text (as if it had been read from the file).
    void set_text(const QString& text);
    // The contents as they would be saved.
    QString text() const;

    QString read_string(const QString& section, const QString& key, const QString& def) const;
    // Whole decimal numbers only (optional sign, surrounding blanks allowed); else def.
    int read_integer(const QString& section, const QString& key, int def) const;
    // An integer value: non-zero is true; anything that is not a number gives def.
    bool read_bool(const QString& section, const QString& key, bool def) const;
    // A decimal number with '.' or ',' as the separator; else def.
    double read_float(const QString& section, const QString& key, double def) const;

    void write_string(const QString& section, const QString& key, const QString& value);
    void write_integer(const QString& section, const QString& key, int value);
    void write_bool(const QString& section, const QString& key, bool value);  // 1 / 0
    void write_float(const QString& section, const QString& key, double value);

    bool section_exists(const QString& section) const;
    bool value_exists(const QString& section, const QString& key) const;
    // Keys of a section in file order (empty when the section is missing).
    QStringList section_keys(const QString& section) const;
    QStringList sections() const;
    void erase_section(const QString& section);
    void erase_key(const QString& section, const QString& key);

    // Writes the file through the program's one save path (a new file beside it, synced, then
    // renamed over it), so a failed save leaves the old file whole. Returns false and gives the
    // path and the system's reason in *error.
    bool save(QString* error = nullptr) const;

  private:
    struct line_t {
        QString raw;      // the line as read / as it will be written
        QString section;  // for a header line: the section name; else empty
        QString key;      // for a key line: the key name (trimmed); else empty
        QString value;    // for a key line: the trimmed value
        enum kind_t { other, header, entry } kind = other;
    };
    // index of the header line of a section, or -1
    int find_section(const QString& section) const;
    // index of the entry line of a key in a section, or -1
    int find_key(const QString& section, const QString& key) const;
    // one past the last line that belongs to the section starting at header index h
    int section_end(int h) const;

    QString path_;
    std::vector<line_t> lines_;
    bool crlf_ = false;  // keep the line ends the file came with
};
