/*
 * Runs the Diagnostic tab. Init builds the error grids, the OBD box, the buttons and eight
 * injector lamps, and binds their texts and layout. RefreshPass turns pending Changes bits into
 * Requests bits, then fills the current-error grid, the error-history grid and the OBD
 * trouble-code grid. On each live tick UpdateLive asks for refills when the error counts move,
 * mirrors the gas injectors on the lamps, and steps the OBD reading through acknowledged pids.
 * Handlers send commands only while connected, and the OBD ones only while the OBD link is found.
 */
#include "diagnostic_tabs/diagnostic_tab.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "diagnostics/controller_errors.h"
#include "diagnostics/freeze_frame_hook.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "layout/control_resizer.h"
#include "layout/layout_table.h"
#include "link/controller_link.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "localization/lang_data.h"
#include "localization/localization.h"
#include "platform/ab_led.h"
#include "platform/font_height.h"
#include "platform/message_box.h"
#include "platform/string_grid.h"
#include "shell/main_form.h"
#include "shell/page_controls.h"
#include "shell/trash_form.h"

namespace {

// The lamps' colours: black when the injector is on, the panel's grey when it is off.
constexpr TColor lamp_on_colour = clBlack;
constexpr TColor lamp_off_colour = TColor(0xE4DFDC);

// Builds a one-column grid with no fixed rows and no lines, starting with rows rows. Default
// drawing is off, so every cell is painted through OnDrawCell.
TStringGrid* make_grid(QWidget* parent, const char* name, int rows) {
    auto* g = make_named<TStringGrid>(parent, name);
    g->setColCount(1);
    g->setRowCount(rows);
    g->setFixedCols(0);
    g->setFixedRows(0);
    g->setGridLines(false);
    g->setBorder(false);
    g->setScrollBars(true);
    g->setFontColor(clRed);
    g->setDefaultDrawing(false);
    return g;
}

// Blanks column 0 of the first rows rows, stopping at the grid's own row count. For example, asked
// for 5 rows on a 3-row grid, it clears 3.
void clear_rows(TStringGrid* grid, int rows) {
    for (int r = 0; r < rows && r < grid->RowCount(); ++r) grid->setCells(0, r, QString());
}

}  // namespace

diagnostic_tab_t::diagnostic_tab_t(TMainForm& form, QWidget* page)
    : view_module_t(form, module_id::Diagnostic, page) {}

// ---- init ----

void diagnostic_tab_t::Init() {
    // The controls must exist before their texts and layout entries are registered against them;
    // the resize step is added last.
    BuildControls();
    RegisterTexts();
    window_layout_t& layout = Form().PanelsState.Layout;
    layout_table_t rows = layout.table(&Form());
    layout_diagnostic_tab(rows);
    AddResizeStep();
}

