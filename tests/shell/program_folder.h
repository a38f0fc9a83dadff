/*
 * Builds a program folder inside a temporary directory, with or without its localization
 * subfolder. It points APPDATA at root/appdata and clears XDG_CONFIG_HOME and HOME. The
 * constructor records all three variables first, and the destructor puts each back or unsets it,
 * so each test leaves the environment as it found it. The temporary directory itself is removed
 * when the object is destroyed.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <optional>

// A program folder in a temporary directory, with or without its language folder, and the
// environment variables that decide the per-user data folder, restored afterwards.
class program_folder_t {
  public:
    explicit program_folder_t(bool with_localization = true) {
        QDir(root.path()).mkpath("program");
        if (with_localization) QDir(root.path()).mkpath("program/localization");
        for (const char* name : {"APPDATA", "XDG_CONFIG_HOME", "HOME"})
            saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                          : std::nullopt;
        set_env("APPDATA", root.filePath("appdata"));
        set_env("XDG_CONFIG_HOME", std::nullopt);
        set_env("HOME", std::nullopt);
    }
    ~program_folder_t() {
        for (const auto& [name, value] : saved)
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
    }

    static void set_env(const char* name, const std::optional<QString>& value) {
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }

    QString program() const { return root.filePath("program"); }
    QString path(const QString& relative) const { return root.filePath(relative); }

    QTemporaryDir root;

  private:
    // Keyed by the string literals above. A variable that was unset is stored as nullopt, so the
    // destructor unsets it again instead of setting it to an empty value.
    std::map<const char*, std::optional<QByteArray>> saved;
};
