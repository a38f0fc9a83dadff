#include "maps/map3d_tab.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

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

constexpr TColor fixed_cell_colour{13485502};
// The frame around the live cell; the selection's frame is two pixels thinner.
constexpr int cell_frame_width = 5;
// The 3D view's request to reload the map.
constexpr std::uint32_t plot3d_request_load = 0x01;

int odd_width(int w) {
    return w % 2 == 0 ? w + 1 : w;
}

// Runs a function whenever the watched widget changes size.
class grid_resize_watch_t : public QObject {
  public:
    grid_resize_watch_t(QWidget* watched, std::function<void()> on_resize)
        : QObject(watched), on_resize_(std::move(on_resize)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) on_resize_();
        return false;
    }

  private:
    std::function<void()> on_resize_;
};

// The design proportions: 64 x 26 cells with a 19-pixel font and a 5-pixel frame.
constexpr int design_row_height = 26;
constexpr int design_font_height = 19;

}  // namespace

std::unique_ptr<view_module_t> make_map3d_tab(TMainForm& form, module_id id, QWidget* page) {
    if (id != module_id::Map3D) return nullptr;
    return std::make_unique<map3d_tab_t>(form, page);
}

// ---- building ----

void map3d_tab_t::Init() {
    BuildControls();
    RegisterTexts();
    drag_ = false;
    StringGridMap3D->setCells(0, 0, QStringLiteral("0"));
}