void diagnostic_tab_t::BuildControls() {
    QWidget* page = Page();

    GroupBoxDiagnosticDriverError =
        make_group(page, "GroupBoxDiagnosticDriverError", "Błędy sterownika");
    QWidget* driver = GroupBoxDiagnosticDriverError;
    GroupBoxCurrentError = make_group(driver, "GroupBoxCurrentError", "Bieżące błędy");
    StringGridCurrentError =
        make_grid(GroupBoxCurrentError, "StringGridCurrentError", error_grid_rows);
    GroupBoxErrorHistory = make_group(driver, "GroupBoxErrorHistory", "Historia błędów");
    StringGridErrorHistory =
        make_grid(GroupBoxErrorHistory, "StringGridErrorHistory", error_grid_rows);
    ButtonEraseErrors = make_button(driver, "ButtonEraseErrors", "Kasuj błędy");
    ButtonTabDiagnosticDescribeErrors =
        make_button(driver, "ButtonTabDiagnosticDescribeErrors", "Opis błędów");

    GroupBoxDiagnosticOBDError = make_group(page, "GroupBoxDiagnosticOBDError", "Kody błędów OBD");
    QWidget* obd = GroupBoxDiagnosticOBDError;
    StringGridDiagnosticOBDError = make_grid(obd, "StringGridDiagnosticOBDError", obd_grid_rows);
    ImageCheckEngine = make_named<QLabel>(obd, "ImageCheckEngine");
    ImageCheckEngine->setScaledContents(true);
    ButtonReadOBDErrorCodes = make_button(obd, "ButtonReadOBDErrorCodes", "Czytaj kody");
    ButtonEraseOBDErrorCodes = make_button(obd, "ButtonEraseOBDErrorCodes", "Kasuj kody");
    ButtonDescribeOBDErrorCodes = make_button(obd, "ButtonDescribeOBDErrorCodes", "Opis kodów");
    ButtonDiagnosticOBDReads = make_button(obd, "ButtonDiagnosticOBDReads", "Odczyty OBD");
    GroupBoxDiagnosticOBDError->hide();  // shown while the OBD link is found

    GroupBoxInjectorsStatus = make_group(page, "GroupBoxInjectorsStatus", "Test wtryskiwaczy");
    GroupBoxLPGInjectorsStatus =
        make_group(GroupBoxInjectorsStatus, "GroupBoxLPGInjectorsStatus", "Wtryskiwacze gazowe");
    // Lamps are numbered 1 to 8 but stored from index 0. Each click handler captures its own
    // number. Lamps start lit until Reset turns them off.
    for (int n = 1; n <= 8; ++n) {
        auto* lamp = new TAbLED(GroupBoxLPGInjectorsStatus);
        lamp->setObjectName(QStringLiteral("CheckBoxLPG%1InjectorOn").arg(n));
        lamp->setCaption(QString::number(n));
        lamp->setColorOn(lamp_on_colour);
        lamp->setColorOff(lamp_off_colour);
        lamp->setChecked(true);
        InjectorLamps[static_cast<std::size_t>(n - 1)] = lamp;
        QObject::connect(lamp, &TAbLED::Click, lamp, [this, n] { CheckBoxLPGInjectorOnClick(n); });
    }

    // Connects a button to a member handler, with the button as the context object, so the
    // connection ends when the button is destroyed.
    const auto on_click = [this](QPushButton* b, void (diagnostic_tab_t::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, b, [this, handler] { (this->*handler)(); });
    };
    on_click(ButtonEraseErrors, &diagnostic_tab_t::ButtonEraseErrorsClick);
    on_click(ButtonTabDiagnosticDescribeErrors,
             &diagnostic_tab_t::ButtonTabDiagnosticDescribeErrorsClick);
    on_click(ButtonReadOBDErrorCodes, &diagnostic_tab_t::ButtonReadOBDErrorCodesClick);
    on_click(ButtonEraseOBDErrorCodes, &diagnostic_tab_t::ButtonEraseOBDErrorCodesClick);
    on_click(ButtonDescribeOBDErrorCodes, &diagnostic_tab_t::ButtonDescribeOBDErrorCodesClick);
    on_click(ButtonDiagnosticOBDReads, &diagnostic_tab_t::ButtonDiagnosticOBDReadsClick);

    // All three grids share one cell painter. The OBD grid also records the selected row and opens
    // the freeze frame on a double click.
    for (TStringGrid* g :
         {StringGridCurrentError, StringGridErrorHistory, StringGridDiagnosticOBDError})
        g->OnDrawCell = [this](TStringGrid* grid, int col, int row, const QRect& rect,
                               TGridDrawState) { StringGridErrorDrawCell(grid, col, row, rect); };
    StringGridDiagnosticOBDError->OnSelectCell = [this](TStringGrid*, int col, int row,
                                                        bool& can_select) {
        StringGridDiagnosticOBDErrorSelectCell(col, row, can_select);
    };
    QObject::connect(StringGridDiagnosticOBDError, &TStringGrid::DblClick,
                     StringGridDiagnosticOBDError,
                     [this] { StringGridDiagnosticOBDErrorDblClick(); });
}

// The grids take only the language's font, with no caption of their own; the OBD grid also gets a
// hint text.
void diagnostic_tab_t::RegisterTexts() {
    text_bindings_t& t = Form().Texts().area(text_area::Diagnostics);
    t.text(GroupBoxDiagnosticDriverError, 20022_tid);
    t.text(ButtonEraseErrors, 20028_tid);
    t.text(ButtonTabDiagnosticDescribeErrors, 20275_tid);
    t.text(GroupBoxCurrentError, 20029_tid);
    t.text(GroupBoxErrorHistory, 20030_tid);
    t.font_only(StringGridCurrentError);
    t.font_only(StringGridErrorHistory);
    t.text(GroupBoxDiagnosticOBDError, 18013_tid);
    t.font_only(StringGridDiagnosticOBDError);
    t.hint(StringGridDiagnosticOBDError, 20176_tid);
    t.text(ButtonReadOBDErrorCodes, 18001_tid);
    t.text(ButtonEraseOBDErrorCodes, 18005_tid);
    t.text(ButtonDescribeOBDErrorCodes, 18002_tid);
    t.text(ButtonDiagnosticOBDReads, 18014_tid);
    t.text(GroupBoxInjectorsStatus, 20037_tid);
    t.text(GroupBoxLPGInjectorsStatus, 20039_tid);
}

