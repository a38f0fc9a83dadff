#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

#include "localization/localization.h"
#include "platform/ini_file.h"
#include "shell/dirs.h"
#include "shell/image_list.h"
#include "shell/themes.h"

// The hidden resource form: never shown, created before every other window and destroyed
// first after the event loop. It owns what all windows share and what must outlive them: the
// pictures, the language store, the settings file, the themes, the program folders and the
// private fonts.
class TTrashForm : public QDialog {
    Q_OBJECT
  public:
    // program_folder: where the program's payload lies (localization/, font/, schemat/); empty
    // means the executable's folder. Throws std::runtime_error "Localization dir not exist!"
    // when the language folder is missing, before any folder, file or font is touched.
    explicit TTrashForm(const QString& program_folder = {}, QWidget* parent = nullptr);
    ~TTrashForm() override;

    dir_t& GetDirs() { return Dirs; }
    localization_t& GetLocalization() { return Localization; }
    ThemeTable& GetThemes() { return Themes; }
    // Sets a theme's bevels and colours on the main window's coloured buttons and panels and
    // its background on the program's windows, also on those made later.
    void ApplyTheme(const Theme& t);
    // The settings file app.ini in the settings folder; it need not exist.
    ini_file& GetSettings() { return *Settings; }
    // Why app.ini could not be read at start-up; empty when it was read or is simply missing.
    const QString& SettingsLoadError() const { return SettingsError; }

    // Points the language store at the language folder.
    void SetLocalizationDir();

    // The font files registered for this run, and their font database ids.
    const QStringList& PrivateFonts() const { return FontFiles; }
    const QList<int>& PrivateFontIds() const { return FontIds; }

    image_list_t ClipsImageList;                  // 64 x 64, by reserve level 0..7
    image_list_t CheckEngineImageList;            // 70 x 40: 0 off (grey), 1 lit (orange)
    image_list_t ImageListIcons;                  // 32 x 32: 0 the application icon
    image_list_t ImageListMiniRestoreCloseBig;    // 46 x 46: minimise, restore, close, then hover
    image_list_t ImageListMiniRestoreCloseSmall;  // 46 x 46: the same pictures
    image_list_t ImageListMiniRestoreCloseCurr;   // the caption bar's pictures at its size

  private:
    void AddPrivateFonts();
    void RemovePrivateFonts();

    localization_t Localization;
    bool eventFilter(QObject* watched, QEvent* event) override;

    ThemeTable Themes;
    std::optional<TColor> AppliedWindowColour;  // none until a theme was applied
    bool WatchingWindows = false;
    dir_t Dirs;
    std::unique_ptr<ini_file> Settings;
    QString SettingsError;
    QStringList FontFiles;
    QList<int> FontIds;
};

// The single resource form, from its creation until its destruction.
extern TTrashForm* TrashForm;

// The table of the language in use; an empty table before the resource form exists or a language
// was chosen.
const lang_data_t& current_language_table();