void map3d_tab_t::BuildControls() {
    QWidget* page = Page();
    auto* outer = new QVBoxLayout(page);

    top_row_ = new QHBoxLayout;
    BuildKindAndIdle(QStringLiteral("Map3D"), Form().Texts().area(text_area::Map3D));
    GroupBoxMap3DMixtEnrichmentCorrKind = kind_group_;
    ComboBoxMap3DMixtEnrichmentCorrKind = kind_combo_;
    GroupBoxMap3DIdleInjTimeCorr = idle_group_;
    AbHSliderMap3DIdleInjTimeCorr = idle_slider_;
    AbHSliderMap3DIdleInjTimeCorr->setScaleFormat(QStringLiteral("0.0"));
    GroupBoxMap3DIdleInjTimeCorr->setMinimumWidth(273);
    top_row_->addWidget(GroupBoxMap3DMixtEnrichmentCorrKind);
    top_row_->addStretch(1);
    top_row_->addWidget(GroupBoxMap3DIdleInjTimeCorr);
    outer->addLayout(top_row_);

    // The simple kind: the single value beside the idle group in the middle of the page.
    single_row_ = new QHBoxLayout;
    single_row_->addStretch(1);
    GroupBoxMapSingleEnrichment = new QGroupBox(QStringLiteral("Korekta wzbogacenia [%]"), page);
    GroupBoxMapSingleEnrichment->setObjectName("GroupBoxMapSingleEnrichment");
    GroupBoxMapSingleEnrichment->setMinimumWidth(177);
    auto* single_layout = new QVBoxLayout(GroupBoxMapSingleEnrichment);
    NumEditMapSingleEnrichment = new TNumEdit(GroupBoxMapSingleEnrichment);
    NumEditMapSingleEnrichment->setObjectName("NumEditMapSingleEnrichment");
    NumEditMapSingleEnrichment->setAllowSign(true);
    NumEditMapSingleEnrichment->setAllowDouble(false);
    NumEditMapSingleEnrichment->setValueFormat(QStringLiteral("#0"));
    NumEditMapSingleEnrichment->setLimitMin(true);
    NumEditMapSingleEnrichment->setLimitMax(true);
    single_layout->addWidget(NumEditMapSingleEnrichment);
    single_row_->addWidget(GroupBoxMapSingleEnrichment);
    single_row_->addStretch(1);
    outer->addLayout(single_row_);
    GroupBoxMapSingleEnrichment->hide();

    PanelMap3DRealMap = new QWidget(page);
    PanelMap3DRealMap->setObjectName("PanelMap3DRealMap");
    auto* panel = new QVBoxLayout(PanelMap3DRealMap);
    panel->setContentsMargins(0, 0, 0, 0);
    StringGridMap3D = new TStringGrid(PanelMap3DRealMap);
    StringGridMap3D->setObjectName("StringGridMap3D");
    StringGridMap3D->setColCount(map3d_columns_count + 1);
    StringGridMap3D->setRowCount(map3d_rows_count + 1);
    StringGridMap3D->setFixedCols(1);
    StringGridMap3D->setFixedRows(1);
    StringGridMap3D->setDefaultColWidth(64);
    StringGridMap3D->setDefaultRowHeight(26);
    StringGridMap3D->setFixedColor(fixed_cell_colour);
    StringGridMap3D->setDefaultDrawing(false);
    StringGridMap3D->setRangeSelect(true);
    StringGridMap3D->setScrollBars(false);
    StringGridMap3D->setSelection({1, 1, 1, 1});
    QFont grid_font(QStringLiteral("Arial"));
    grid_font.setBold(true);
    StringGridMap3D->setFont(grid_font);
    StringGridMap3D->setMinimumSize((map3d_columns_count + 1) * 40, (map3d_rows_count + 1) * 18);
    panel->addWidget(StringGridMap3D, 1);
    // The cells grow with the page, their font and frames in proportion.
    new grid_resize_watch_t(StringGridMap3D, [this] { FitGrid(); });

    auto* line1 = new QHBoxLayout;
    ButtonGradient = named_button(PanelMap3DRealMap, "ButtonGradient", "Gradient");
    Button3DPlot = named_button(PanelMap3DRealMap, "Button3DPlot", "Wykres 3D");
    line1->addWidget(ButtonGradient);
    line1->addWidget(Button3DPlot);
    panel->addLayout(line1);
    auto* line2 = new QHBoxLayout;
    ButtonMap3DSmooth = named_button(PanelMap3DRealMap, "ButtonMap3DSmooth", "Wygładź");
    ButtonMap3DSub5 = named_button(PanelMap3DRealMap, "ButtonMap3DSub5", "-5%");
    ButtonMap3DSub1 = named_button(PanelMap3DRealMap, "ButtonMap3DSub1", "-1%");
    ButtonMap3DAdd1 = named_button(PanelMap3DRealMap, "ButtonMap3DAdd1", "+1%");
    ButtonMap3DAdd5 = named_button(PanelMap3DRealMap, "ButtonMap3DAdd5", "+5%");
    ButtonCharPointEdit =
        named_button(PanelMap3DRealMap, "ButtonCharPointEdit", "Edytuj punkty charakterystyki");
    // The short buttons give way to the axis-editor button, whose caption is long in some
    // languages.
    for (QPushButton* b :
         {ButtonMap3DSmooth, ButtonMap3DSub5, ButtonMap3DSub1, ButtonMap3DAdd1, ButtonMap3DAdd5}) {
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        line2->addWidget(b, 1);
    }
    line2->addWidget(ButtonCharPointEdit, 3);
    panel->addLayout(line2);
    outer->addWidget(PanelMap3DRealMap, 1);

    QObject::connect(NumEditMapSingleEnrichment, &TNumEdit::OnValueChange, page,
                     [this](TNumEdit*) { NumEditSingleEnrichmentValueChange(); });
    StringGridMap3D->OnDrawCell = [this](TStringGrid*, int col, int row, const QRect& rect,
                                         TGridDrawState state) { DrawCell(col, row, rect, state); };
    StringGridMap3D->OnKeyPress = [this](TStringGrid*, QChar& key) {
        StringGridMap3DKeyPress(key);
    };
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

void map3d_tab_t::FitGrid() {
    const QSize area = StringGridMap3D->viewport()->size();
    const int line = StringGridMap3D->GridLineWidth();
    const int width = area.width() / (map3d_columns_count + 1) - line;
    const int height = area.height() / (map3d_rows_count + 1) - line;
    StringGridMap3D->setDefaultColWidth(std::max(width, 1));
    StringGridMap3D->setDefaultRowHeight(std::max(height, 1));
    font_height_ = std::max(8, height * design_font_height / design_row_height);
    frame_width_ =
        std::max(3, (height * cell_frame_width + design_row_height / 2) / design_row_height);
}

void map3d_tab_t::RegisterTexts() {
    text_bindings_t& t = Form().Texts().area(text_area::Map3D);
    t.text(GroupBoxMapSingleEnrichment, 20141_tid);
    t.text(ButtonMap3DSmooth, 20019_tid);
    t.text(Button3DPlot, 20020_tid);
    t.text(ButtonGradient, 20018_tid);
    t.text(ButtonCharPointEdit, 10550_tid);
}

// ---- module passes ----

void map3d_tab_t::Reset() {
    current_column_ = 1;
    current_row_ = 1;
    Refresh();
}

void map3d_tab_t::LayOutForKind() {
    const bool single = kind_ == corr_single;
    PanelMap3DRealMap->setVisible(!single);
    GroupBoxMapSingleEnrichment->setVisible(single);
    // The idle group sits at the top right above the map, or beside the single value.
    top_row_->removeWidget(GroupBoxMap3DIdleInjTimeCorr);
    single_row_->removeWidget(GroupBoxMap3DIdleInjTimeCorr);
    if (single)
        single_row_->insertWidget(2, GroupBoxMap3DIdleInjTimeCorr);
    else
        top_row_->addWidget(GroupBoxMap3DIdleInjTimeCorr);
}

void map3d_tab_t::RefreshPass() {
    if (Changes & (ChangeReload | ChangeImageRead)) {
        Requests |=
            Map3DRequestValues | Map3DRequestCells | Map3DRequestAxis | Map3DRequestKindLayout;
        kind_ = kind_of_stored_code(mixt_enrichment_corr_kind());
        ComboBoxMap3DMixtEnrichmentCorrKind->setCurrentIndex(kind_);
        Requests |= Map3DRequestReload;
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    if (Changes & ChangeLanguage) {
        ComboBoxMap3DMixtEnrichmentCorrKind->setCurrentIndex(kind_);
        Changes &= ~ChangeLanguage;
    }
    if (Changes & ChangeTheme) {
        AbHSliderMap3DIdleInjTimeCorr->setBevelColor(
            from_qcolor(Page()->palette().color(QPalette::Window)));
        Changes &= ~ChangeTheme;
    }
    if (Requests & Map3DRequestKindLayout) {
        LayOutForKind();
        Form().FormResize();
        Requests &= ~Map3DRequestKindLayout;
    }
    NumEditMapSingleEnrichment->setValueMax(map_correction_max());
    NumEditMapSingleEnrichment->setValueMin(map_correction_min());
    NumEditMapSingleEnrichment->setValueAsInt(single_enrichment());
    AbHSliderMap3DIdleInjTimeCorr->setValue(idle_inj_time_corr());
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
    auto* view = dynamic_cast<refreshable_t*>(Form().Dialog(dialog_id::Plot3DForm));
    if (!view) return;
    view->Requests |= plot3d_request_load;
    view->Refresh();
}

void map3d_tab_t::UpdateLive() {
    if (!(Form().PanelsState.LiveFlags & LiveDataRead)) return;
    const int c = std::clamp(rpm_cell(), 1, map3d_columns_count);
    const int r = std::clamp(inj_time_cell(), 1, map3d_rows_count);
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
    canvas.Font.Height = font_height_;
    const QString text = StringGridMap3D->Cells(col, row);
    const int x = (rect.left() + rect.right() + 1 - canvas.TextWidth(text)) / 2;
    const int y = (rect.top() + rect.bottom() + 1 - canvas.TextHeight(text)) / 2;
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
        const int w = frame_width_;
        canvas.Pen.Color = clLime;
        canvas.Pen.Width = odd_width(w);
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(rect.left() + w / 2, rect.top() + w / 2, right - w / 2, bottom - w / 2);
        canvas.Brush.Style = bsSolid;
    }
    if (state & (gdSelected | gdFocused)) {
        const TGridRect sel = StringGridMap3D->Selection();
        const QRect first = StringGridMap3D->CellRect(sel.Left, sel.Top);
        const QRect last = StringGridMap3D->CellRect(sel.Right, sel.Bottom);
        const int w = frame_width_ - 2;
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
    if (!set && value == 0) return;
    map_write_run_t run(Form(), show_progress, (right - left + 1) * (bottom - top + 1));
    for (const map3d_cell_t& cell : map3d_block({left, right, top, bottom}, edges_only)) {
        const bool written = run.item([&] {
            if (set)
                set_map3d_value(cell.column, cell.row, value);
            else
                add_map3d_value(cell.column, cell.row, value);
        });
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
    key = QChar();  // cells are never edited in place
    if (!enter) return;
    const TGridRect s = StringGridMap3D->Selection();
    const std::optional<int> v =
        AskMapValue(Form().LocalizedTexts.MapValueDialogCaption, map3d_value(s.Left, s.Top));
    if (v) ApplyMap3DSelection(s.Left, s.Right, s.Top, s.Bottom, *v, true, false, true);
}

void map3d_tab_t::ButtonGradientClick() {
    const std::optional<int> v = AskMapValue(Form().LocalizedTexts.GradientDialogCaption, 0);
    if (!v || *v == 0) return;
    const TGridRect s = StringGridMap3D->Selection();
    const map3d_rect_t selection{s.Left, s.Right, s.Top, s.Bottom};
    map_write_run_t run(Form(), true, map3d_gradient_cells(selection, *v));
    for (const gradient_step_t& step : map3d_gradient(selection, *v)) {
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
    [&] {
        map_write_run_t run(Form(), true, map3d_cell_count);
        for (int c = 1; c <= map3d_columns_count; ++c)
            for (int r = 1; r <= map3d_rows_count; ++r) {
                const long double v = smoothed[std::size_t((c - 1) * map3d_rows_count + r - 1)];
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