// ---- reset and refresh ----

void diagnostic_tab_t::Reset() {
    // Every lamp goes dark whatever the last live tick showed; Refresh then brings the grids up to
    // date.
    for (TAbLED* lamp : InjectorLamps) lamp->setChecked(false);
    Refresh();
}

// Exactly the five Changes bits handled here are cleared after their requests are set, so each
// event is acted on once and any other bits stay pending. A language change asks for both error
// grids. It asks for the OBD codes only while the link is found, and otherwise drops a pending OBD
// request.
void diagnostic_tab_t::RefreshPass() {
    if (Changes & (ChangeImageRead | ChangeReload)) ReloadSection();
    if (Changes & (ChangeObdConnected | ChangeObdReset))
        GroupBoxDiagnosticOBDError->setVisible(obd_state() == ObdState::found);
    if (Changes & ChangeLanguage) {
        Requests |= DiagRefreshHistory | DiagRefreshCurrent;
        if (obd_state() == ObdState::found)
            Requests |= DiagRefreshObdCodes;
        else
            Requests &= ~DiagRefreshObdCodes;
    }
    Changes &=
        ~(ChangeImageRead | ChangeReload | ChangeObdConnected | ChangeObdReset | ChangeLanguage);
    // The current grid is listed to the end before the history grid: both listings use the one
    // snapshot slot.
    if (Requests & DiagRefreshCurrent) {
        FillErrorGrid(StringGridCurrentError, false);
        Requests &= ~DiagRefreshCurrent;
    }
    if (Requests & DiagRefreshHistory) {
        FillErrorGrid(StringGridErrorHistory, true);
        Requests &= ~DiagRefreshHistory;
    }
    if (Requests & DiagRefreshObdCodes) {
        FillObdCodes();
        Requests &= ~DiagRefreshObdCodes;
    }
}

// Zeroing the remembered counts makes the next live tick compare against 0, so any nonzero count
// requests a refill again. Lamps 5 to 8 are shown only up to injector_count: with 6 injectors, 5
// and 6 show and 7 and 8 hide. Lamps 1 to 4 stay visible.
void diagnostic_tab_t::ReloadSection() {
    LastErrorCount = 0;
    LastHistoryErrorCount = 0;
    for (int n = 5; n <= 8; ++n)
        InjectorLamps[static_cast<std::size_t>(n - 1)]->setVisible(injector_count() >= n);
    // For a known family, each of the first four lamps takes the horizontal geometry named after
    // it plus the family, such as CheckBoxLPG1InjectorOnDuro. An unknown family leaves them where
    // they are.
    const char* family = is_duro_family() ? "Duro" : is_pikar_family() ? "Pikar" : nullptr;
    if (family != nullptr) {
        hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
        for (int n = 1; n <= 4; ++n) {
            TAbLED* lamp = InjectorLamps[static_cast<std::size_t>(n - 1)];
            use_named_geometry(engine, GroupBoxLPGInjectorsStatus, lamp,
                               lamp->objectName().toStdString() + family, layout_axes::horizontal);
        }
    }
    Requests |= DiagRefreshHistory | DiagRefreshCurrent;
}

// The grid keeps at least error_grid_rows rows and grows to fit more errors. With no errors, only
// the empty row gets NoErrorsText. Every snapshot is followed by exactly n message reads and then
// its matching restore, so the two grids must not interleave their listings.
void diagnostic_tab_t::FillErrorGrid(TStringGrid* grid, bool history) {
    clear_rows(grid, error_grid_rows);
    const int n = history ? history_error_count() : error_count();
    grid->setRowCount(std::max(n, error_grid_rows));
    if (n > 0) {
        history ? snapshot_history_errors() : snapshot_errors();
        for (int r = 0; r < n; ++r)
            grid->setCells(0, r, history ? next_history_error_message() : next_error_message());
        history ? restore_history_errors() : restore_errors();
    } else {
        grid->setCells(0, error_grid_empty_row, NoErrorsText);
    }
    grid->Invalidate();
}

