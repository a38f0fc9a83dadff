/*
 * Tests the resource form. It checks that the form builds its image lists with their counts and
 * picture sizes, and sets the application icon. It checks the paths to localization, the user
 * folder and the settings file, and that the form is the global TrashForm only while it lives. A
 * missing localization folder makes the constructor throw before any user folder is made. Loadable
 * fonts in the program's font folder are registered with Qt's font database only for the form's
 * lifetime, and other files there are left out.
 */
#include "shell/trash_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

#include "program_folder.h"

namespace {

// A real font file taken from the system; the font test is skipped when the file is absent.
const QString system_font = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";

TEST(ResourceForm, HoldsThePicturesAtTheirSizes) {
    program_folder_t folder;
    TTrashForm form(folder.program());
    // Each entry holds a reference, so the checks read the form's own lists.
    struct {
        const char* name;
        const image_list_t& list;
        int count;
        QSize size;
    } lists[] = {
        {"ClipsImageList", form.ClipsImageList, 8, {64, 64}},
        {"CheckEngineImageList", form.CheckEngineImageList, 2, {70, 40}},
        {"ImageListIcons", form.ImageListIcons, 1, {32, 32}},
        {"ImageListMiniRestoreCloseBig", form.ImageListMiniRestoreCloseBig, 6, {46, 46}},
        {"ImageListMiniRestoreCloseSmall", form.ImageListMiniRestoreCloseSmall, 6, {46, 46}},
        {"ImageListMiniRestoreCloseCurr", form.ImageListMiniRestoreCloseCurr, 0, {46, 46}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.list.count(), l.count);
        EXPECT_EQ(l.list.size(), l.size);
        // Every picture in a list has the list's size.
        for (int i = 0; i < l.count; ++i) EXPECT_EQ(l.list.pixmap(i).size(), l.size);
    }
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // Building the form never shows it.
    EXPECT_FALSE(form.isVisible());
}

TEST(ResourceForm, PointsTheLanguageStoreAndSettingsAtTheProgramFolders) {
    program_folder_t folder;
    QDir().mkpath(folder.path("appdata/Corvane/Lantera 2008 OBD"));
    QFile ini(folder.path("appdata/Corvane/Lantera 2008 OBD/app.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The file uses capitals while the read below uses lower case, and the value is still found,
    // so settings lookups ignore case.
    ini.write("[Settings]\nLanguage=polski\n");
    ini.close();

    TTrashForm form(folder.program());
    EXPECT_EQ(form.GetLocalization().folder(), folder.program() + "/localization");
    EXPECT_EQ(form.GetDirs().user_dir(), folder.path("appdata/Corvane/Lantera 2008 OBD"));
    EXPECT_EQ(form.GetSettings().path(), form.GetDirs().user_dir() + "/app.ini");
    EXPECT_EQ(form.GetSettings().read_string("settings", "language", ""), "polski");
    EXPECT_TRUE(form.SettingsLoadError().isEmpty());
    // With no theme stored, the first theme is current.
    EXPECT_EQ(form.GetThemes().current_index(), 0);
}

TEST(ResourceForm, IsTheGlobalResourceFormWhileItLives) {
    program_folder_t folder;
    {
        TTrashForm form(folder.program());
        // The constructor registers the form as the global resource form.
        EXPECT_EQ(TrashForm, &form);
    }
    // Destruction clears the global pointer.
    EXPECT_EQ(TrashForm, nullptr);
}

TEST(ResourceForm, MissingLanguageFolderStopsIt) {
    program_folder_t folder(false);
    // The throw leaves the global pointer null and creates no appdata folder.
    EXPECT_THROW(TTrashForm form(folder.program()), std::runtime_error);
    EXPECT_EQ(TrashForm, nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder.path("appdata")));
}

TEST(ResourceForm, RegistersTheFontFolderOnlyWhileItLives) {
    if (!QFileInfo::exists(system_font)) GTEST_SKIP() << system_font.toStdString() << " missing";
    program_folder_t folder;
    QDir().mkpath(folder.program() + "/font");
    // The font is copied under another file name; the family reported comes from the file's
    // contents.
    ASSERT_TRUE(QFile::copy(system_font, folder.program() + "/font/CALIBRI.TTF"));
    // A file named like a font but holding text must not appear among the private fonts.
    QFile broken(folder.program() + "/font/CALIBRIB.TTF");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();

    QList<int> ids;
    {
        TTrashForm form(folder.program());
        EXPECT_EQ(form.PrivateFonts(), QStringList{folder.program() + "/font/CALIBRI.TTF"});
        ids = form.PrivateFontIds();
        ASSERT_EQ(ids.size(), 1);
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(ids[0]), QStringList{"Carlito"});
    }
    // Once the form is destroyed, the id no longer maps to a family, showing the font was removed
    // from the database.
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(ids[0]).isEmpty());
}

TEST(ResourceForm, WorksWithoutAFontFolder) {
    program_folder_t folder;
    TTrashForm form(folder.program());
    // With no font folder, construction succeeds and the font list is empty.
    EXPECT_TRUE(form.PrivateFonts().isEmpty());
}

}  // namespace
