#pragma once

#include <QString>
#include <array>

// Indexes of the program's folders.
enum dir_index : int {
    dir_base = 0,          // program folder
    dir_app_data = 1,      // per-user data folder
    dir_user = 2,          // settings folder (the per-user data folder)
    dir_eeprom = 3,        // parameter files
    dir_localization = 4,  // language files
    dir_exe = 5,           // program folder (factory parameter templates)
    dir_scheme = 6,        // mounting-scheme documents
    dir_font = 7,          // private font files
};

// The program's folders, worked out once at start-up. Paths carry no trailing separator.
// The per-user data folder is $APPDATA/Corvane/Lantera 2008 OBD when APPDATA is set, else the
// same below $XDG_CONFIG_HOME (or ~/.config); when neither can be created the program folder
// serves, so settings and parameter files still have a home.
class dir_t {
  public:
    // Folders of the running program, beside its executable.
    dir_t();
    // Folders of a program installed in program_folder. Throws std::runtime_error
    // "Localization dir not exist!" before creating anything when the language folder is
    // missing.
    explicit dir_t(const QString& program_folder);

    const QString& user_dir() const { return dirs_[dir_user]; }
    const QString& eeprom_dir() const { return dirs_[dir_eeprom]; }
    const QString& localization_dir() const { return dirs_[dir_localization]; }
    const QString& exe_dir() const { return dirs_[dir_exe]; }
    const QString& scheme_dir() const { return dirs_[dir_scheme]; }
    const QString& font_dir() const { return dirs_[dir_font]; }

  private:
    void init_app_data_dir();
    void init_eeprom_dir();

    std::array<QString, 8> dirs_;
};
