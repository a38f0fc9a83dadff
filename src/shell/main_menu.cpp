// The main menu, written once: every menu and item with its place, object name, design caption,
// language text, shortcut, check group and command. Building the menu bar and registering its
// texts both walk this one table.
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "link/line_use.h"
#include "shell/main_form.h"

namespace {

using M = TMainForm;

// What choosing an item runs: a command of the window, a numbered one (a port, a protocol), or
// one that is told which item was chosen (the languages).
struct command_t {
    // At most one of the three command pointers is set, because each run() helper below fills
    // exactly one. A command_t left at its defaults does nothing when run, which is how an item
    // with no command of its own is written.
    void (M::*plain)() = nullptr;
    void (M::*numbered)(int) = nullptr;
    // Only meaningful together with `numbered`. For example, run(&M::MenuCOMClick, 3) on the COM3
    // row makes choosing it call MenuCOMClick(3).
    int number = 0;
    void (M::*with_item)(QAction*) = nullptr;

    // Checks the pointers in a fixed order: plain, then numbered, then with_item. With all three
    // null, nothing is called, so Qt's own check-mark toggle is the only effect of choosing the
    // item.
    void run(M& form, QAction* item) const {
        if (plain)
            (form.*plain)();
        else if (numbered)
            (form.*numbered)(number);
        else if (with_item)
            (form.*with_item)(item);
    }
};
// Aggregate order matters: the first field is `plain`, so this fills only that and leaves the rest
// at their defaults.
constexpr command_t run(void (M::*command)()) {
    return {command};
}
// Fills `numbered` and its `number`, leaving `plain` null so run() reaches the second branch.
constexpr command_t run(void (M::*command)(int), int number) {
    return {nullptr, command, number};
}
// Fills only the last pointer; run() hands it the QAction that was chosen, so one handler can
// serve every language item.
constexpr command_t run(void (M::*command)(QAction*)) {
    return {nullptr, nullptr, 0, command};
}

// Bits that combine with |. radio() always adds `checkable`, so every item in a check group can
// hold a mark.
enum item_flags : unsigned {
    checkable = 0x01,
    checked = 0x02,  // checked from the start
    hidden = 0x04,   // shown by the code that owns it; a shortcut of a hidden item is the window's
    // Talks to the controller, or acts on the image or the port: refused while an exchange with
    // the controller lets the program take its events (the exchange is the line's only user).
    on_line = 0x08,
};

// One row of the menu table. Which pointer is set decides the kind: `menu` makes a submenu or
// menu-bar menu, `item` makes an action, and neither makes a separator. A row's parent must be
// built by an earlier row, because BuildMenus reads the parent member at the moment it reaches the
// row.
struct menu_entry_t {
    QMenu* M::*parent;          // null: the menu bar
    QMenu* M::*menu = nullptr;  // a menu; with neither menu nor item: a separator
    QAction* M::*item = nullptr;
    const char* name = nullptr;
    const char* design = nullptr;  // the caption until a language is applied
    // RegisterMenuTexts skips rows with no_text_id, so the port names and the Space item keep
    // their design caption.
    TextId text = no_text_id;      // none: the caption stays in every language
    const char* key = nullptr;     // shortcut, in portable text ("Ctrl+Alt+P")
    command_t command{};
    // Every group named in the table is one of the four that BuildMenus creates before it walks
    // the rows.
    QActionGroup* M::*group = nullptr;  // radio group
    unsigned flags = 0;
};

// A menu row carries no item, key, command or group; of its flags, only `hidden` is read for
// menus.
constexpr menu_entry_t menu(QMenu* M::*parent, QMenu* M::*self, const char* name,
                            const char* design, TextId text, unsigned flags = 0) {
    return {parent, self, nullptr, name, design, text, nullptr, {}, nullptr, flags};
}
// An action row without a group: it is checkable only if the caller passes `checkable`.
constexpr menu_entry_t item(QMenu* M::*parent, QAction* M::*self, const char* name,
                            const char* design, TextId text, command_t command,
                            const char* key = nullptr, unsigned flags = 0) {
    return {parent, nullptr, self, name, design, text, key, command, nullptr, flags};
}
// Same as item(), plus the group, with `checkable` forced on so Qt can move the mark between group
// members.
constexpr menu_entry_t radio(QMenu* M::*parent, QActionGroup* M::*group, QAction* M::*self,
                             const char* name, const char* design, TextId text, command_t command,
                             const char* key = nullptr, unsigned flags = 0) {
    return {parent, nullptr, self, name, design, text, key, command, group, flags | checkable};
}
// Only the parent is set, so BuildMenus sees neither a menu nor an item and adds a separator.
constexpr menu_entry_t separator(QMenu* M::*parent) {
    return {parent};
}

// Walked twice, by BuildMenus and by RegisterMenuTexts, so rows must stay in build order: each
// menu row comes before the rows that name it as parent (MenuTheme after MenuAddons, its items
// after it).
constexpr menu_entry_t main_menu[] = {
    menu(nullptr, &M::MenuFile, "MenuFile", "Plik", 10000_tid),
    item(&M::MenuFile, &M::MenuLoadParameters, "MenuLoadParameters", "Wczytaj parametry...",
         10001_tid, run(&M::MenuLoadParametersClick), "Ctrl+O", on_line),
    item(&M::MenuFile, &M::MenuSaveParameters, "MenuSaveParameters", "Zapisz parametry...",
         10002_tid, run(&M::MenuSaveParametersClick), "Ctrl+S", on_line),
    item(&M::MenuFile, &M::MenuPrint, "MenuPrint", "Drukuj...", 19206_tid, run(&M::MenuPrintClick),
         "Ctrl+Alt+P", on_line),
    separator(&M::MenuFile),
    item(&M::MenuFile, &M::MenuExit, "MenuExit", "Zakończ", 20000_tid, run(&M::MenuExitClick),
         "Ctrl+Q", on_line),

    menu(nullptr, &M::MenuPort, "MenuPort", "Port", 10003_tid),
    item(&M::MenuPort, &M::MenuAutodetect, "MenuAutodetect", "Autodetekcja", 10004_tid,
         run(&M::MenuAutodetectClick), "Ctrl+D", on_line),
    separator(&M::MenuPort),
    radio(&M::MenuPort, &M::PortItems, &M::MenuCOM1, "MenuCOM1", "COM1", no_text_id,
          run(&M::MenuCOMClick, 1), "Ctrl+F1", on_line),
    radio(&M::MenuPort, &M::PortItems, &M::MenuCOM2, "MenuCOM2", "COM2", no_text_id,
          run(&M::MenuCOMClick, 2), "Ctrl+F2", on_line),
    radio(&M::MenuPort, &M::PortItems, &M::MenuCOM3, "MenuCOM3", "COM3", no_text_id,
          run(&M::MenuCOMClick, 3), "Ctrl+F3", on_line),
    radio(&M::MenuPort, &M::PortItems, &M::MenuCOM4, "MenuCOM4", "COM4", no_text_id,
          run(&M::MenuCOMClick, 4), "Ctrl+F4", on_line),
    radio(&M::MenuPort, &M::PortItems, &M::MenuCOM5, "MenuCOM5", "COM5", no_text_id,
          run(&M::MenuCOMClick, 5), "Ctrl+F5", on_line),
    radio(&M::MenuPort, &M::PortItems, &M::MenuCOM6, "MenuCOM6", "COM6", no_text_id,
          run(&M::MenuCOMClick, 6), "Ctrl+F6", on_line),
    radio(&M::MenuPort, &M::PortItems, &M::MenuCOM7, "MenuCOM7", "COM7", no_text_id,
          run(&M::MenuCOMClick, 7), "Ctrl+F7", on_line),
    // Its caption names the highest port the user chose.
    radio(&M::MenuPort, &M::PortItems, &M::MenuCOMLast, "MenuCOMLast", "COM8", no_text_id,
          run(&M::MenuCOMLastClick), "Ctrl+F8", on_line),
    separator(&M::MenuPort),
    item(&M::MenuPort, &M::MenuSetLastPort, "MenuSetLastPort", "Ustaw ostatni port", 15009_tid,
         run(&M::MenuSetLastPortClick)),

    // Shown only while OBD access is on.
    menu(nullptr, &M::MenuOBD, "MenuOBD", "OBD", 20014_tid, hidden),
    item(&M::MenuOBD, &M::MenuOBDAutodetect, "MenuOBDAutodetect", "Autodetekcja", 10004_tid,
         run(&M::MenuOBDAutodetectClick), nullptr, on_line),
    separator(&M::MenuOBD),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDCAN_500_11, "MenuOBDCAN_500_11",
          "CAN 500 11", 20122_tid, run(&M::MenuOBDProtocolClick, 1), nullptr, on_line),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDCAN_500_29, "MenuOBDCAN_500_29",
          "CAN 500 29", 20123_tid, run(&M::MenuOBDProtocolClick, 2), nullptr, on_line),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDCAN_250_11, "MenuOBDCAN_250_11",
          "CAN 250 11", 20124_tid, run(&M::MenuOBDProtocolClick, 3), nullptr, on_line),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDCAN_250_29, "MenuOBDCAN_250_29",
          "CAN 250 29", 20125_tid, run(&M::MenuOBDProtocolClick, 4), nullptr, on_line),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDJ1850_VPW, "MenuOBDJ1850_VPW", "J1850 VPW",
          20126_tid, run(&M::MenuOBDProtocolClick, 5), nullptr, on_line),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDJ1850_PWM, "MenuOBDJ1850_PWM", "J1850 PWM",
          20127_tid, run(&M::MenuOBDProtocolClick, 6), nullptr, on_line),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDKWP_2000_FAST, "MenuOBDKWP_2000_FAST",
          "KWP 2000 FAST", 20128_tid, run(&M::MenuOBDProtocolClick, 7), nullptr, on_line),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDKWP_2000_SLOW, "MenuOBDKWP_2000_SLOW",
          "KWP 2000 SLOW", 20129_tid, run(&M::MenuOBDProtocolClick, 8), nullptr, on_line),
    radio(&M::MenuOBD, &M::ObdProtocolItems, &M::MenuOBDISO_9141_2, "MenuOBDISO_9141_2",
          "ISO 9141-2", 20130_tid, run(&M::MenuOBDProtocolClick, 9), nullptr, on_line),

    menu(nullptr, &M::MenuCommand, "MenuCommand", "Komendy", 10030_tid),
    item(&M::MenuCommand, &M::MenuSwitchToPetrol, "MenuSwitchToPetrol", "Przełącz na benzynę",
         10031_tid, run(&M::MenuSwitchToPetrolClick), "Ctrl+P", on_line),
    item(&M::MenuCommand, &M::MenuSwitchToAuto, "MenuSwitchToAuto", "Przełączanie automatyczne",
         10032_tid, run(&M::MenuSwitchToAutoClick), "Ctrl+A", on_line),
    item(&M::MenuCommand, &M::MenuSwitchToLPG, "MenuSwitchToLPG", "Przełącz na gaz", 10033_tid,
         run(&M::MenuSwitchToLPGClick), "Ctrl+L", on_line),
    separator(&M::MenuCommand),
    item(&M::MenuCommand, &M::MenuReadErrorCodes, "MenuReadErrorCodes", "Odczytaj błędy", 10034_tid,
         run(&M::MenuReadErrorCodesClick), "Ctrl+B", on_line),
    item(&M::MenuCommand, &M::MenuEraseErrorCodes, "MenuEraseErrorCodes", "Kasuj błędy", 10035_tid,
         run(&M::MenuEraseErrorCodesClick), "Ctrl+E", on_line),
    item(&M::MenuCommand, &M::MenuSpaceSwitch, "MenuSpaceSwitch", "Spacja", no_text_id,
         run(&M::MenuSpaceSwitchClick), "Space", hidden | on_line),

    menu(nullptr, &M::MenuAddons, "MenuAddons", "Dodatki", 10040_tid),
    item(&M::MenuAddons, &M::MenuReadDriverTime, "MenuReadDriverTime", "Odczytaj czas pracy",
         10041_tid, run(&M::MenuReadDriverTimeClick), "Ctrl+T", on_line),
    item(&M::MenuAddons, &M::MenuReadCarData, "MenuReadCarData", "Odczytaj dane samochodu",
         10042_tid, run(&M::MenuReadCarDataClick), nullptr, on_line),
    item(&M::MenuAddons, &M::MenuChangeCarData, "MenuChangeCarData", "Zmień dane samochodu",
         10043_tid, run(&M::MenuChangeCarDataClick), nullptr, on_line),
    item(&M::MenuAddons, &M::MenuSwitchDriverToManufactor, "MenuSwitchDriverToManufactor",
         "Przywróć ustawienia fabryczne", 10044_tid, run(&M::MenuSwitchDriverToManufactorClick),
         nullptr, on_line),
    separator(&M::MenuAddons),
    // A switch the Space key reads; choosing it only toggles the check mark.
    item(&M::MenuAddons, &M::MenuAutoPetrolLPGSwitch, "MenuAutoPetrolLPGSwitch",
         "<Spacja> Przejście benzyna/gaz", 10045_tid, {}, nullptr, checkable | checked),
    item(&M::MenuAddons, &M::MenuFullScreenMode, "MenuFullScreenMode", "Tryb pełnoekranowy",
         20310_tid, run(&M::MenuFullScreenModeClick), "Ctrl+F", checkable),
    menu(&M::MenuAddons, &M::MenuTheme, "MenuTheme", "Skórka", 20093_tid),
    radio(&M::MenuTheme, &M::ThemeItems, &M::MenuTheme0, "MenuTheme0", "Brązowa", 20094_tid,
          run(&M::MenuTheme0Click)),
    radio(&M::MenuTheme, &M::ThemeItems, &M::MenuTheme1, "MenuTheme1", "Niebieska", 20095_tid,
          run(&M::MenuTheme1Click)),
    radio(&M::MenuTheme, &M::ThemeItems, &M::MenuTheme2, "MenuTheme2", "Szara", 20178_tid,
          run(&M::MenuTheme2Click)),

    // The offered languages are shown by the window frame's init.
    menu(nullptr, &M::MenuLanguage, "MenuLanguage", "Język", 10060_tid),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuEnglish, "MenuEnglish", "Angielski",
          10061_tid, run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuCzech, "MenuCzech", "Czeski", 20254_tid,
          run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuSpain, "MenuSpain", "Hiszpański", 20002_tid,
          run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuLithuanian, "MenuLithuanian", "Litewski",
          20309_tid, run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuDeutsh, "MenuDeutsh", "Niemiecki", 10062_tid,
          run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuPolish, "MenuPolish", "Polski", 10063_tid,
          run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuPortuguese, "MenuPortuguese", "Portugalski",
          20228_tid, run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuRussian, "MenuRussian", "Rosyjski",
          10064_tid, run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuRomanian, "MenuRomanian", "Rumuński",
          20311_tid, run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuSlovak, "MenuSlovak", "Słowacki", 20255_tid,
          run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuThai, "MenuThai", "Tajski", 20316_tid,
          run(&M::MenuLangClick), nullptr, hidden),
    radio(&M::MenuLanguage, &M::LanguageItems, &M::MenuUkrainian, "MenuUkrainian", "Ukraiński",
          20245_tid, run(&M::MenuLangClick), nullptr, hidden),

    menu(nullptr, &M::MenuHelp, "MenuHelp", "Pomoc", 10070_tid),
    item(&M::MenuHelp, &M::MenuMountScheme, "MenuMountScheme", "Schematy montażu", 10073_tid,
         run(&M::MenuMountSchemeClick)),
};

}  // namespace

