// Choosing the language from the language menu and applying it to every window.
#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <stdexcept>

#include "localization/localization.h"
#include "platform/message_box.h"
#include "shell/main_form.h"
#include "shell/main_frame_module.h"
#include "shell/trash_form.h"

namespace {

void show_language_error(const QString& message) {
    message_box(message, "Lantera", MB_OK | MB_ICONERROR);
}

// Whether the language's files can be read in full, tried on a scratch store so that a broken
// file leaves nothing half-read in the program's store.
bool language_readable(const localization_t& store, const QByteArray& name) {
    const QString main_path = store.main_file_path(name);
    const QFileInfo main_file(main_path);
    if (!main_file.isFile() || !main_file.isReadable()) {
        show_language_error("Lang file : " + main_path + "\nThe file cannot be read.");
        return false;
    }
    localization_t probe;
    probe.set_folder(store.folder());
    probe.set_report([](const QString&) {});  // the real read reports skipped lines once
    try {
        probe.load(name);
    } catch (const std::exception& e) {
        show_language_error(QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

}  // namespace

void TMainForm::MenuLangClick(QAction* sender) {
    language_menu_map_t& map = MainFrame().LanguageMenuMap;
    const language_menu_entry_t* entry = nullptr;
    for (const language_menu_entry_t& e : map)
        if (e.item == sender) entry = &e;
    if (!entry || !TrashForm) return;

    // The menu has already moved its check mark; the mark stays with the language in use
    // until the chosen one has been applied.
    for (const language_menu_entry_t& e : map) e.item->setChecked(e.item == current_language_item_);

    const QByteArray name(entry->base_name);
    if (name != TrashForm->GetLocalization().current_language() && !SetLanguage(name)) return;
    current_language_item_ = sender;
    sender->setChecked(true);
    kept_language_.clear();  // a language chosen and applied is the one to store
    RaiseChanges(ChangeLanguage);
    RefreshPanels();
}

void TMainForm::LoadLanguage(const QString& stored) {
    const language_menu_map_t& map = MainFrame().LanguageMenuMap;
    auto entry_of = [&map](const QString& name) -> const language_menu_entry_t* {
        for (const language_menu_entry_t& e : map)
            if (QString::fromLatin1(e.base_name) == name) return &e;
        return nullptr;
    };
    const language_menu_entry_t* entry = entry_of(stored);
    if (!entry) return;
    MenuLangClick(entry->item);
    if (current_language_item_ == entry->item) return;
    // Its files could not be read, and that has been shown. The default language ships with
    // the program, so the window gets texts and a title; the installer's choice is not lost.
    const language_menu_entry_t* fallback = entry_of(QString::fromLatin1(DefaultLanguageName));
    if (fallback && fallback != entry) MenuLangClick(fallback->item);
    kept_language_ = stored;
}

std::optional<QString> TMainForm::LanguageToSave() const {
    if (!kept_language_.isEmpty()) return kept_language_;
    for (const language_menu_entry_t& entry : MainFrame().LanguageMenuMap)
        if (entry.item->isChecked()) return QString::fromLatin1(entry.base_name);
    return std::nullopt;
}

bool TMainForm::SetLanguage(const QByteArray& name) {
    if (!TrashForm) return false;
    localization_t& store = TrashForm->GetLocalization();
    if (!store.find(name) && !language_readable(store, name)) return false;
    try {
        store.get(name);
    } catch (const std::exception& e) {
        show_language_error(QString::fromLocal8Bit(e.what()));
        return false;
    }
    store.current_language() = name;
    ApplyLanguage();
    return true;
}

void TMainForm::ApplyLanguage() {
    if (!TrashForm) return;
    localization_t& store = TrashForm->GetLocalization();
    texts_.apply(store.get(store.current_language()), this);
}
