/*
 * Builds and runs the main window: a frame of side panels, hidden tab pages and left-panel tab
 * buttons, the per-area text steps that run when a language is applied, and one view module per
 * module_id. The modules are driven in fixed orders through Init, Reset, Refresh and UpdateLive.
 * RefreshPanels hands the change flags held in PanelsState to every module and to each registered
 * dialog mirror, then clears them. A precise 100 ms timer drives TimerVisualizationTimer, and a
 * zero-delay single-shot timer steps write-backs. Construction runs FormCreate; FormShow runs on
 * each show until the first activation, and FormActivate runs once.
 */
#include "shell/main_form.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "layout/frame_layout.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/items.h"
#include "link/line_use.h"
#include "link/parameter_accessors.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/modal_form.h"
#include "shell/com_port_forms.h"
#include "shell/family_preset.h"
#include "shell/main_frame_module.h"
#include "shell/page_module.h"
#include "shell/side_panels.h"
#include "shell/themes.h"
#include "shell/trash_form.h"

// Set by the constructor and cleared by the destructor only if it still points at this window, so
// a later instance's value is kept.
TMainForm* MainForm = nullptr;

namespace {

// Tab pages start hidden; ShowTab shows one at a time and hides the one shown before.
QWidget* make_tab_page(QWidget* parent, const char* name) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    page->setAutoFillBackground(true);
    page->hide();
    return page;
}

QFrame* make_panel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    return panel;
}

}  // namespace

// The order matters. BuildFrame makes the widgets that RegisterFrameTexts binds and that the pages
// array below hands to modules. All modules exist before the timer starts and before FormCreate
// runs their Init.
TMainForm::TMainForm(main_form_options_t options, QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    MainForm = this;
    // An io factory given in the options replaces the real loop I/O.
    io_ = options.io ? options.io() : main_loop_io_t::real();

    BuildFrame();
    BuildMenus();
    RegisterFrameTexts();
    add_main_window_settings(*this, settings_keys_);

    TimerVisualization = new QTimer(this);
    TimerVisualization->setObjectName("TimerVisualization");
    TimerVisualization->setInterval(100);
    // A coarse timer may fire 5 ms off; live polls and the plots expect a steady 100 ms.
    TimerVisualization->setTimerType(Qt::PreciseTimer);
    connect(TimerVisualization, &QTimer::timeout, this, &TMainForm::TimerVisualizationTimer);
    // Single-shot with interval 0: each start runs WriteBackStep once on a later event-loop turn,
    // so a write-back advances step by step between other events.
    write_back_timer_ = new QTimer(this);
    write_back_timer_->setSingleShot(true);
    write_back_timer_->setInterval(0);
    connect(write_back_timer_, &QTimer::timeout, this, &TMainForm::WriteBackStep);
    // While an exchange with the controller runs, or the port waits on the line, the window
    // keeps painting and its timers run (their turns leave the line alone meanwhile); input
    // waits, it could pull the port from under the exchange.
    set_line_idle_hook([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });

    // With Activated false, FormShow and FormActivate still do their first-time work.
    PanelsState.Activated = false;
    PanelsState.CurrentModalForm = TrashForm;
    PanelsState.ShownTabPanel = TabParameters;
    PanelsState.LiveFlags = 0;
    // A family preset found in the arguments becomes the default controller type before any module
    // exists.
    if (const auto preset = controller_family_preset(options.arguments))
        set_default_controller_type(*preset);

    // The array is indexed by static_cast<int>(module_id), so this order must follow the enum's
    // numbering; the main frame's page is the window itself.
    const std::array<QWidget*, module_count> pages = {
        this,     LeftPanel, RightPanel,       DownPanel,     TabParameters,     TabAdvanced,
        TabMap3D, TabMap2D,  TabOscilloscopes, TabDiagnostic, TabAutoadaptation, TabOBDReadings,
    };
    // For each id in init_order, the main frame always gets main_frame_module_t. Any other id
    // takes the factory from the options if one is set, else the side-panel factory. A null result
    // from either falls back to a plain page_module_t, so every listed slot ends up non-null.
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
    // Corrections still held go to the controller before the window goes.
    if (WriteBackRunning()) {
        // The timer is stopped, and the held writes are sent one at a time right here until none
        // is left.
        write_back_timer_->stop();
        while (held_item_writes() != 0) send_held_item_write();
        write_back_hold_.reset();
    }
    // The hook is cleared before FormDestroy and the module teardown, so from here on no events
    // are processed through it.
    set_line_idle_hook({});
    FormDestroy();
    for (auto& module : modules_) module.reset();
    if (MainForm == this) MainForm = nullptr;
}

