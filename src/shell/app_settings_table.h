// The keys of the settings file app.ini as one table. Each key is one row: its section and name,
// its type, its default, the range of values its use can take and where its value lives in the
// program (a load and a save function). Loading and saving both walk the table, so a window
// that keeps something between runs adds rows and nothing else.
#pragma once

#include <QString>
#include <climits>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class ini_file;

enum class setting_type {
    integer,  // whole decimal number
    flag,     // "1" / "0"; any non-zero number reads as true
    text,
};

// When a key is loaded: at the main window's first showing or at its first activation.
enum class setting_phase { first_show, first_activation };

// An integer or flag (0 / 1) as int, a text as QString.
using setting_value_t = std::variant<int, QString>;

struct setting_limits_t {
    int min = INT_MIN;
    int max = INT_MAX;
};

struct setting_row_t {
    QString section;
    QString key;  // empty: a step that runs between the rows (load only)
    setting_type type = setting_type::integer;
    setting_value_t def = 0;
    // An integer read from the file is brought into this range before anything uses it, so
    // the arithmetic that follows cannot overflow.
    setting_limits_t limits;
    setting_phase phase = setting_phase::first_show;
    // A default that depends on what was loaded before; replaces def when set.
    std::function<setting_value_t()> computed_default;
    // Applies the loaded value (or the default); empty: the key is not applied.
    std::function<void(const setting_value_t&)> load;
    // The value to write. Empty result or no function (a window built without the module that
    // owns the key): the stored value stays, and a missing key gets the default.
    std::function<std::optional<setting_value_t>()> save;
};

// The window extents and screen coordinates a stored value may give: the 16 bits that window
// systems keep for them.
constexpr setting_limits_t window_extent_limits{0, 32767};
constexpr setting_limits_t screen_coordinate_limits{-32768, 32767};
// A window's right or bottom edge: a coordinate plus an extent.
constexpr setting_limits_t screen_edge_limits{
    screen_coordinate_limits.min, screen_coordinate_limits.max + window_extent_limits.max};

// Reads one key as its row says: the default when it is missing or not a number, an integer
// kept within the row's limits.
setting_value_t read_setting(const ini_file& ini, const setting_row_t& row);
void write_setting(ini_file& ini, const setting_row_t& row, const setting_value_t& value);

class settings_table_t {
  public:
    // Rows are loaded in the order they were added, within their phase.
    setting_row_t& add(setting_row_t row);
    setting_row_t& integer(QString section, QString key, int def, setting_limits_t limits,
                           std::function<void(int)> load, std::function<std::optional<int>()> save);
    setting_row_t& flag(QString section, QString key, bool def, std::function<void(bool)> load,
                        std::function<std::optional<bool>()> save);
    setting_row_t& text(QString section, QString key, QString def,
                        std::function<void(const QString&)> load,
                        std::function<std::optional<QString>()> save);
    // Work that loading does between two rows.
    void step(setting_phase phase, std::function<void()> work);

    void load(const ini_file& ini, setting_phase phase) const;
    void save(ini_file& ini) const;

    const std::vector<setting_row_t>& rows() const { return rows_; }
    // The row of a key, or null.
    const setting_row_t* find(const QString& section, const QString& key) const;

  private:
    std::vector<setting_row_t> rows_;
};
