/*
 * Fills the folder table in the constructor: the program-relative folders come first, then a check
 * that the language folder exists, then the per-user data folder, then the parameter-file and
 * settings folders under it. The last step reads the data folder, so it must run after it.
 */
#include "shell/dirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {

const QString data_subfolder = "/Corvane/Lantera 2008 OBD";

QString running_program_folder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // With no application object, the folder is taken from the Linux link to the running
    // executable.
    return QFileInfo("/proc/self/exe").canonicalPath();
}

}  // namespace

dir_t::dir_t() : dir_t(running_program_folder()) {}

dir_t::dir_t(const QString& program_folder) {
    // cleanPath drops a trailing separator, so "/opt/app/" becomes "/opt/app" and each appended
    // "/localization" gets exactly one separator.
    dirs_[dir_exe] = QDir::cleanPath(QDir(program_folder).absolutePath());
    dirs_[dir_base] = dirs_[dir_exe];
    dirs_[dir_localization] = dirs_[dir_base] + "/localization";
    dirs_[dir_scheme] = dirs_[dir_base] + "/schemat";
    dirs_[dir_font] = dirs_[dir_base] + "/font";
    if (!QFileInfo(dirs_[dir_localization]).isDir())
        throw std::runtime_error("Localization dir not exist!");
    init_app_data_dir();
    init_eeprom_dir();
}

void dir_t::init_app_data_dir() {
    QStringList candidates;
    if (!qEnvironmentVariableIsEmpty("APPDATA"))
        candidates << qEnvironmentVariable("APPDATA") + data_subfolder;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME falls back to HOME plus "/.config"; with neither set,
    // only APPDATA is a candidate.
    if (!QDir::isAbsolutePath(config) && !qEnvironmentVariableIsEmpty("HOME"))
        config = qEnvironmentVariable("HOME") + "/.config";
    if (QDir::isAbsolutePath(config)) candidates << config + data_subfolder;

    for (const QString& folder : candidates) {
        // mkpath also succeeds when the folder already exists, so the first candidate that exists
        // or can be made wins.
        if (QDir().mkpath(folder)) {
            dirs_[dir_app_data] = QDir::cleanPath(folder);
            return;
        }
    }
    dirs_[dir_app_data] = dirs_[dir_base];
}

void dir_t::init_eeprom_dir() {
    dirs_[dir_eeprom] = dirs_[dir_app_data] + "/eeprom";
    QDir().mkpath(dirs_[dir_eeprom]);  // a failure shows when a parameter file is saved there
    dirs_[dir_user] = dirs_[dir_app_data];
}