// Only while the OBD link is found are rows filled and the check-engine picture chosen. Picture 1
// is used with at least one code and picture 0 with none. Otherwise the grid is only cleared and
// repainted.
void diagnostic_tab_t::FillObdCodes() {
    TStringGrid* grid = StringGridDiagnosticOBDError;
    clear_rows(grid, obd_grid_rows);
    const lang_data_t& lang = current_language_table();
    if (obd_state() == ObdState::found) {
        const int k = obd_dtc_count();
        grid->setRowCount(std::max(k, obd_grid_rows));
        // A code the language does not describe still shows, as the bare code: the installer
        // must learn of every code the car stored.
        for (int i = 0; i < k; ++i) {
            const QString text =
                obd_dtc_has_description(i) ? lang.decoded(TextId(obd_dtc(i))) : QString();
            grid->setCells(0, i, text.isEmpty() ? obd_dtc_text(i) : text);
        }
        if (k == 0) grid->setCells(0, obd_grid_empty_row, NoErrorsText);
        CheckEnginePicture = k > 0 ? 1 : 0;
        // Without the resource form, the picture index still changes but no pixmap is set.
        if (TrashForm != nullptr)
            ImageCheckEngine->setPixmap(TrashForm->CheckEngineImageList.pixmap(CheckEnginePicture));
        ImageCheckEngine->update();
    }
    grid->Invalidate();
}

// ---- live tick ----

void diagnostic_tab_t::UpdateLive() {
    // Acts only on this tick's LiveFlags bits. A read live record checks the error counts and the
    // lamps; an OBD poll advances the trouble-code reading.
    const std::uint32_t live = Form().PanelsState.LiveFlags;
    if (live & LiveDataRead) {
        // The remembered count is updated before Refresh, so the next tick with the same count
        // asks for nothing. A change from 2 errors to 3 requests one refill of the current grid.
        if (error_count() != LastErrorCount) {
            Requests |= DiagRefreshCurrent;
            LastErrorCount = error_count();
            Refresh();
        }
        if (history_error_count() != LastHistoryErrorCount) {
            Requests |= DiagRefreshHistory;
            LastHistoryErrorCount = history_error_count();
            Refresh();
        }
        for (int n = 1; n <= 8; ++n) {
            TAbLED* lamp = InjectorLamps[static_cast<std::size_t>(n - 1)];
            // A lamp is set only when its state differs from the injector's, so steady injectors
            // cause no calls.
            if (gas_injector_on(n) != lamp->Checked()) lamp->setChecked(gas_injector_on(n));
        }
    }
    // The acknowledgements chain the reading. An unacknowledged monitor status selects the trouble
    // codes. Unacknowledged trouble codes refill the grid and select the freeze frames. An
    // unacknowledged clear goes through the read button, which selects the monitor status again.
    // Each step is acknowledged as it is taken, so it runs once per new reply.
    if ((live & LiveObdPolled) && obd_state() == ObdState::found) {
        if (!obd_pid_acknowledged(obd_monitor_status_pid)) {
            select_obd_pid(obd_trouble_codes_item, true);
            set_obd_pid_acknowledged(obd_monitor_status_pid, true);
        }
        if (!obd_pid_acknowledged(obd_trouble_codes_item)) {
            Requests |= DiagRefreshObdCodes;
            Refresh();
            select_obd_pid(obd_freeze_frames_item, true);
            set_obd_pid_acknowledged(obd_trouble_codes_item, true);
        }
        if (!obd_pid_acknowledged(obd_clear_codes_item)) {
            set_obd_pid_acknowledged(obd_clear_codes_item, true);
            ButtonReadOBDErrorCodesClick();
        }
    }
}

// ---- handlers ----

void diagnostic_tab_t::ButtonEraseErrorsClick() {
    // Erasing is sent only while a controller is connected; otherwise the click does nothing.
    if (is_connected()) erase_errors();
}

void diagnostic_tab_t::ButtonTabDiagnosticDescribeErrorsClick() {
    Form().ShowModalForm(Form().Dialog(dialog_id::DescribeECUErrorCodesForm));
}

// Selecting the monitor status is the first step of the chain that UpdateLive continues.
void diagnostic_tab_t::ButtonReadOBDErrorCodesClick() {
    if (is_connected() && obd_state() == ObdState::found)
        select_obd_pid(obd_monitor_status_pid, true);
}

