/*
 * Keeps the settings rows and walks them to load and save. The typed adders wrap a caller's int,
 * bool or QString functions into row functions over setting_value_t. read_setting picks the
 * computed or fixed default, reads by type and clamps integers to the row's limits; write_setting
 * writes by type. Rows without a key are steps that only run during loading. Saving writes what a
 * row's save function returns, and writes the default only when the key is missing from the file.
 */
#include "shell/app_settings_table.h"

#include <algorithm>

#include "platform/ini_file.h"

namespace {

int integer_of(const setting_value_t& value) {
    const int* n = std::get_if<int>(&value);
    // A value holding a QString reads as 0.
    return n ? *n : 0;
}

QString text_of(const setting_value_t& value) {
    const QString* s = std::get_if<QString>(&value);
    // A value holding an int reads as an empty QString.
    return s ? *s : QString();
}

// A converted save function: the row's value or nothing.
template <class T, class Convert>
std::function<std::optional<setting_value_t>()> saved_as(std::function<std::optional<T>()> save,
                                                         Convert convert) {
    // A missing save function leaves row.save empty, and save() then treats the key as owned by
    // nothing.
    if (!save) return {};
    return [save = std::move(save), convert]() -> std::optional<setting_value_t> {
        const std::optional<T> value = save();
        if (!value) return std::nullopt;
        return convert(*value);
    };
}

setting_row_t make_row(QString section, QString key, setting_type type, setting_value_t def) {
    setting_row_t row;
    row.section = std::move(section);
    row.key = std::move(key);
    row.type = type;
    row.def = std::move(def);
    return row;
}

}  // namespace

setting_value_t read_setting(const ini_file& ini, const setting_row_t& row) {
    // computed_default is called at read time, so it sees whatever earlier rows loaded.
    const setting_value_t def = row.computed_default ? row.computed_default() : row.def;
    switch (row.type) {
        case setting_type::integer: {
            const int n = ini.read_integer(row.section, row.key, integer_of(def));
            // Example with limits 4000 to 20000: a stored 50000 loads as 20000 and a stored 100 as
            // 4000.
            return std::clamp(n, row.limits.min, row.limits.max);
        }
        case setting_type::flag:
            // The default counts as true when its int is non-zero, and the result is turned back
            // into 1 or 0.
            return ini.read_bool(row.section, row.key, integer_of(def) != 0) ? 1 : 0;
        case setting_type::text:
            return ini.read_string(row.section, row.key, text_of(def));
    }
    // Reached only for a setting_type outside the three handled cases.
    return def;
}

void write_setting(ini_file& ini, const setting_row_t& row, const setting_value_t& value) {
    switch (row.type) {
        case setting_type::integer:
            ini.write_integer(row.section, row.key, integer_of(value));
            break;
        case setting_type::flag:
            ini.write_bool(row.section, row.key, integer_of(value) != 0);
            break;
        case setting_type::text:
            ini.write_string(row.section, row.key, text_of(value));
            break;
    }
}

setting_row_t& settings_table_t::add(setting_row_t row) {
    rows_.push_back(std::move(row));
    // Returns the stored row so callers can set phase or computed_default afterwards. The
    // reference lasts only until the next add, since push_back may reallocate the vector.
    return rows_.back();
}

setting_row_t& settings_table_t::integer(QString section, QString key, int def,
                                         setting_limits_t limits, std::function<void(int)> load,
                                         std::function<std::optional<int>()> save) {
    setting_row_t row = make_row(std::move(section), std::move(key), setting_type::integer, def);
    row.limits = limits;
    // Wrapped only when given, so an absent load leaves row.load empty and load() skips the row.
    if (load) row.load = [load](const setting_value_t& v) { load(integer_of(v)); };
    row.save = saved_as(std::move(save), [](int v) { return setting_value_t(v); });
    return add(std::move(row));
}

setting_row_t& settings_table_t::flag(QString section, QString key, bool def,
                                      std::function<void(bool)> load,
                                      std::function<std::optional<bool>()> save) {
    setting_row_t row =
        make_row(std::move(section), std::move(key), setting_type::flag, def ? 1 : 0);
    if (load) row.load = [load](const setting_value_t& v) { load(integer_of(v) != 0); };
    row.save = saved_as(std::move(save), [](bool v) { return setting_value_t(v ? 1 : 0); });
    return add(std::move(row));
}

setting_row_t& settings_table_t::text(QString section, QString key, QString def,
                                      std::function<void(const QString&)> load,
                                      std::function<std::optional<QString>()> save) {
    setting_row_t row =
        make_row(std::move(section), std::move(key), setting_type::text, std::move(def));
    if (load) row.load = [load](const setting_value_t& v) { load(text_of(v)); };
    row.save = saved_as(std::move(save), [](const QString& v) { return setting_value_t(v); });
    return add(std::move(row));
}

void settings_table_t::step(setting_phase phase, std::function<void()> work) {
    setting_row_t row;
    row.phase = phase;
    // The row's key stays empty, so loading runs the work without reading the file, and save and
    // find pass it over.
    row.load = [work = std::move(work)](const setting_value_t&) { work(); };
    add(std::move(row));
}

void settings_table_t::load(const ini_file& ini, setting_phase phase) const {
    for (const setting_row_t& row : rows_) {
        if (row.phase != phase || !row.load) continue;
        // Rows of the other phase are not read at all.
        row.load(row.key.isEmpty() ? setting_value_t() : read_setting(ini, row));
    }
}

void settings_table_t::save(ini_file& ini) const {
    for (const setting_row_t& row : rows_) {
        if (row.key.isEmpty()) continue;
        // Example: once the 3D view is gone its save yields nothing, so a key already in the file
        // stays untouched and a missing key gets the default.
        const std::optional<setting_value_t> value = row.save ? row.save() : std::nullopt;
        if (value)
            write_setting(ini, row, *value);
        else if (!ini.value_exists(row.section, row.key))
            write_setting(ini, row, row.computed_default ? row.computed_default() : row.def);
    }
}

const setting_row_t* settings_table_t::find(const QString& section, const QString& key) const {
    // Matching ignores case in both section and key, and the first matching row wins.
    for (const setting_row_t& row : rows_)
        if (!row.key.isEmpty() && row.section.compare(section, Qt::CaseInsensitive) == 0 &&
            row.key.compare(key, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}