// Creates the radio groups, then builds each table row in order. It stores every menu and action
// in its form member, and connects each action to a handler that refuses on-line commands while
// the line is taken. Must run before RegisterMenuTexts, which reads those members.
void TMainForm::BuildMenus() {
    // Radio groups that can also show no item checked.
    for (QActionGroup* M::*group :
         {&M::PortItems, &M::ObdProtocolItems, &M::ThemeItems, &M::LanguageItems}) {
        // Groups are created before any row refers to them. ExclusiveOptional lets the refusal
        // path below uncheck the chosen item, leaving the group with no mark instead of forcing
        // one.
        this->*group = new QActionGroup(this);
        (this->*group)->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }

    for (const menu_entry_t& e : main_menu) {
        // A null parent means the menu-bar level; only menu rows have one, since items and
        // separators always name a menu.
        QMenu* parent = e.parent ? this->*e.parent : nullptr;
        const QString name = QString::fromLatin1(e.name);
        // Captions are UTF-8 because the design texts contain Polish letters; object names are
        // plain ASCII, so Latin-1 suffices.
        const QString caption = QString::fromUtf8(e.design);
        if (e.menu) {
            QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
            m->setObjectName(name);
            // The menu's action gets the same name, so either object can be looked up by it.
            m->menuAction()->setObjectName(name);
            // Only the menu's entry in its parent is hidden (MenuOBD, for instance); the menu
            // itself is still built and stored, so other code can show it later.
            if (e.flags & hidden) m->menuAction()->setVisible(false);
            this->*e.menu = m;
            continue;
        }
        // A row with neither menu nor item is a separator and needs nothing stored.
        if (!e.item) {
            parent->addSeparator();
            continue;
        }
        QAction* a = parent->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(e.flags & checkable);
        // Only MenuAutoPetrolLPGSwitch starts checked; radio items start unchecked until other
        // code marks the current choice.
        a->setChecked(e.flags & checked);
        a->setVisible(!(e.flags & hidden));
        if (e.group) (this->*e.group)->addAction(a);
        // The handler captures copies of the command, the flag and the action, so it does not
        // depend on the loop variable.
        const command_t command = e.command;
        const bool on_line_command = e.flags & on_line;
        // One handler serves both the action's trigger and, for a hidden item, the window
        // shortcut, so both paths get the same refusal check.
        const auto choose = [this, a, command, on_line_command] {
            if (on_line_command && line_taking_events()) {
                // Refused: a radio item Qt checked already shows what is really chosen once the
                // exchange is over.
                if (a->isCheckable() && a->actionGroup()) a->setChecked(false);
                return;
            }
            // Passes the chosen action so a with_item command such as MenuLangClick can tell which
            // language row was picked.
            command.run(*this, a);
        };
        // The form is the context object, so the connection is dropped when the form is destroyed.
        connect(a, &QAction::triggered, this, choose);
        if (e.key) {
            // PortableText parses the table's English key names the same way whatever the user's
            // locale.
            const QKeySequence key(QString::fromLatin1(e.key), QKeySequence::PortableText);
            // In this table only MenuSpaceSwitch is both hidden and has a key, so Space is the one
            // window-level shortcut.
            if (e.flags & hidden) {
                // A hidden item's shortcut never fires: the key is the window's own.
                auto* shortcut = new QShortcut(key, this);
                // For example, "MenuSpaceSwitch" becomes "ShortcutSpaceSwitch".
                shortcut->setObjectName("Shortcut" + name.mid(4));  // without "Menu"
                connect(shortcut, &QShortcut::activated, this, choose);
            } else {
                a->setShortcut(key);
            }
        }
        // Stored last, after the action is fully set up; RegisterMenuTexts later reads this
        // member.
        this->*e.item = a;
    }
}

// Walks the same table as BuildMenus and binds each menu or item that has a text id through
// text_no_font. Separators have neither pointer and are skipped, and rows with no_text_id keep
// their design caption in every language.
void TMainForm::RegisterMenuTexts(text_bindings_t& menus) {
    for (const menu_entry_t& e : main_menu) {
        if (e.text == no_text_id) continue;
        if (e.menu)
            menus.text_no_font(this->*e.menu, e.text);
        else if (e.item)
            menus.text_no_font(this->*e.item, e.text);
    }
}