void diagnostic_tab_t::ButtonEraseOBDErrorCodesClick() {
    if (!is_connected() || obd_state() != ObdState::found) return;
    // Clearing wipes the car's own memory of its faults (codes, freeze frames, readiness):
    // nothing is sent without the installer's yes.
    const LocalizedTexts_t& texts = Form().LocalizedTexts;
    const int answer = message_box(texts.ObdEraseQuestion, texts.ObdEraseCaption,
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // The box runs the timer's ticks; the link may have gone meanwhile.
    if (answer != IDYES || !is_connected() || obd_state() != ObdState::found) return;
    // When the clear item shows as unacknowledged, UpdateLive acknowledges it and starts a fresh
    // read of the codes.
    select_obd_pid(obd_clear_codes_item, true);
}

void diagnostic_tab_t::ButtonDescribeOBDErrorCodesClick() {
    Form().ShowModalForm(Form().Dialog(dialog_id::DescribeOBDErrorCodesForm));
}

void diagnostic_tab_t::ButtonDiagnosticOBDReadsClick() {
    Form().ShowTab(QStringLiteral("TabOBDReadings"));
}

// Clamps the row to the last code: with 3 codes, a click on row 7 stores 2, and with no codes it
// stores -1.
void diagnostic_tab_t::StringGridDiagnosticOBDErrorSelectCell(int, int row, bool& can_select) {
    SelectedObdErrorRow = std::min(row, obd_dtc_count() - 1);
    can_select = true;
}

// Gives -1 when the stored row is at or past the current count, as after a reread that left fewer
// codes.
int diagnostic_tab_t::SelectedObdCode() const {
    return SelectedObdErrorRow < obd_dtc_count() ? SelectedObdErrorRow : -1;
}

// The freeze-frame form opens even when preparing fails, after the error box. With no prepare
// function set, it opens directly.
void diagnostic_tab_t::StringGridDiagnosticOBDErrorDblClick() {
    if (!is_connected()) return;
    const std::function<bool(int)>& prepare = show_freeze_frame_for();
    if (prepare && !prepare(SelectedObdCode())) {
        const LocalizedTexts_t& texts = Form().LocalizedTexts;
        message_box(texts.ObdErrorText, texts.ObdErrorCaption, MB_OK);
    }
    Form().ShowModalForm(Form().Dialog(dialog_id::FreesFramesForm));
}

// The lamp's injector is toggled locally, then the whole mask is sent to the controller.
void diagnostic_tab_t::CheckBoxLPGInjectorOnClick(int n) {
    if (!is_connected()) return;
    toggle_gas_injector(n);
    send_gas_injector_mask();
}

// Text is centred in the cell, with the horizontal start clamped at 0 before halving. For left 0,
// width 100 and a 40-pixel text, x is 30; a 140-pixel text starts at 0. The vertical position is
// not clamped.
void diagnostic_tab_t::StringGridErrorDrawCell(TStringGrid* grid, int col, int row,
                                               const QRect& rect) {
    TCanvas& canvas = grid->Canvas();
    const QString text = grid->Cells(col, row);
    canvas.Font.Name = grid->font().family();
    canvas.Font.Height = font_cell_height(grid->font());
    canvas.Font.Bold = grid->font().bold();
    canvas.Font.Color = clRed;
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    const int left = rect.left();
    const int right = rect.left() + rect.width();
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    canvas.FillRect(left, top, right, bottom);
    const int w = canvas.TextWidth(text);
    const int h = canvas.TextHeight(text);
    canvas.TextOut(std::max(0, left + right - w) / 2, (top + bottom - h) / 2, text);
}

// Entries with fewer than four streams are skipped. The fourth value of each axis sets a grid's
// column width and row height. The first lamp's horizontal value sizes all eight lamps as squares.
void diagnostic_tab_t::FitToLayout() {
    const hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
    for (TStringGrid* g :
         {StringGridCurrentError, StringGridErrorHistory, StringGridDiagnosticOBDError}) {
        const simple_assoc_t* e = engine.entry(g);
        if (e == nullptr || e->streams == nullptr || e->streams->count() < 4) continue;
        g->setDefaultColWidth(layout_trunc(e->streams->horizontal().value(3)));
        g->setDefaultRowHeight(layout_trunc(e->streams->vertical().value(3)));
    }
    const simple_assoc_t* e = engine.entry(InjectorLamps[0]);
    if (e == nullptr || e->streams == nullptr || e->streams->count() < 4) return;
    const int size = layout_trunc(e->streams->horizontal().value(3));
    for (TAbLED* lamp : InjectorLamps) lamp->setLEDSize(size, size);
}
