/*
 * Runs the Map 3D page, which holds the kind list, the idle slider, a single-value editor and the
 * 8 x 13 grid with its editing buttons. Handlers only write map values and raise Requests bits.
 * RefreshPass clears Changes first, because they raise Requests that the same pass then turns into
 * grid text, the kind layout and a reload of the 3D plot dialog. UpdateLive moves the live-cell
 * marker, and DrawCell paints every cell from the layout's row values. Every block edit goes
 * through ApplyMap3DSelection, which counts progress with map_write_run_t and stops when an item
 * fails.
 */
#include "maps/map3d_tab.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <cmath>

#include "layout/window_layout.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "maps/char_point_edit_form.h"
#include "maps/map2d_edit.h"
#include "maps/map_colours.h"
#include "platform/ab_slider.h"
#include "platform/format_float.h"
#include "platform/num_edit.h"
#include "platform/string_grid.h"
#include "shell/change_flags.h"
#include "shell/main_form.h"
#include "shell/text_bindings.h"

namespace {

// The grid's fixed colour and the header painting in DrawCell both use this, so headers look the
// same either way.
constexpr TColor fixed_cell_colour{13485502};
// The 3D view's request to reload the map.
constexpr std::uint32_t plot3d_request_load = 0x01;

// Even widths are raised by one: 4 becomes 5, while 3 stays 3.
int odd_width(int w) {
    return w % 2 == 0 ? w + 1 : w;
}

}  // namespace

std::unique_ptr<view_module_t> make_map3d_tab(TMainForm& form, module_id id, QWidget* page) {
    // Any other module id yields no tab.
    if (id != module_id::Map3D) return nullptr;
    return std::make_unique<map3d_tab_t>(form, page);
}

// ---- building ----

void map3d_tab_t::Init() {
    BuildControls();
    RegisterTexts();
    window_layout_t& layout = Form().PanelsState.Layout;
    // The rows are registered after BuildControls has created and named every widget they place.
    layout_table_t rows = layout.table(&Form());
    layout_ = layout_map3d_tab(rows);
    AddResizeStep();
    drag_ = false;
    // Header cell at column 0, row 0.
    StringGridMap3D->setCells(0, 0, QStringLiteral("0"));
}

void map3d_tab_t::FitToLayout() {
    // Applies the slider scale font and the grid's cell sizes, which the layout engine cannot set
    // itself.
    FitSliderAndGrid(layout_.slider_font, StringGridMap3D);
}

