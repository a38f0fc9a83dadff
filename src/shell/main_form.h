// The main window: the frame (menus, the three side panels, the eight tab pages, the tab
// buttons), the twelve view modules it drives in their fixed orders, the 100 ms main loop, the
// dialogs that take part in its refresh pass and live ticks, and the texts of the current
// language.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;

#include "link/line_use.h"
#include "shell/app_settings.h"
#include "shell/change_flags.h"
#include "shell/dialogs.h"
#include "shell/localized_texts.h"
#include "shell/main_loop.h"
#include "shell/panels_state.h"
#include "shell/text_bindings.h"
#include "shell/view_module.h"

class QActionGroup;
class QFrame;
class QProgressBar;
class QTimer;
class TAbColBitBtn;
class main_frame_module_t;
// Makes the module of a tab or side panel; `page` is the widget it fills. A module id without a
// factory gets a module with its page and no controls yet.
using module_factory_t =
    std::function<std::unique_ptr<view_module_t>(TMainForm& form, module_id id, QWidget* page)>;

struct main_form_options_t {
    // By module id; the window frame is always the main window's own.
    std::array<module_factory_t, module_count> modules;
    // The command line, the program's path first; decides the controller family preset.
    QStringList arguments;
    // Empty: the real link and OBD channel.
    std::function<main_loop_io_t()> io;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
  public:
    explicit TMainForm(main_form_options_t options = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- the frame's controls (object names as the rest of the program knows them) ----
    QWidget* ClientArea;  // the central widget; its size is the window's client size
    QFrame* LeftPanel;
    QFrame* RightPanel;
    QFrame* DownPanel;
    QWidget* TabParameters;
    QWidget* TabAutoadaptation;
    QWidget* TabMap2D;
    QWidget* TabMap3D;
    QWidget* TabOscilloscopes;
    QWidget* TabDiagnostic;
    QWidget* TabOBDReadings;
    QWidget* TabAdvanced;
    TAbColBitBtn* ButtonLeftPanelParameters;
    TAbColBitBtn* ButtonLeftPanelAutoadaptation;
    TAbColBitBtn* ButtonLeftPanelMixtEnr;
    TAbColBitBtn* ButtonLeftPanelOscilloscopes;
    TAbColBitBtn* ButtonLeftPanelDiagnostic;
    TAbColBitBtn* ButtonLeftPanelAdvanced;
    QProgressBar* ProgressBarDownPanel;
    QTimer* TimerVisualization;

    QMenu* MenuFile;
    QAction *MenuLoadParameters, *MenuSaveParameters, *MenuPrint, *MenuExit;
    QMenu* MenuPort;
    QAction *MenuAutodetect, *MenuCOM1, *MenuCOM2, *MenuCOM3, *MenuCOM4, *MenuCOM5, *MenuCOM6,
        *MenuCOM7, *MenuCOMLast, *MenuSetLastPort;
    QMenu* MenuOBD;
    QAction *MenuOBDAutodetect, *MenuOBDCAN_500_11, *MenuOBDCAN_500_29, *MenuOBDCAN_250_11,
        *MenuOBDCAN_250_29, *MenuOBDJ1850_VPW, *MenuOBDJ1850_PWM, *MenuOBDKWP_2000_FAST,
        *MenuOBDKWP_2000_SLOW, *MenuOBDISO_9141_2;
    QMenu* MenuCommand;
    QAction *MenuSwitchToPetrol, *MenuSwitchToAuto, *MenuSwitchToLPG, *MenuReadErrorCodes,
        *MenuEraseErrorCodes, *MenuSpaceSwitch;
    QMenu* MenuAddons;
    QAction *MenuReadDriverTime, *MenuReadCarData, *MenuChangeCarData,
        *MenuSwitchDriverToManufactor, *MenuAutoPetrolLPGSwitch, *MenuFullScreenMode;
    QMenu* MenuTheme;
    QAction *MenuTheme0, *MenuTheme1, *MenuTheme2;
    QMenu* MenuLanguage;
    QAction *MenuEnglish, *MenuCzech, *MenuSpain, *MenuLithuanian, *MenuDeutsh, *MenuPolish,
        *MenuPortuguese, *MenuRussian, *MenuRomanian, *MenuSlovak, *MenuThai, *MenuUkrainian;
    QMenu* MenuHelp;
    QAction* MenuMountScheme;

    // Radio groups whose items can also all be unchecked.
    QActionGroup* PortItems;
    QActionGroup* ObdProtocolItems;
    QActionGroup* ThemeItems;
    QActionGroup* LanguageItems;

    PanelsState_t PanelsState;
    LocalizedTexts_t LocalizedTexts;

    // ---- view modules ----
    void InitPanels();
    void ResetPanels();
    void RefreshPanels();
    void UpdatePanelsLive();
    view_module_t& Module(module_id id) const { return *modules_[static_cast<int>(id)]; }
    main_frame_module_t& MainFrame() const;

    // Raises change bits for the next refresh pass.
    void RaiseChanges(std::uint32_t bits) { PanelsState.ChangeFlags |= bits; }

    // ---- dialogs ----
    // A dialog made at start-up joins here: its sync routine (a dialog that mirrors
    // parameters) is run by every refresh pass, its live hook by every tick, in their fixed
    // orders. The main window does not own it.
    void RegisterDialog(dialog_id id, QDialog* dialog, refreshable_t* mirror = nullptr,
                        std::function<void()> live_hook = {});
    QDialog* Dialog(dialog_id id) const { return dialogs_[static_cast<int>(id)].dialog; }
    // Shows a dialog modally after recording it as CurrentModalForm; returns its result.
    int ShowModalForm(QDialog* dialog);

    // Where every window's texts are registered; see text_bindings.h.
    ui_texts_t& Texts() { return texts_; }
    // What the modules give the settings file; see app_settings.h.
    settings_links_t& SettingsLinks() { return settings_links_; }
    // The keys of the settings file, one row each; see app_settings_table.h.
    settings_table_t& SettingsKeys() { return settings_keys_; }

    // ---- life cycle ----
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void FormDestroy();
    void MenuExitClick();

    // ---- main loop ----
    void TimerVisualizationTimer();
    main_loop_io_t& LoopIo() { return io_; }

    // ---- tabs and frame commands ----
    void ShowTab(const QString& name);
    QString GetShownTabName() const;
    void ButtonLeftPanelParametersClick();
    void ButtonLeftPanelAutoadaptationClick();
    void ButtonLeftPanelMixtEnrClick();
    void ButtonLeftPanelOscilloscopesClick();
    void ButtonLeftPanelDiagnosticClick();
    void ButtonLeftPanelAdvancedClick();
    void MenuMountSchemeClick();
    // How the folder is opened; tests put their own function in.
    std::function<bool(const QString& folder)> OpenFolder;

    // ---- language ----
    void MenuLangClick(QAction* sender);
    // Makes the language current and applies it to every window; false (with the error shown
    // and the current language kept) when its files cannot be read.
    bool SetLanguage(const QByteArray& name);
    void ApplyLanguage();
    // The stored language at start-up. One whose files cannot be read is reported and the
    // program starts in the default language; the stored choice is then kept for the next start
    // until the user picks a language. A name that is no language changes nothing.
    void LoadLanguage(const QString& stored);
    // The base name to store: the checked language's, or the stored one kept; none when no
    // language is checked.
    std::optional<QString> LanguageToSave() const;

    // ---- themes ----
    void MenuTheme0Click() { SelectTheme(0); }
    void MenuTheme1Click() { SelectTheme(1); }
    void MenuTheme2Click() { SelectTheme(2); }
    void SelectTheme(int theme);

    // ---- the highest port the user chose ----
    int GetLastPort() const;
    void SetLastPort(int port);

    // ---- commands of the menus and the panels ----
    // Resets the modules, opens the port, identifies the controller and reads its image; true
    // when a controller answered. The port search does the same a question per tick.
    bool ConnectToPort(int port, bool show_warnings);
    void ReadControllerParameters();
    // A whole-image read runs: it lets the events in between its requests, and no tick may talk
    // to the controller meanwhile.
    // The corrections the views write, after a read, for values the image holds outside their
    // limits are held back and go out one item per turn of the event loop (an item takes tens of
    // milliseconds of protocol pauses), so the window takes its input in between.
    bool WriteBackRunning() const;
    void MenuAutodetectClick();
    void MenuCOMClick(int port);
    void MenuCOMLastClick();
    void MenuSetLastPortClick();
    void MenuOBDAutodetectClick();
    void MenuOBDProtocolClick(int protocol);
    // Runs the OBD protocol window: autodetection (mode 0) from `protocol` on, or the fixed
    // protocol (mode 1).
    void SelectOBDProtocol(int mode, int protocol);
    void MenuLoadParametersClick();
    void MenuSaveParametersClick();
    void MenuPrintClick();
    // Prints the report on the printer chosen in the print dialog and tells a failure: a report
    // kept as a file that cannot be saved is told as every failed save is, with the file and
    // the system's reason; a printer that refuses the report with the printing message.
    void PrintReport(QPrinter& printer);
    void MenuSwitchToPetrolClick();
    void MenuSwitchToAutoClick();
    void MenuSwitchToLPGClick();
    void MenuReadErrorCodesClick();
    void MenuEraseErrorCodesClick();
    void MenuSpaceSwitchClick();
    void MenuReadDriverTimeClick();
    void MenuReadCarDataClick();
    void MenuChangeCarDataClick();
    void MenuSwitchDriverToManufactorClick();
    void MenuFullScreenModeClick();
    void SetupLayout();
    void FormResize();
    // Evaluates the window layout for the current sizes.
    void EvaluateLayout();
    // Passes the caption to the full-screen caption bar.
    void SetCaptionBarTitle(const QString& caption);

    // Places the window by its outer edges (the frame the system adds included), no larger
    // than the work area.
    void SetOuterBounds(const bounds_t& bounds);
    // The frame the system draws around the window, and the window with it. A window just back
    // from full screen shows no frame until the system has framed it again; until then the
    // frame it had before full screen stands in, so nothing is measured from a frameless window.
    QMargins OuterFrame() const;
    QRect OuterGeometry() const;

    // The application's title (the window caption without the versions).
    QString ApplicationTitle;

    // Runs a command once the program is back in its own event loop; one that comes while an
    // exchange with the controller lets events through waits for the exchange to end.
    void PostMenuCommand(void (TMainForm::*command)());

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    struct dialog_entry_t {
        QPointer<QDialog> dialog;
        refreshable_t* mirror = nullptr;
        std::function<void()> live_hook;
    };

    void BuildFrame();
    // The main menu, built and given its texts from one table (main_menu.cpp).
    void BuildMenus();
    void RegisterMenuTexts(text_bindings_t& menus);
    void RegisterFrameTexts();
    void ObdLostPath();
    void LinkLostPath();
    // Starts sending the held writes, and sends one of them per call.
    void StartWriteBack();
    void WriteBackStep();
    // Keeps the outer window, frame included, at least at the smallest size the layout takes.
    // The frame is known only once the system has framed the window, so this follows each
    // showing, move and resize.
    void ApplyOuterMinimum();
    QWidget* TabPanel(const QString& name) const;
    TAbColBitBtn* TabButton(const QWidget* tab) const;

    std::array<std::unique_ptr<view_module_t>, module_count> modules_;
    std::array<dialog_entry_t, dialog_count> dialogs_;
    ui_texts_t texts_;
    settings_links_t settings_links_;
    settings_table_t settings_keys_;
    main_loop_io_t io_;
    int last_port_ = 8;
    QTimer* write_back_timer_ = nullptr;
    // The main loop's next turn polls the live record before the mapping's pressures.
    bool live_first_ = false;
    // The write-back holds the line from its first item to its last.
    std::optional<line_hold_t> write_back_hold_;
    bool full_screen_ = false;
    // The language item whose language is in use; its check mark is the saved choice.
    QPointer<QAction> current_language_item_;
    // The stored language that could not be read at start-up, saved again in its place.
    QString kept_language_;
};

// The single main window, from its construction until its destruction.
extern TMainForm* MainForm;
