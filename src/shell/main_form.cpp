#include "shell/main_form.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/parameter_accessors.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/modal_form.h"
#include "shell/family_preset.h"
#include "shell/main_frame_module.h"
#include "shell/page_module.h"
#include "shell/pending_parts.h"
#include "shell/side_panels.h"
#include "shell/trash_form.h"

TMainForm* MainForm = nullptr;

namespace {

QWidget* make_tab_page(QWidget* parent, const char* name) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    page->setAutoFillBackground(true);
    page->hide();
    return page;
}

// A menu item made from a table: where it is kept, its object name and its design caption.
struct named_item_t {
    QAction** member;
    const char* name;
    const char* caption;
};

QFrame* make_panel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    return panel;
}

}  // namespace

TMainForm::TMainForm(main_form_options_t options, QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    MainForm = this;
    io_ = options.io ? options.io() : main_loop_io_t::real();

    BuildFrame();
    BuildMenus();
    RegisterFrameTexts();

    TimerVisualization = new QTimer(this);
    TimerVisualization->setObjectName("TimerVisualization");
    TimerVisualization->setInterval(100);
    connect(TimerVisualization, &QTimer::timeout, this, &TMainForm::TimerVisualizationTimer);

    PanelsState.Activated = false;
    PanelsState.CurrentModalForm = TrashForm;
    PanelsState.ShownTabPanel = TabParameters;
    PanelsState.LiveFlags = 0;
    if (const auto preset = controller_family_preset(options.arguments))
        set_default_controller_type(*preset);

    const std::array<QWidget*, module_count> pages = {
        this,     LeftPanel, RightPanel,       DownPanel,     TabParameters,     TabAdvanced,
        TabMap3D, TabMap2D,  TabOscilloscopes, TabDiagnostic, TabAutoadaptation, TabOBDReadings,
    };
    for (module_id id : init_order) {
        const int i = static_cast<int>(id);
        if (id == module_id::MainFrame)
            modules_[i] = std::make_unique<main_frame_module_t>(*this);
        else if (options.modules[i])
            modules_[i] = options.modules[i](*this, id, pages[i]);
        else
            modules_[i] = make_side_panel_module(*this, id, pages[i]);
        if (!modules_[i]) modules_[i] = std::make_unique<page_module_t>(*this, id, pages[i]);
    }

    TimerVisualization->start();
    FormCreate();
}

TMainForm::~TMainForm() {
    FormDestroy();
    for (auto& module : modules_) module.reset();
    if (MainForm == this) MainForm = nullptr;
}

main_frame_module_t& TMainForm::MainFrame() const {
    return static_cast<main_frame_module_t&>(Module(module_id::MainFrame));
}