void map3d_tab_t::BuildControls() {
    // Every control is placed by the page's rows (map3d_tab_layout.cpp) and the resize pass.
    QWidget* page = Page();

    // The shared builder creates the kind and idle widgets, and the named members below alias
    // them.
    BuildKindAndIdle(QStringLiteral("Map3D"), Form().Texts().area(text_area::Map3D),
                     /*placed_by_rows=*/true);
    GroupBoxMap3DMixtEnrichmentCorrKind = kind_group_;
    ComboBoxMap3DMixtEnrichmentCorrKind = kind_combo_;
    GroupBoxMap3DIdleInjTimeCorr = idle_group_;
    AbHSliderMap3DIdleInjTimeCorr = idle_slider_;

    // The simple kind: the single value beside the idle group in the middle of the page.
    GroupBoxMapSingleEnrichment = new QGroupBox(QStringLiteral("Korekta wzbogacenia [%]"), page);
    GroupBoxMapSingleEnrichment->setObjectName("GroupBoxMapSingleEnrichment");
    // An integer editor that allows a sign. Its limits are switched on here, but their values are
    // set on each RefreshPass.
    NumEditMapSingleEnrichment = new TNumEdit(GroupBoxMapSingleEnrichment);
    NumEditMapSingleEnrichment->setObjectName("NumEditMapSingleEnrichment");
    NumEditMapSingleEnrichment->setAllowSign(true);
    NumEditMapSingleEnrichment->setAllowDouble(false);
    NumEditMapSingleEnrichment->setValueFormat(QStringLiteral("#0"));
    NumEditMapSingleEnrichment->setLimitMin(true);
    NumEditMapSingleEnrichment->setLimitMax(true);
    // LayOutForKind shows this group only for the single kind.
    GroupBoxMapSingleEnrichment->hide();

    PanelMap3DRealMap = new QWidget(page);
    PanelMap3DRealMap->setObjectName("PanelMap3DRealMap");
    StringGridMap3D = new TStringGrid(PanelMap3DRealMap);
    StringGridMap3D->setObjectName("StringGridMap3D");
    // One extra column and one extra row hold the axis headers, so map cells occupy 1-7 x 1-12,
    // the same numbering as map3d_rect_t.
    StringGridMap3D->setColCount(map3d_columns_count + 1);
    StringGridMap3D->setRowCount(map3d_rows_count + 1);
    StringGridMap3D->setFixedCols(1);
    StringGridMap3D->setFixedRows(1);
    StringGridMap3D->setDefaultColWidth(64);
    StringGridMap3D->setDefaultRowHeight(26);
    StringGridMap3D->setFixedColor(fixed_cell_colour);
    // With default drawing off, DrawCell paints every cell, the headers included.
    StringGridMap3D->setDefaultDrawing(false);
    StringGridMap3D->setRangeSelect(true);
    StringGridMap3D->setScrollBars(false);
    StringGridMap3D->setSelection({1, 1, 1, 1});
    QFont grid_font(QStringLiteral("Arial"));
    grid_font.setBold(true);
    StringGridMap3D->setFont(grid_font);

    ButtonGradient = named_button(PanelMap3DRealMap, "ButtonGradient", "Gradient");
    Button3DPlot = named_button(PanelMap3DRealMap, "Button3DPlot", "Wykres 3D");
    ButtonMap3DSmooth = named_button(PanelMap3DRealMap, "ButtonMap3DSmooth", "Wygładź");
    ButtonMap3DSub5 = named_button(PanelMap3DRealMap, "ButtonMap3DSub5", "-5%");
    ButtonMap3DSub1 = named_button(PanelMap3DRealMap, "ButtonMap3DSub1", "-1%");
    ButtonMap3DAdd1 = named_button(PanelMap3DRealMap, "ButtonMap3DAdd1", "+1%");
    ButtonMap3DAdd5 = named_button(PanelMap3DRealMap, "ButtonMap3DAdd5", "+5%");
    ButtonCharPointEdit =
        named_button(PanelMap3DRealMap, "ButtonCharPointEdit", "Edytuj punkty charakterystyki");

    // Each edit is written at once through set_single_enrichment.
    QObject::connect(NumEditMapSingleEnrichment, &TNumEdit::OnValueChange, page,
                     [this](TNumEdit*) { NumEditSingleEnrichmentValueChange(); });
    StringGridMap3D->OnDrawCell = [this](TStringGrid*, int col, int row, const QRect& rect,
                                         TGridDrawState state) { DrawCell(col, row, rect, state); };
    StringGridMap3D->OnKeyPress = [this](TStringGrid*, QChar& key) {
        StringGridMap3DKeyPress(key);
    };
    // Left press starts a drag at the cell under the mouse. A move repaints only when the cell
    // changes, and release ends the drag.
    QObject::connect(StringGridMap3D, &TStringGrid::MouseDown, page,
                     [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                         if (b != Qt::LeftButton) return;
                         drag_ = true;
                         StringGridMap3D->MouseToCell(x, y, drag_column_, drag_row_);
                     });
    QObject::connect(StringGridMap3D, &TStringGrid::MouseMove, page,
                     [this](Qt::KeyboardModifiers, int x, int y) {
                         if (!drag_) return;
                         int col = 0, row = 0;
                         StringGridMap3D->MouseToCell(x, y, col, row);
                         if (col != drag_column_ || row != drag_row_) {
                             drag_column_ = col;
                             drag_row_ = row;
                             StringGridMap3D->Invalidate();
                         }
                     });
    QObject::connect(StringGridMap3D, &TStringGrid::MouseUp, page,
                     [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { drag_ = false; });
    // These add a fixed step to every selected cell's value, without scaling.
    QObject::connect(ButtonMap3DSub5, &QPushButton::clicked, page, [this] { PercentButton(-5); });
    QObject::connect(ButtonMap3DSub1, &QPushButton::clicked, page, [this] { PercentButton(-1); });
    QObject::connect(ButtonMap3DAdd1, &QPushButton::clicked, page, [this] { PercentButton(1); });
    QObject::connect(ButtonMap3DAdd5, &QPushButton::clicked, page, [this] { PercentButton(5); });
    QObject::connect(ButtonGradient, &QPushButton::clicked, page,
                     [this] { ButtonGradientClick(); });
    QObject::connect(ButtonMap3DSmooth, &QPushButton::clicked, page,
                     [this] { ButtonMap3DSmoothClick(); });
    QObject::connect(Button3DPlot, &QPushButton::clicked, page, [this] { Button3DPlotClick(); });
    QObject::connect(ButtonCharPointEdit, &QPushButton::clicked, page,
                     [this] { ButtonCharPointEditClick(); });
}

// DrawCell reads value 2 as the font height and value 4 as the frame width. The checks there treat
// 0 as not yet placed.
int map3d_tab_t::GridValue(unsigned i) const {
    return GridRowValue(StringGridMap3D, i);
}

void map3d_tab_t::RegisterTexts() {
    // Binding text ids lets a language change relabel these controls.
    text_bindings_t& t = Form().Texts().area(text_area::Map3D);
    t.text(GroupBoxMapSingleEnrichment, 20141_tid);
    t.text(ButtonMap3DSmooth, 20019_tid);
    t.text(Button3DPlot, 20020_tid);
    t.text(ButtonGradient, 20018_tid);
    t.text(ButtonCharPointEdit, 10550_tid);
}

// ---- module passes ----

void map3d_tab_t::Reset() {
    // The live marker starts at cell 1,1 until UpdateLive reads a live cell.
    current_column_ = 1;
    current_row_ = 1;
    Refresh();
}

void map3d_tab_t::LayOutForKind() {
    const bool single = kind_ == corr_single;
    PanelMap3DRealMap->setVisible(!single);
    GroupBoxMapSingleEnrichment->setVisible(single);
    // The idle group sits at the top right above the map, or beside the single value: its row
    // takes both streams of the place, already evaluated for the present size.
    const size_stream_pair_t* place = single ? layout_.idle_single : layout_.idle_map;
    // Skipped when the layout provided no idle row or place. The idle row then keeps its last
    // place.
    if (layout_.idle != nullptr && place != nullptr) {
        layout_.idle->horizontal() = place->horizontal();
        layout_.idle->vertical() = place->vertical();
    }
}

void map3d_tab_t::RefreshPass() {
    // A reload or image read requests everything. The stored kind code is then reread before the
    // kind layout request is handled below.
    if (Changes & (ChangeReload | ChangeImageRead)) {
        Requests |=
            Map3DRequestValues | Map3DRequestCells | Map3DRequestAxis | Map3DRequestKindLayout;
        kind_ = kind_of_stored_code(mixt_enrichment_corr_kind());
        ComboBoxMap3DMixtEnrichmentCorrKind->setCurrentIndex(kind_);
        Requests |= Map3DRequestReload;
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    // Reselects the stored kind in the list.
    if (Changes & ChangeLanguage) {
        ComboBoxMap3DMixtEnrichmentCorrKind->setCurrentIndex(kind_);
        Changes &= ~ChangeLanguage;
    }
    if (Changes & ChangeTheme) {
        // The slider's bevel follows the page's window colour.
        AbHSliderMap3DIdleInjTimeCorr->setBevelColor(
            from_qcolor(Page()->palette().color(QPalette::Window)));
        Changes &= ~ChangeTheme;
    }
    // The kind layout is settled before FormResize, so the resize pass places the idle group at
    // its new spot.
    if (Requests & Map3DRequestKindLayout) {
        LayOutForKind();
        Form().FormResize();
        Requests &= ~Map3DRequestKindLayout;
    }
    // These run on every pass, with both limits set before the value.
    NumEditMapSingleEnrichment->setValueMax(map_correction_max());
    NumEditMapSingleEnrichment->setValueMin(map_correction_min());
    NumEditMapSingleEnrichment->setValueAsInt(single_enrichment());
    AbHSliderMap3DIdleInjTimeCorr->setValue(idle_inj_time_corr());
    // Columns 1-6 and rows 1-11 show axis points. The last header repeats its neighbour with a
    // leading "+": if column 6 reads 4000, column 7 reads +4000.
    if (Requests & Map3DRequestAxis) {
        for (int c = 1; c < map3d_columns_count; ++c)
            StringGridMap3D->setCells(c, 0, format_float(QStringLiteral("#0"), rpm_point(c)));
        StringGridMap3D->setCells(map3d_columns_count, 0,
                                  "+" + StringGridMap3D->Cells(map3d_columns_count - 1, 0));
        for (int r = 1; r < map3d_rows_count; ++r)
            StringGridMap3D->setCells(0, r, format_float(QStringLiteral("0.0"), inj_time_point(r)));
        StringGridMap3D->setCells(0, map3d_rows_count,
                                  "+" + StringGridMap3D->Cells(0, map3d_rows_count - 1));
        StringGridMap3D->Invalidate();
        // The 3D plot reloads whenever the axis or the values change.
        SyncPlot3D();
        Requests &= ~Map3DRequestAxis;
    }
    if (Requests & (Map3DRequestValues | Map3DRequestCells)) {
        for (int c = 1; c <= map3d_columns_count; ++c)
            for (int r = 1; r <= map3d_rows_count; ++r)
                StringGridMap3D->setCells(
                    c, r, format_float(QStringLiteral("+#0;-#0"), map3d_value(c, r)));
        StringGridMap3D->Invalidate();
        SyncPlot3D();
        Requests &= ~(Map3DRequestValues | Map3DRequestCells);
    }
}

void map3d_tab_t::SyncPlot3D() {
    // Does nothing when the plot dialog is absent or cannot be refreshed.
    auto* view = dynamic_cast<refreshable_t*>(Form().Dialog(dialog_id::Plot3DForm));
    if (!view) return;
    view->Requests |= plot3d_request_load;
    view->Refresh();
}

void map3d_tab_t::UpdateLive() {
    // Live cell numbers are used only when live data was read.
    if (!(Form().PanelsState.LiveFlags & LiveDataRead)) return;
    // Clamping keeps out-of-range live cells on the grid's border cells.
    const int c = std::clamp(rpm_cell(), 1, map3d_columns_count);
    const int r = std::clamp(inj_time_cell(), 1, map3d_rows_count);
    // Repaints only when the marker moves.
    if (c == current_column_ && r == current_row_) return;
    current_column_ = c;
    current_row_ = r;
    StringGridMap3D->Invalidate();
}

// ---- the grid ----

void map3d_tab_t::DrawCell(int col, int row, const QRect& rect, unsigned state) {
    TCanvas& canvas = StringGridMap3D->Canvas();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Bold = true;
    // A height of 0 means the layout has not placed it, so the font keeps its previous height.
    if (const int h = GridValue(2); h > 0) canvas.Font.Height = h;
    const QString text = StringGridMap3D->Cells(col, row);
    // QRect::right() is inclusive, hence the + 1. For left 0, right 63 and text width 20, x = (0 +
    // 64 - 20) / 2 = 22.
    const int x = (rect.left() + rect.right() + 1 - canvas.TextWidth(text)) / 2;
    const int y = (rect.top() + rect.bottom() + 1 - canvas.TextHeight(text)) / 2;
    // Header cells take the fixed colour and never get a marker or selection frame.
    if (col == 0 || row == 0) {
        canvas.Font.Color = clWindowText;
        canvas.Brush.Color = fixed_cell_colour;
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(rect);
        canvas.TextOut(x, y, text);
        return;
    }
    const bool current = col == current_column_ && row == current_row_;
    canvas.Font.Color = current ? clLime : clWindowText;
    canvas.Brush.Color = map3d_colour(col, row);
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.FillRect(rect);
    canvas.TextOut(x, y, text);
    const int right = rect.right() + 1;
    const int bottom = rect.bottom() + 1;
    if (current) {
        // The live cell's lime frame is at least 3 pixels wide. It is inset by half its width so
        // the thick pen stays inside the cell.
        const int w = std::max(GridValue(4), 3);
        canvas.Pen.Color = clLime;
        canvas.Pen.Width = odd_width(w);
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(rect.left() + w / 2, rect.top() + w / 2, right - w / 2, bottom - w / 2);
        canvas.Brush.Style = bsSolid;
    }
    // Painting any selected or focused cell draws the frame of the whole selection, from its first
    // cell's corner to its last cell's. This frame is 2 pixels thinner than the live one and at
    // least 1 pixel wide.
    if (state & (gdSelected | gdFocused)) {
        const TGridRect sel = StringGridMap3D->Selection();
        const QRect first = StringGridMap3D->CellRect(sel.Left, sel.Top);
        const QRect last = StringGridMap3D->CellRect(sel.Right, sel.Bottom);
        const int w = std::max(GridValue(4) - 2, 1);
        canvas.Pen.Color = clActiveCaption;
        canvas.Pen.Width = odd_width(w);
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(first.left() + w / 2, first.top() + w / 2, last.right() + 1 - w / 2,
                         last.bottom() + 1 - w / 2);
        canvas.Brush.Style = bsSolid;
    }
}

void map3d_tab_t::ApplyMap3DSelection(int left, int right, int top, int bottom, int value, bool set,
                                      bool edges_only, bool show_progress) {
    // Adding 0 changes nothing, but setting 0 still writes.
    if (!set && value == 0) return;
    // The progress total is the rectangle's area as passed.
    map_write_run_t run(Form(), show_progress, (right - left + 1) * (bottom - top + 1));
    for (const map3d_cell_t& cell : map3d_block({left, right, top, bottom}, edges_only)) {
        const bool written = run.item([&] {
            if (set)
                set_map3d_value(cell.column, cell.row, value);
            else
                add_map3d_value(cell.column, cell.row, value);
        });
        // A failed write stops the block. The refresh below still runs, so the grid shows what was
        // written.
        if (!written) break;
    }
    Requests |= Map3DRequestValues;
    Refresh();
}

void map3d_tab_t::PercentButton(int delta) {
    const TGridRect s = StringGridMap3D->Selection();
    ApplyMap3DSelection(s.Left, s.Right, s.Top, s.Bottom, delta, false, false, true);
}

void map3d_tab_t::StringGridMap3DKeyPress(QChar& key) {
    const bool enter = key == QChar(13);
    // Every key is swallowed. Only Enter opens the value dialog.
    key = QChar();  // cells are never edited in place
    if (!enter) return;
    const TGridRect s = StringGridMap3D->Selection();
    const std::optional<int> v =
        AskMapValue(Form().LocalizedTexts.MapValueDialogCaption, map3d_value(s.Left, s.Top));
    if (v) ApplyMap3DSelection(s.Left, s.Right, s.Top, s.Bottom, *v, true, false, true);
}

void map3d_tab_t::ButtonGradientClick() {
    const std::optional<int> v = AskMapValue(Form().LocalizedTexts.GradientDialogCaption, 0);
    // A cancel or 0 aborts, since map3d_gradient would yield no steps.
    if (!v || *v == 0) return;
    const TGridRect s = StringGridMap3D->Selection();
    const map3d_rect_t selection{s.Left, s.Right, s.Top, s.Bottom};
    // One run carries the progress for all steps, and each step is applied without its own
    // progress. For cell 3,5 and v = 10 the total is 6 columns x 7 rows = 42.
    map_write_run_t run(Form(), true, map3d_gradient_cells(selection, *v));
    for (const gradient_step_t& step : map3d_gradient(selection, *v)) {
        // Checked before each step, so a lost link stops the remaining rings.
        if (map_write_run_t::link_lost()) break;
        ApplyMap3DSelection(step.rect.left, step.rect.right, step.rect.top, step.rect.bottom,
                            step.value, false, step.edges_only, false);
    }
}

void map3d_tab_t::ButtonMap3DSmoothClick() {
    std::array<long double, map3d_cell_count> cells{};
    for (int c = 1; c <= map3d_columns_count; ++c)
        for (int r = 1; r <= map3d_rows_count; ++r)
            cells[std::size_t((c - 1) * map3d_rows_count + r - 1)] = map3d_value(c, r);
    const auto smoothed = smooth_map3d(cells);
    // The lambda lets a failed write leave both loops with one return. The run ends there, before
    // the refresh.
    [&] {
        map_write_run_t run(Form(), true, map3d_cell_count);
        for (int c = 1; c <= map3d_columns_count; ++c)
            for (int r = 1; r <= map3d_rows_count; ++r) {
                const long double v = smoothed[std::size_t((c - 1) * map3d_rows_count + r - 1)];
                // Truncation rounds toward zero: 4.7 writes 4 and -4.7 writes -4.
                if (!run.item([&] { set_map3d_value(c, r, int(std::trunc(v))); })) return;
            }
    }();
    Requests |= Map3DRequestValues;
    Refresh();
}

void map3d_tab_t::NumEditSingleEnrichmentValueChange() {
    set_single_enrichment(NumEditMapSingleEnrichment->ValueAsInt());
}

void map3d_tab_t::Button3DPlotClick() {
    QDialog* view = Form().Dialog(dialog_id::Plot3DForm);
    if (!view) return;
    // A hidden dialog is shown. A visible one is restored if minimised, then raised and activated.
    if (view->isHidden()) {
        view->show();
        return;
    }
    if (view->isMinimized()) view->showNormal();
    view->raise();
    view->activateWindow();
}

void map3d_tab_t::ButtonCharPointEditClick() {
    edit_axis_points(Form(), true);
}