main_frame_module_t& TMainForm::MainFrame() const {
    // The cast holds because the constructor always puts a main_frame_module_t in this slot.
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

    // Each button shows its built-in label until the SidePanels area binds its text id. It takes
    // no focus, so a click leaves keyboard focus where it was.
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

    // Kept as a replaceable function that returns whether the open succeeded; MenuMountSchemeClick
    // calls it only when it is set.
    OpenFolder = [](const QString& folder) {
        // The desktop's file manager, started without a shell.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
}

void TMainForm::RegisterFrameTexts() {
    text_bindings_t& menus = texts_.area(text_area::Menus);
    menus.step(
        [this](const lang_data_t& lang) { localized_texts::fill_main(LocalizedTexts, lang); });
    RegisterMenuTexts(menus);
    menus.step(
        [this](const lang_data_t& lang) { localized_texts::fill_file_menu(LocalizedTexts, lang); });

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
    // This step captures nothing, because fill_obd_readings writes only the diagnostics tables,
    // not LocalizedTexts.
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
    // After every module resets, one refresh delivers the change flags the caller raised, e.g.
    // FormShow's first-show set.
    for (module_id id : init_order) Module(id).Reset();
    RefreshPanels();
}

// Every module in refresh_order, then every registered dialog with a mirror, is given the same
// ChangeFlags; the flags are cleared only after all of them have run.
void TMainForm::RefreshPanels() {
    for (module_id id : refresh_order) {
        view_module_t& module = Module(id);
        module.Changes = PanelsState.ChangeFlags;
        module.Refresh();
    }
    for (dialog_id d : sync_dialog_order) {
        dialog_entry_t& entry = dialogs_[static_cast<int>(d)];
        // Dialogs that were never registered, or were registered without a mirror, are skipped.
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
        // A live hook runs only while its entry holds a dialog. LiveFlags are cleared after all
        // modules and dialogs have had their turn.
        if (entry.dialog && entry.live_hook) entry.live_hook();
    }
    PanelsState.LiveFlags = 0;
}

// ---- dialogs ----

void TMainForm::RegisterDialog(dialog_id id, QDialog* dialog, refreshable_t* mirror,
                               std::function<void()> live_hook) {
    // Registering an id again replaces its entry; registering a null dialog turns off that entry's
    // refresh and live hook.
    dialog_entry_t& entry = dialogs_[static_cast<int>(id)];
    entry.dialog = dialog;
    entry.mirror = mirror;
    entry.live_hook = std::move(live_hook);
}

int TMainForm::ShowModalForm(QDialog* dialog) {
    // A null dialog counts as cancelled. The dialog is recorded as the current modal form before
    // it runs; TModalForm dialogs go through their own ShowModal, other dialogs through exec.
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
    // Until the first activation, this raises the OBD-reset, first-show and reload changes and
    // delivers them through ResetPanels before the saved settings are loaded.
    if (PanelsState.Activated) return;
    RaiseChanges(ChangeObdReset | ChangeFirstShow | ChangeReload);
    ResetPanels();
    if (TrashForm) LoadSettings(*this, TrashForm->GetSettings());
}

void TMainForm::FormActivate() {
    // The Activated flag makes this run once, whether it comes from changeEvent or from the call
    // queued in showEvent. The repaint comes before the delayed settings load, and the settings
    // are saved after it.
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
    // Applied here and on every move, because the frame it subtracts is measured from the current
    // geometries.
    ApplyOuterMinimum();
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
    // Closing is never refused; FormClose only drops the print dialog.
    event->accept();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    ApplyOuterMinimum();
}

void TMainForm::ApplyOuterMinimum() {
    const QMargins frame = OuterFrame();
    // The design minimum covers the whole outer window, so the frame thickness is taken off and
    // the result is floored at zero. An outer minimum width of 800 with side frames of 8 and 8
    // gives a client minimum of 784.
    const QSize minimum = (QSize(frame_design::min_outer_width, frame_design::min_outer_height) -
                           QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
                              .expandedTo(QSize(0, 0));
    // Only set when it changes, so moves that leave the frame alone do not reapply it.
    if (minimumSize() != minimum) setMinimumSize(minimum);
}

QMargins TMainForm::OuterFrame() const {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // QRect::right() and bottom() are computed the same way for both rectangles, so these
    // differences are the frame widths.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // A zero frame outside full screen means no frame was measured, so the frame kept from before
    // full screen is used instead.
    if (frame.isNull() && !isFullScreen()) return PanelsState.FrameBeforeFullScreen;
    return frame;
}

QRect TMainForm::OuterGeometry() const {
    return geometry().marginsAdded(OuterFrame());
}

// ---- tabs ----

QWidget* TMainForm::TabPanel(const QString& name) const {
    // Matched by object name; an unknown name gives the parameters page.
    for (QWidget* tab : {TabParameters, TabAutoadaptation, TabMap2D, TabMap3D, TabOscilloscopes,
                         TabDiagnostic, TabOBDReadings, TabAdvanced})
        if (tab->objectName() == name) return tab;
    return TabParameters;
}

TAbColBitBtn* TMainForm::TabButton(const QWidget* tab) const {
    if (tab == TabParameters) return ButtonLeftPanelParameters;
    if (tab == TabAutoadaptation) return ButtonLeftPanelAutoadaptation;
    // Both map pages share the one mixture button. The OBD readings page has no button, so nothing
    // is highlighted while it is shown.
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
    // A change of tab is first announced with ChangeTab. Any module may clear TabSwitchAllowed
    // during that refresh to keep the current tab, and then nothing else happens.
    if (name != GetShownTabName()) {
        PanelsState.TabSwitchAllowed = true;
        RaiseChanges(ChangeTab);
        RefreshPanels();
        if (!PanelsState.TabSwitchAllowed) return;  // a module keeps the current tab
    }
    // Before any theme was chosen the tab buttons take theme 0's colours, the current one
    // since the table was built.
    static ThemeTable design_themes;
    const Theme& colours = TrashForm ? TrashForm->GetThemes().current() : design_themes.current();
    // All buttons are reset to the other-tab colour even when the tab stays the same; afterwards
    // only the shown tab's button gets the shown colour.
    for (TAbColBitBtn* button :
         {ButtonLeftPanelParameters, ButtonLeftPanelAutoadaptation, ButtonLeftPanelMixtEnr,
          ButtonLeftPanelOscilloscopes, ButtonLeftPanelDiagnostic, ButtonLeftPanelAdvanced})
        button->setColorOff(colours.OtherTabColour);
    QWidget* panel = TabPanel(name);
    // ChangeTabShown is raised only when a different page becomes visible.
    if (panel != PanelsState.ShownTabPanel) {
        if (PanelsState.ShownTabPanel) PanelsState.ShownTabPanel->hide();
        PanelsState.ShownTabPanel = panel;
        panel->show();
        RaiseChanges(ChangeTabShown);
        RefreshPanels();
    }
    if (TAbColBitBtn* button = TabButton(panel)) button->setColorOff(colours.ShownTabColour);
}

void TMainForm::ButtonLeftPanelParametersClick() {
    ShowTab(TabParameters->objectName());
}
void TMainForm::ButtonLeftPanelAutoadaptationClick() {
    ShowTab(TabAutoadaptation->objectName());
}
void TMainForm::ButtonLeftPanelMixtEnrClick() {
    // Corrections of kind 2 use the 2D map page; any other kind uses the 3D one.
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
    // Only themes 0 to 2 are accepted. The matching radio item is checked, and ChangeTheme
    // refreshes every module.
    if (theme < 0 || theme > 2) return;
    if (TrashForm) TrashForm->ApplyTheme(TrashForm->GetThemes().select(theme));
    const QList<QAction*> items = ThemeItems->actions();
    items[theme]->setChecked(true);
    RaiseChanges(ChangeTheme);
    RefreshPanels();
}

// ---- the highest port chosen ----

int TMainForm::GetLastPort() const {
    // When a settings link is set, it owns the number and the local copy is not used.
    if (settings_links_.GetLastPort) return settings_links_.GetLastPort();
    return last_port_;
}

void TMainForm::SetLastPort(int port) {
    if (settings_links_.SetLastPort) {
        settings_links_.SetLastPort(port);
        return;
    }
    // The port dialog's own limits, until the dialog itself keeps the number.
    last_port_ = std::clamp(port, TChooseLastCOMForm::MinPort, TChooseLastCOMForm::MaxPort);
    MenuCOMLast->setText("COM" + QString::number(last_port_));
    MenuCOMLast->setChecked(com_port().port_number() == last_port_);
}

void TMainForm::SetOuterBounds(const bounds_t& b) {
    // The minimum follows the frame used here, or it would hold the client at the old one.
    ApplyOuterMinimum();
    const QMargins frame = OuterFrame();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the span is limited only by this large fallback.
    const QSize room = screen ? screen->availableGeometry().size() : QSize(32767, 32767);
    // In 64 bits: edges from anywhere may lie further apart than an int can count.
    const auto extent = [](long long from, long long to, int frame_part, int room_part) {
        return std::max(
            1, static_cast<int>(std::clamp<long long>(to - from, 0, room_part) - frame_part));
    };
    const QSize client(extent(b.left, b.right, frame.left() + frame.right(), room.width()),
                       extent(b.top, b.bottom, frame.top() + frame.bottom(), room.height()));
    if (!testAttribute(Qt::WA_WState_Created)) {
        // Not made yet: the system frames it when it is shown, at the place given for the frame.
        move(b.left, b.top);
        resize(client);
        return;
    }
    // Placed by its client rectangle, which does not depend on the frame the window shows now.
    setGeometry(QRect(QPoint(b.left + frame.left(), b.top + frame.top()), client));
}

void TMainForm::PostMenuCommand(void (TMainForm::*command)()) {
    // Queued, so the command runs from the event loop after the current handler returns, never
    // inside it.
    QMetaObject::invokeMethod(
        this,
        [this, command] {
            // The check happens when the queued call runs, not when it is posted. Each retry goes
            // back through PostMenuCommand, so it is queued and checked again every timer
            // interval.
            if (line_taking_events()) {
                // An exchange is letting events through: the command waits for its end a tick
                // at a time, and is not dropped.
                QTimer::singleShot(TimerVisualization->interval(), this,
                                   [this, command] { PostMenuCommand(command); });
                return;
            }
            (this->*command)();
        },
        Qt::QueuedConnection);
}
