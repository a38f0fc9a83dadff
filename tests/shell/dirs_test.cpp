/*
 * Checks how dir_t, built from a program folder path, derives its folder paths. The payload
 * folders sit directly under the program folder. A missing localization folder makes construction
 * throw before anything is written. The per-user data folder is chosen from environment variables
 * and ends up in the program folder when none can be used. Each case gets a fresh scratch folder
 * from program_folder_t, and set_env changes the environment that dir_t reads.
 */
#include "shell/dirs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "program_folder.h"

namespace {

// Appended under whichever per-user base folder is chosen.
const QString data_suffix = "/Corvane/Lantera 2008 OBD";

TEST(ProgramFolders, FolderOfTheProgramHoldsItsPayloadFolders) {
    program_folder_t folder;
    // The path is given with a trailing slash, yet exe_dir is expected without one, so dir_t drops
    // it.
    dir_t dirs(folder.program() + "/");
    EXPECT_EQ(dirs.exe_dir(), folder.program());
    EXPECT_EQ(dirs.localization_dir(), folder.program() + "/localization");
    EXPECT_EQ(dirs.scheme_dir(), folder.program() + "/schemat");
    EXPECT_EQ(dirs.font_dir(), folder.program() + "/font");
}

TEST(ProgramFolders, MissingLanguageFolderStopsBeforeAnythingIsCreated) {
    program_folder_t folder(false);
    try {
        dir_t dirs(folder.program());
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Localization dir not exist!");
    }
    // The throw comes before any per-user folder is made inside the scratch folder.
    EXPECT_FALSE(QFileInfo::exists(folder.path("appdata")));
}

// Where the per-user data folder goes. "blocked" names a path below a plain file, which
// cannot be created; "program" is the program folder.
struct data_case {
    const char* what;
    std::optional<QString> appdata, xdg, home;
    QString expected;
};

TEST(ProgramFolders, PerUserDataFolderFollowsTheEnvironment) {
    // The preferred base is APPDATA, then XDG_CONFIG_HOME, then HOME plus ".config", and finally
    // the program folder. Empty values, a relative XDG_CONFIG_HOME and bases where the folder
    // cannot be created are passed over.
    const data_case cases[] = {
        {"APPDATA set", "appdata", "xdg", "home", "appdata" + data_suffix},
        {"APPDATA unset", std::nullopt, "xdg", "home", "xdg" + data_suffix},
        {"APPDATA empty", "", "xdg", "home", "xdg" + data_suffix},
        {"only HOME", std::nullopt, std::nullopt, "home", "home/.config" + data_suffix},
        {"relative XDG_CONFIG_HOME", std::nullopt, "relative", "home",
         "home/.config" + data_suffix},
        {"APPDATA cannot be created", "blocked", "xdg", "home", "xdg" + data_suffix},
        {"nothing can be created", "blocked", "blocked", std::nullopt, "program"},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, "program"},
    };
    for (const data_case& c : cases) {
        SCOPED_TRACE(c.what);
        program_folder_t folder;
        QFile blocker(folder.path("file"));
        // This plain file makes "file/under" a path that cannot be created.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        // Unset, empty and "relative" values are kept as they are, so the variable holds them
        // literally. Other names become paths inside the scratch folder.
        auto resolve = [&](const std::optional<QString>& v) -> std::optional<QString> {
            if (!v || v->isEmpty() || *v == "relative") return v;
            return folder.path(*v == "blocked" ? "file/under" : *v);
        };
        program_folder_t::set_env("APPDATA", resolve(c.appdata));
        program_folder_t::set_env("XDG_CONFIG_HOME", resolve(c.xdg));
        program_folder_t::set_env("HOME", resolve(c.home));

        dir_t dirs(folder.program());
        const QString expected = folder.path(c.expected);
        EXPECT_EQ(dirs.user_dir(), expected);
        EXPECT_EQ(dirs.eeprom_dir(), expected + "/eeprom");
        // The eeprom folder must also exist on disk, not only as a path.
        EXPECT_TRUE(QFileInfo(dirs.eeprom_dir()).isDir());
    }
}

}  // namespace
