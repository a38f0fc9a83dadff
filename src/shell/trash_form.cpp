/*
 * Builds the hidden resource form and its shared resources: the picture lists, the language store,
 * app.ini and the private fonts. The constructor sets the global TrashForm only as its last step,
 * and the destructor clears it only while it still points at this form. current_language_table
 * reads through that global and falls back to an empty table.
 */
#include "shell/trash_form.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include "shell/pictures.h"

TTrashForm* TrashForm = nullptr;

namespace {

image_list_t clips_pictures() {
    // One picture per reserve level, from 0 to clips_picture_count - 1.
    image_list_t list(64, 64);
    for (int level = 0; level < clips_picture_count; ++level) list.add(draw_clips_picture(level));
    return list;
}

image_list_t check_engine_pictures() {
    image_list_t list(70, 40);
    list.add(draw_check_engine_picture(false));
    list.add(draw_check_engine_picture(true));
    return list;
}

image_list_t icon_pictures() {
    image_list_t list(32, 32);
    list.add(draw_application_icon(32));
    return list;
}

image_list_t caption_button_pictures() {
    image_list_t list(46, 46);
    // The three pictures without hover take indexes 0 to 2, and the hovered ones 3 to 5; the
    // hovered close button is index 5.
    for (bool hover : {false, true})
        for (caption_button b :
             {caption_button::minimise, caption_button::restore, caption_button::close})
            list.add(draw_caption_button(b, hover, 46));
    return list;
}

}  // namespace

// Member order matters: the pictures and the store need nothing, the folders may throw, and
// everything after them needs the folders.
TTrashForm::TTrashForm(const QString& program_folder, QWidget* parent)
    : QDialog(parent),
      ClipsImageList(clips_pictures()),
      CheckEngineImageList(check_engine_pictures()),
      ImageListIcons(icon_pictures()),
      ImageListMiniRestoreCloseBig(caption_button_pictures()),
      ImageListMiniRestoreCloseSmall(caption_button_pictures()),
      ImageListMiniRestoreCloseCurr(46, 46),
      Dirs(program_folder.isEmpty() ? dir_t() : dir_t(program_folder)) {
    setObjectName("TrashForm");
    // The window icon is set only under a GUI application, so the form can also be built inside a
    // core application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(application_icon());
    SetLocalizationDir();
    Settings = std::make_unique<ini_file>(Dirs.user_dir() + "/app.ini");
    Settings->load(&SettingsError);
    AddPrivateFonts();
    // Reached only when nothing above threw, so after a failed construction the global stays null.
    TrashForm = this;
}

TTrashForm::~TTrashForm() {
    RemovePrivateFonts();
    // The settings are released before the remaining members are destroyed.
    Settings.reset();
    // When another form has taken the global since, that form's pointer is left in place.
    if (TrashForm == this) TrashForm = nullptr;
}

void TTrashForm::SetLocalizationDir() {
    Localization.set_folder(Dirs.localization_dir());
}

// Every font file in the font folder is registered for this run only; a folder without
// fonts is fine, the system's fonts then serve.
void TTrashForm::AddPrivateFonts() {
    const QDir folder(Dirs.font_dir());
    const QStringList files =
        folder.entryList({"*.ttf", "*.otf", "*.ttc"}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : files) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(name));
        // A file the font database rejects is skipped and not recorded, so FontIds and FontFiles
        // stay parallel, index for index.
        if (id < 0) continue;
        FontIds << id;
        FontFiles << folder.filePath(name);
    }
}

void TTrashForm::RemovePrivateFonts() {
    for (int id : FontIds) QFontDatabase::removeApplicationFont(id);
    FontIds.clear();
    FontFiles.clear();
}

const lang_data_t& current_language_table() {
    // An empty table serves until a form exists and a language has been chosen.
    static const lang_data_t none;
    if (TrashForm == nullptr) return none;
    localization_t& store = TrashForm->GetLocalization();
    if (store.current_language().isEmpty()) return none;
    return store.get(store.current_language());
}