void TMainForm::BuildFrame() {
    ClientArea = new QWidget(this);
    ClientArea->setObjectName("ClientArea");
    setCentralWidget(ClientArea);

    LeftPanel = make_panel(ClientArea, "LeftPanel");
    RightPanel = make_panel(ClientArea, "RightPanel");
    DownPanel = make_panel(ClientArea, "DownPanel");

    TabParameters = make_tab_page(ClientArea, "TabParameters");
    TabAutoadaptation = make_tab_page(ClientArea, "TabAutoadaptation");
    TabMap2D = make_tab_page(ClientArea, "TabMap2D");
    TabMap3D = make_tab_page(ClientArea, "TabMap3D");
    TabOscilloscopes = make_tab_page(ClientArea, "TabOscilloscopes");
    TabDiagnostic = make_tab_page(ClientArea, "TabDiagnostic");
    TabOBDReadings = make_tab_page(ClientArea, "TabOBDReadings");
    TabAdvanced = make_tab_page(ClientArea, "TabAdvanced");

    auto tab_button = [this](const char* name, const char* design_text,
                             void (TMainForm::*handler)()) {
        auto* button = new TAbColBitBtn(LeftPanel);
        button->setObjectName(QString::fromLatin1(name));
        button->setTextOn(QString::fromUtf8(design_text));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, handler);
        return button;
    };
    ButtonLeftPanelParameters = tab_button("ButtonLeftPanelParameters", "Parametry",
                                           &TMainForm::ButtonLeftPanelParametersClick);
    ButtonLeftPanelAutoadaptation = tab_button("ButtonLeftPanelAutoadaptation", "Autoadaptacja",
                                               &TMainForm::ButtonLeftPanelAutoadaptationClick);
    ButtonLeftPanelMixtEnr = tab_button("ButtonLeftPanelMixtEnr", "Regulacja mapy",
                                        &TMainForm::ButtonLeftPanelMixtEnrClick);
    ButtonLeftPanelOscilloscopes = tab_button("ButtonLeftPanelOscilloscopes", "Oscyloskopy",
                                              &TMainForm::ButtonLeftPanelOscilloscopesClick);
    ButtonLeftPanelDiagnostic = tab_button("ButtonLeftPanelDiagnostic", "Diagnostyka",
                                           &TMainForm::ButtonLeftPanelDiagnosticClick);
    ButtonLeftPanelAdvanced = tab_button("ButtonLeftPanelAdvanced", "Zaawansowane",
                                         &TMainForm::ButtonLeftPanelAdvancedClick);

    ProgressBarDownPanel = new QProgressBar(DownPanel);
    ProgressBarDownPanel->setObjectName("ProgressBarDownPanel");
    ProgressBarDownPanel->setTextVisible(false);
    ProgressBarDownPanel->setRange(0, 100);
    ProgressBarDownPanel->setValue(0);

    OpenFolder = [](const QString& folder) {
        // The desktop's file manager, started without a shell.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
}

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [&](QMenu* parent_menu, const char* name, const char* design_text) {
        QMenu* m = parent_menu ? parent_menu->addMenu(QString::fromUtf8(design_text))
                               : bar->addMenu(QString::fromUtf8(design_text));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [&](QMenu* m, const char* name, const char* design_text,
                    const QKeySequence& key = {}, bool checkable = false) {
        QAction* a = m->addAction(QString::fromUtf8(design_text));
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        a->setCheckable(checkable);
        return a;
    };
    // Radio groups that can also show no item checked.
    auto radio = [this]() {
        auto* group = new QActionGroup(this);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        return group;
    };

    MenuFile = menu(nullptr, "MenuFile", "Plik");
    MenuLoadParameters = item(MenuFile, "MenuLoadParameters", "Wczytaj parametry...",
                              QKeySequence(Qt::CTRL | Qt::Key_O));
    MenuSaveParameters = item(MenuFile, "MenuSaveParameters", "Zapisz parametry...",
                              QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuPrint =
        item(MenuFile, "MenuPrint", "Drukuj...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    MenuFile->addSeparator();
    MenuExit = item(MenuFile, "MenuExit", "Zakończ", QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(MenuLoadParameters, &QAction::triggered, this, &TMainForm::MenuLoadParametersClick);
    connect(MenuSaveParameters, &QAction::triggered, this, &TMainForm::MenuSaveParametersClick);
    connect(MenuPrint, &QAction::triggered, this, &TMainForm::MenuPrintClick);
    connect(MenuExit, &QAction::triggered, this, &TMainForm::MenuExitClick);

    MenuPort = menu(nullptr, "MenuPort", "Port");
    MenuAutodetect =
        item(MenuPort, "MenuAutodetect", "Autodetekcja", QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(MenuAutodetect, &QAction::triggered, this, &TMainForm::MenuAutodetectClick);
    MenuPort->addSeparator();
    PortItems = radio();
    QAction** com_items[] = {&MenuCOM1, &MenuCOM2, &MenuCOM3, &MenuCOM4,
                             &MenuCOM5, &MenuCOM6, &MenuCOM7};
    const Qt::Key function_keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4,
                                     Qt::Key_F5, Qt::Key_F6, Qt::Key_F7};
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "MenuCOM" + QByteArray::number(i + 1);
        const QByteArray caption = "COM" + QByteArray::number(i + 1);
        *com_items[i] = item(MenuPort, name.constData(), caption.constData(),
                             QKeySequence(Qt::CTRL | function_keys[i]), true);
        PortItems->addAction(*com_items[i]);
        connect(*com_items[i], &QAction::triggered, this, [this, i] { MenuCOMClick(i + 1); });
    }
    MenuCOMLast = item(MenuPort, "MenuCOMLast", "COM8", QKeySequence(Qt::CTRL | Qt::Key_F8), true);
    PortItems->addAction(MenuCOMLast);
    connect(MenuCOMLast, &QAction::triggered, this, &TMainForm::MenuCOMLastClick);
    MenuPort->addSeparator();
    MenuSetLastPort = item(MenuPort, "MenuSetLastPort", "Ustaw ostatni port");
    connect(MenuSetLastPort, &QAction::triggered, this, &TMainForm::MenuSetLastPortClick);

    MenuOBD = menu(nullptr, "MenuOBD", "OBD");
    MenuOBDAutodetect = item(MenuOBD, "MenuOBDAutodetect", "Autodetekcja");
    connect(MenuOBDAutodetect, &QAction::triggered, this, &TMainForm::MenuOBDAutodetectClick);
    MenuOBD->addSeparator();
    ObdProtocolItems = radio();
    const named_item_t protocols[] = {
        {&MenuOBDCAN_500_11, "MenuOBDCAN_500_11", "CAN 500 11"},
        {&MenuOBDCAN_500_29, "MenuOBDCAN_500_29", "CAN 500 29"},
        {&MenuOBDCAN_250_11, "MenuOBDCAN_250_11", "CAN 250 11"},
        {&MenuOBDCAN_250_29, "MenuOBDCAN_250_29", "CAN 250 29"},
        {&MenuOBDJ1850_VPW, "MenuOBDJ1850_VPW", "J1850 VPW"},
        {&MenuOBDJ1850_PWM, "MenuOBDJ1850_PWM", "J1850 PWM"},
        {&MenuOBDKWP_2000_FAST, "MenuOBDKWP_2000_FAST", "KWP 2000 FAST"},
        {&MenuOBDKWP_2000_SLOW, "MenuOBDKWP_2000_SLOW", "KWP 2000 SLOW"},
        {&MenuOBDISO_9141_2, "MenuOBDISO_9141_2", "ISO 9141-2"},
    };
    int protocol = 1;
    for (const auto& p : protocols) {
        *p.member = item(MenuOBD, p.name, p.caption, {}, true);
        ObdProtocolItems->addAction(*p.member);
        connect(*p.member, &QAction::triggered, this,
                [this, protocol] { MenuOBDProtocolClick(protocol); });
        ++protocol;
    }
    // Shown only while OBD access is on.
    MenuOBD->menuAction()->setVisible(false);

    MenuCommand = menu(nullptr, "MenuCommand", "Komendy");
    MenuSwitchToPetrol = item(MenuCommand, "MenuSwitchToPetrol", "Przełącz na benzynę",
                              QKeySequence(Qt::CTRL | Qt::Key_P));
    MenuSwitchToAuto = item(MenuCommand, "MenuSwitchToAuto", "Przełączanie automatyczne",
                            QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuSwitchToLPG =
        item(MenuCommand, "MenuSwitchToLPG", "Przełącz na gaz", QKeySequence(Qt::CTRL | Qt::Key_L));
    MenuCommand->addSeparator();
    MenuReadErrorCodes = item(MenuCommand, "MenuReadErrorCodes", "Odczytaj błędy",
                              QKeySequence(Qt::CTRL | Qt::Key_B));
    MenuEraseErrorCodes =
        item(MenuCommand, "MenuEraseErrorCodes", "Kasuj błędy", QKeySequence(Qt::CTRL | Qt::Key_E));
    MenuSpaceSwitch = item(MenuCommand, "MenuSpaceSwitch", "Spacja");
    // A hidden item's shortcut never fires, so the Space key is the window's own shortcut.
    MenuSpaceSwitch->setVisible(false);
    space_shortcut_ = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space_shortcut_->setObjectName("ShortcutSpaceSwitch");
    connect(space_shortcut_, &QShortcut::activated, this, &TMainForm::MenuSpaceSwitchClick);
    connect(MenuSwitchToPetrol, &QAction::triggered, this, &TMainForm::MenuSwitchToPetrolClick);
    connect(MenuSwitchToAuto, &QAction::triggered, this, &TMainForm::MenuSwitchToAutoClick);
    connect(MenuSwitchToLPG, &QAction::triggered, this, &TMainForm::MenuSwitchToLPGClick);
    connect(MenuReadErrorCodes, &QAction::triggered, this, &TMainForm::MenuReadErrorCodesClick);
    connect(MenuEraseErrorCodes, &QAction::triggered, this, &TMainForm::MenuEraseErrorCodesClick);

    MenuAddons = menu(nullptr, "MenuAddons", "Dodatki");
    MenuReadDriverTime = item(MenuAddons, "MenuReadDriverTime", "Odczytaj czas pracy",
                              QKeySequence(Qt::CTRL | Qt::Key_T));
    MenuReadCarData = item(MenuAddons, "MenuReadCarData", "Odczytaj dane samochodu");
    MenuChangeCarData = item(MenuAddons, "MenuChangeCarData", "Zmień dane samochodu");
    MenuSwitchDriverToManufactor =
        item(MenuAddons, "MenuSwitchDriverToManufactor", "Przywróć ustawienia fabryczne");
    MenuAddons->addSeparator();
    MenuAutoPetrolLPGSwitch =
        item(MenuAddons, "MenuAutoPetrolLPGSwitch", "<Spacja> Przejście benzyna/gaz", {}, true);
    MenuAutoPetrolLPGSwitch->setChecked(true);
    MenuFullScreenMode = item(MenuAddons, "MenuFullScreenMode", "Tryb pełnoekranowy",
                              QKeySequence(Qt::CTRL | Qt::Key_F), true);
    MenuTheme = menu(MenuAddons, "MenuTheme", "Skórka");
    ThemeItems = radio();
    MenuTheme0 = item(MenuTheme, "MenuTheme0", "Brązowa", {}, true);
    MenuTheme1 = item(MenuTheme, "MenuTheme1", "Niebieska", {}, true);
    MenuTheme2 = item(MenuTheme, "MenuTheme2", "Szara", {}, true);
    for (QAction* a : {MenuTheme0, MenuTheme1, MenuTheme2}) ThemeItems->addAction(a);
    connect(MenuReadDriverTime, &QAction::triggered, this, &TMainForm::MenuReadDriverTimeClick);
    connect(MenuReadCarData, &QAction::triggered, this, &TMainForm::MenuReadCarDataClick);
    connect(MenuChangeCarData, &QAction::triggered, this, &TMainForm::MenuChangeCarDataClick);
    connect(MenuSwitchDriverToManufactor, &QAction::triggered, this,
            &TMainForm::MenuSwitchDriverToManufactorClick);
    connect(MenuFullScreenMode, &QAction::triggered, this, &TMainForm::MenuFullScreenModeClick);
    connect(MenuTheme0, &QAction::triggered, this, &TMainForm::MenuTheme0Click);
    connect(MenuTheme1, &QAction::triggered, this, &TMainForm::MenuTheme1Click);
    connect(MenuTheme2, &QAction::triggered, this, &TMainForm::MenuTheme2Click);

    MenuLanguage = menu(nullptr, "MenuLanguage", "Język");
    LanguageItems = radio();
    const named_item_t languages[] = {
        {&MenuEnglish, "MenuEnglish", "Angielski"},
        {&MenuCzech, "MenuCzech", "Czeski"},
        {&MenuSpain, "MenuSpain", "Hiszpański"},
        {&MenuLithuanian, "MenuLithuanian", "Litewski"},
        {&MenuDeutsh, "MenuDeutsh", "Niemiecki"},
        {&MenuPolish, "MenuPolish", "Polski"},
        {&MenuPortuguese, "MenuPortuguese", "Portugalski"},
        {&MenuRussian, "MenuRussian", "Rosyjski"},
        {&MenuRomanian, "MenuRomanian", "Rumuński"},
        {&MenuSlovak, "MenuSlovak", "Słowacki"},
        {&MenuThai, "MenuThai", "Tajski"},
        {&MenuUkrainian, "MenuUkrainian", "Ukraiński"},
    };
    for (const auto& l : languages) {
        QAction* a = item(MenuLanguage, l.name, l.caption, {}, true);
        a->setVisible(false);  // the offered ones are shown by the main frame's init
        LanguageItems->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { MenuLangClick(a); });
        *l.member = a;
    }

    MenuHelp = menu(nullptr, "MenuHelp", "Pomoc");
    MenuMountScheme = item(MenuHelp, "MenuMountScheme", "Schematy montażu");
    connect(MenuMountScheme, &QAction::triggered, this, &TMainForm::MenuMountSchemeClick);
}

void TMainForm::RegisterFrameTexts() {
    text_bindings_t& menus = texts_.area(text_area::Menus);
    menus.step(
        [this](const lang_data_t& lang) { localized_texts::fill_main(LocalizedTexts, lang); });
    menus.text_no_font(MenuFile, 10000_tid);
    menus.text_no_font(MenuLoadParameters, 10001_tid);
    menus.text_no_font(MenuSaveParameters, 10002_tid);
    menus.text_no_font(MenuPrint, 19206_tid);
    menus.text_no_font(MenuExit, 20000_tid);
    menus.step(
        [this](const lang_data_t& lang) { localized_texts::fill_file_menu(LocalizedTexts, lang); });
    menus.text_no_font(MenuPort, 10003_tid);
    menus.text_no_font(MenuAutodetect, 10004_tid);
    menus.text_no_font(MenuSetLastPort, 15009_tid);
    menus.text_no_font(MenuOBD, 20014_tid);
    menus.text_no_font(MenuOBDAutodetect, 10004_tid);
    menus.text_no_font(MenuOBDCAN_500_11, 20122_tid);
    menus.text_no_font(MenuOBDCAN_500_29, 20123_tid);
    menus.text_no_font(MenuOBDCAN_250_11, 20124_tid);
    menus.text_no_font(MenuOBDCAN_250_29, 20125_tid);
    menus.text_no_font(MenuOBDJ1850_VPW, 20126_tid);
    menus.text_no_font(MenuOBDJ1850_PWM, 20127_tid);
    menus.text_no_font(MenuOBDKWP_2000_FAST, 20128_tid);
    menus.text_no_font(MenuOBDKWP_2000_SLOW, 20129_tid);
    menus.text_no_font(MenuOBDISO_9141_2, 20130_tid);
    menus.text_no_font(MenuCommand, 10030_tid);
    menus.text_no_font(MenuSwitchToPetrol, 10031_tid);
    menus.text_no_font(MenuSwitchToAuto, 10032_tid);
    menus.text_no_font(MenuSwitchToLPG, 10033_tid);
    menus.text_no_font(MenuReadErrorCodes, 10034_tid);
    menus.text_no_font(MenuEraseErrorCodes, 10035_tid);
    menus.text_no_font(MenuAddons, 10040_tid);
    menus.text_no_font(MenuReadDriverTime, 10041_tid);
    menus.text_no_font(MenuReadCarData, 10042_tid);
    menus.text_no_font(MenuChangeCarData, 10043_tid);
    menus.text_no_font(MenuSwitchDriverToManufactor, 10044_tid);
    menus.text_no_font(MenuAutoPetrolLPGSwitch, 10045_tid);
    menus.text_no_font(MenuFullScreenMode, 20310_tid);
    menus.text_no_font(MenuTheme, 20093_tid);
    menus.text_no_font(MenuTheme0, 20094_tid);
    menus.text_no_font(MenuTheme1, 20095_tid);
    menus.text_no_font(MenuTheme2, 20178_tid);
    menus.text_no_font(MenuLanguage, 10060_tid);
    menus.text_no_font(MenuEnglish, 10061_tid);
    menus.text_no_font(MenuCzech, 20254_tid);
    menus.text_no_font(MenuSpain, 20002_tid);
    menus.text_no_font(MenuLithuanian, 20309_tid);
    menus.text_no_font(MenuDeutsh, 10062_tid);
    menus.text_no_font(MenuPolish, 10063_tid);
    menus.text_no_font(MenuPortuguese, 20228_tid);
    menus.text_no_font(MenuRussian, 10064_tid);
    menus.text_no_font(MenuRomanian, 20311_tid);
    menus.text_no_font(MenuSlovak, 20255_tid);
    menus.text_no_font(MenuThai, 20316_tid);
    menus.text_no_font(MenuUkrainian, 20245_tid);
    menus.text_no_font(MenuHelp, 10070_tid);
    menus.text_no_font(MenuMountScheme, 10073_tid);

    text_bindings_t& panels = texts_.area(text_area::SidePanels);
    panels.text(ButtonLeftPanelParameters, 10018_tid);
    panels.text(ButtonLeftPanelAutoadaptation, 17018_tid);
    panels.text(ButtonLeftPanelMixtEnr, 20089_tid);
    panels.text(ButtonLeftPanelOscilloscopes, 10017_tid);
    panels.text(ButtonLeftPanelDiagnostic, 18003_tid);
    panels.text(ButtonLeftPanelAdvanced, 19000_tid);
    panels.step([this](const lang_data_t& lang) {
        localized_texts::fill_down_panel(LocalizedTexts, lang);
    });

    // The texts each area's code reads later are filled first in the area, so the controls that
    // module registers can use the tables already.
    texts_.area(text_area::Parameters).step([this](const lang_data_t& lang) {
        localized_texts::fill_parameters(LocalizedTexts, lang);
    });
    texts_.area(text_area::Autoadaptation).step([this](const lang_data_t& lang) {
        localized_texts::fill_autoadaptation(LocalizedTexts, lang);
    });
    texts_.area(text_area::Map2D).step([this](const lang_data_t& lang) {
        localized_texts::fill_maps(LocalizedTexts, lang);
    });
    texts_.area(text_area::Oscilloscopes).step([this](const lang_data_t& lang) {
        localized_texts::fill_oscilloscopes(LocalizedTexts, lang);
    });
    texts_.area(text_area::Diagnostics).step([this](const lang_data_t& lang) {
        localized_texts::fill_diagnostics(LocalizedTexts, lang);
    });
    texts_.area(text_area::OBDReadings).step([](const lang_data_t& lang) {
        localized_texts::fill_obd_readings(lang);
    });
    texts_.area(text_area::Advanced).step([this](const lang_data_t& lang) {
        localized_texts::fill_advanced(LocalizedTexts, lang);
    });
}

// ---- view modules ----

void TMainForm::InitPanels() {
    for (module_id id : init_order) Module(id).Init();
}

void TMainForm::ResetPanels() {
    for (module_id id : init_order) Module(id).Reset();
    RefreshPanels();
}

void TMainForm::RefreshPanels() {
    for (module_id id : refresh_order) {
        view_module_t& module = Module(id);
        module.Changes = PanelsState.ChangeFlags;
        module.Refresh();
    }
    for (dialog_id d : sync_dialog_order) {
        dialog_entry_t& entry = dialogs_[static_cast<int>(d)];
        if (!entry.dialog || !entry.mirror) continue;
        entry.mirror->Changes = PanelsState.ChangeFlags;
        entry.mirror->Refresh();
    }
    // Family-dependent geometries may have changed.
    if (PanelsState.ChangeFlags & (ChangeImageRead | ChangeReload)) {
        EvaluateLayout();
        FormResize();
    }
    PanelsState.ChangeFlags = 0;
}

void TMainForm::UpdatePanelsLive() {
    for (module_id id : live_order) Module(id).UpdateLive();
    for (dialog_id d : live_dialog_order) {
        const dialog_entry_t& entry = dialogs_[static_cast<int>(d)];
        if (entry.dialog && entry.live_hook) entry.live_hook();
    }
    PanelsState.LiveFlags = 0;
}

// ---- dialogs ----

void TMainForm::RegisterDialog(dialog_id id, QDialog* dialog, refreshable_t* mirror,
                               std::function<void()> live_hook) {
    dialog_entry_t& entry = dialogs_[static_cast<int>(id)];
    entry.dialog = dialog;
    entry.mirror = mirror;
    entry.live_hook = std::move(live_hook);
}

int TMainForm::ShowModalForm(QDialog* dialog) {
    if (!dialog) return mrCancel;
    PanelsState.CurrentModalForm = dialog;
    if (auto* form = qobject_cast<TModalForm*>(dialog)) return form->ShowModal();
    return dialog->exec();
}

// ---- life cycle ----

void TMainForm::FormCreate() {
    InitPanels();
    SetupLayout();
}

void TMainForm::FormShow() {
    if (PanelsState.Activated) return;
    RaiseChanges(ChangeObdReset | ChangeFirstShow | ChangeReload);
    ResetPanels();
    if (TrashForm) LoadSettings(*this, TrashForm->GetSettings());
}

void TMainForm::FormActivate() {
    if (PanelsState.Activated) return;
    PanelsState.Activated = true;
    repaint();
    if (!TrashForm) return;
    LoadDelayedSettings(*this, TrashForm->GetSettings());
    save_settings_reporting(*this);
}

void TMainForm::FormClose() {
    PanelsState.PrintDialog.reset();
}

void TMainForm::FormDestroy() {
    if (TimerVisualization) TimerVisualization->stop();
    PanelsState.ResizeSuppressed = true;
}

void TMainForm::MenuExitClick() {
    close();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
    // Window managers may keep a new window from becoming active; the first activation's work
    // (the delayed settings, the start-up actions) must not wait for that.
    if (!PanelsState.Activated)
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// ---- tabs ----

QWidget* TMainForm::TabPanel(const QString& name) const {
    for (QWidget* tab : {TabParameters, TabAutoadaptation, TabMap2D, TabMap3D, TabOscilloscopes,
                         TabDiagnostic, TabOBDReadings, TabAdvanced})
        if (tab->objectName() == name) return tab;
    return TabParameters;
}

TAbColBitBtn* TMainForm::TabButton(const QWidget* tab) const {
    if (tab == TabParameters) return ButtonLeftPanelParameters;
    if (tab == TabAutoadaptation) return ButtonLeftPanelAutoadaptation;
    if (tab == TabMap2D || tab == TabMap3D) return ButtonLeftPanelMixtEnr;
    if (tab == TabOscilloscopes) return ButtonLeftPanelOscilloscopes;
    if (tab == TabDiagnostic) return ButtonLeftPanelDiagnostic;
    if (tab == TabAdvanced) return ButtonLeftPanelAdvanced;
    return nullptr;
}

QString TMainForm::GetShownTabName() const {
    return PanelsState.ShownTabPanel ? PanelsState.ShownTabPanel->objectName() : QString();
}

void TMainForm::ShowTab(const QString& name) {
    if (name != GetShownTabName()) {
        PanelsState.TabSwitchAllowed = true;
        RaiseChanges(ChangeTab);
        RefreshPanels();
        if (!PanelsState.TabSwitchAllowed) return;  // a module keeps the current tab
    }
    const tab_button_colours_t colours = current_tab_button_colours();
    for (TAbColBitBtn* button :
         {ButtonLeftPanelParameters, ButtonLeftPanelAutoadaptation, ButtonLeftPanelMixtEnr,
          ButtonLeftPanelOscilloscopes, ButtonLeftPanelDiagnostic, ButtonLeftPanelAdvanced})
        button->setColorOff(colours.normal);
    QWidget* panel = TabPanel(name);
    if (panel != PanelsState.ShownTabPanel) {
        if (PanelsState.ShownTabPanel) PanelsState.ShownTabPanel->hide();
        PanelsState.ShownTabPanel = panel;
        panel->show();
        RaiseChanges(ChangeTabShown);
        RefreshPanels();
    }
    if (TAbColBitBtn* button = TabButton(panel)) button->setColorOff(colours.highlight);
}

void TMainForm::ButtonLeftPanelParametersClick() {
    ShowTab(TabParameters->objectName());
}
void TMainForm::ButtonLeftPanelAutoadaptationClick() {
    ShowTab(TabAutoadaptation->objectName());
}
void TMainForm::ButtonLeftPanelMixtEnrClick() {
    ShowTab(mixt_enrichment_corr_kind() == 2 ? TabMap2D->objectName() : TabMap3D->objectName());
}
void TMainForm::ButtonLeftPanelOscilloscopesClick() {
    ShowTab(TabOscilloscopes->objectName());
}
void TMainForm::ButtonLeftPanelDiagnosticClick() {
    ShowTab(TabDiagnostic->objectName());
}
void TMainForm::ButtonLeftPanelAdvancedClick() {
    ShowTab(TabAdvanced->objectName());
}

void TMainForm::MenuMountSchemeClick() {
    const QString folder = TrashForm ? TrashForm->GetDirs().scheme_dir() : QString();
    if (OpenFolder) OpenFolder(folder);  // nothing is reported when it fails
}

// ---- themes ----

void TMainForm::SelectTheme(int theme) {
    if (theme < 0 || theme > 2) return;
    if (TrashForm) TrashForm->GetThemes().current = theme;
    ApplyThemeColours();
    const QList<QAction*> items = ThemeItems->actions();
    items[theme]->setChecked(true);
    RaiseChanges(ChangeTheme);
    RefreshPanels();
}

// ---- the highest port chosen ----

int TMainForm::GetLastPort() const {
    if (settings_links_.GetLastPort) return settings_links_.GetLastPort();
    return last_port_;
}

void TMainForm::SetLastPort(int port) {
    if (settings_links_.SetLastPort) {
        settings_links_.SetLastPort(port);
        return;
    }
    // The port dialog's own limits, until the dialog itself keeps the number.
    last_port_ = std::clamp(port, 8, 256);
    MenuCOMLast->setText("COM" + QString::number(last_port_));
    MenuCOMLast->setChecked(com_port().port_number() == last_port_);
}

void TMainForm::SetOuterBounds(const bounds_t& b) {
    const QSize frame = frameGeometry().size() - geometry().size();
    move(b.left, b.top);
    resize(std::max(1, b.right - b.left - frame.width()),
           std::max(1, b.bottom - b.top - frame.height()));
}

void TMainForm::PostMenuCommand(void (TMainForm::*command)()) {
    QMetaObject::invokeMethod(this, command, Qt::QueuedConnection);
}
