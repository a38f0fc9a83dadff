/*
 * Builds and drives the Map 2D tab: a one-row grid of the entries, the plot, the correction-kind
 * combo, and either the percent buttons or the mapping group. Handlers set Requests bits and call
 * Refresh. RefreshPass then consumes those bits and Changes flags, rewriting cells, layouts and
 * button states. Each main-window tick goes through map2d_live_t. Its io object reads the live
 * record and the image, and it raises a request with an immediate refresh when a proposal is ready
 * or an entry is written. The mapping moves among idle, running and stopped; a pass that finds it
 * idle clears both tables, their fits and the proposal.
 */
#include "maps/map2d_tab.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "layout/window_layout.h"
#include "link/controller_link.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "maps/autoadaptation_tab.h"
#include "maps/char_point_edit_form.h"
#include "maps/map2d_edit.h"
#include "maps/map_colours.h"
#include "platform/ab_slider.h"
#include "platform/font_height.h"
#include "platform/format_float.h"
#include "platform/message_box.h"
#include "platform/paint_box.h"
#include "platform/string_grid.h"
#include "shell/change_flags.h"
#include "shell/main_form.h"
#include "shell/text_bindings.h"
#include "shell/trash_form.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// The live work on the controller's live record and image; what it proposes or writes shows at
// once.
class map2d_tab_t::live_io_t : public map2d_live_io_t {
  public:
    explicit live_io_t(map2d_tab_t& tab) : tab_(&tab) {}

    // The global functions are called with :: because the members share their names.
    int inj_time_cell() const override { return ::inj_time_cell(); }
    bool on_gas() const override { return ::on_gas(); }
    long double mapping_pressure() const override { return ::mapping_pressure(1); }
    long double petrol_time() const override { return injection_time(1, true); }
    bool mapping_running() const override { return tab_->mapping_ == mapping_state::running; }
    // The trims kind counts only while the OBD link is found; with the link lost the live step
    // treats the tab as another kind.
    bool obd_trims_kind() const override {
        return tab_->kind_ == corr_obd_trims && obd_state() == ObdState::found;
    }
    // Fresh means neither trim PID has been acknowledged yet. take_trims acknowledges both, so one
    // pair of readings is taken once while those marks stand.
    bool trims_fresh() const override {
        const ObdSupportedPids pids = obd_supported_pids();
        return !obd_pid_acknowledged(pids.short_trim_pid) &&
               !obd_pid_acknowledged(pids.long_trim_pid);
    }
    long double short_trim() const override {
        return obd_pid_value(obd_supported_pids().short_trim_pid);
    }
    long double long_trim() const override {
        return obd_pid_value(obd_supported_pids().long_trim_pid);
    }
    void take_trims() override {
        const ObdSupportedPids pids = obd_supported_pids();
        set_obd_pid_acknowledged(pids.short_trim_pid, true);
        set_obd_pid_acknowledged(pids.long_trim_pid, true);
    }
    int map2d_value(int entry) const override { return ::map2d_value(entry); }
    int set_map2d_value(int entry, int percent) override {
        return ::set_map2d_value(entry, percent);
    }
    long double inj_time_point(int i) const override { return ::inj_time_point(i); }
    // Both notices set their request and refresh at once, so the Enter button or the grid follows
    // within the same step.
    void proposal_ready() override { refresh(Map2DRequestCorrectionReady); }
    void map_written() override { refresh(Map2DRequestValues); }

  private:
    void refresh(std::uint32_t requests) {
        tab_->Requests |= requests;
        tab_->Refresh();
    }
    map2d_tab_t* tab_;
};

map2d_tab_t::map2d_tab_t(TMainForm& form, QWidget* page)
    : map_tab_t(form, module_id::Map2D, page),
      live_io_(std::make_unique<live_io_t>(*this)),
      live_(*live_io_) {}

map2d_tab_t::~map2d_tab_t() = default;

std::unique_ptr<view_module_t> make_map2d_tab(TMainForm& form, module_id id, QWidget* page) {
    // Any other module id gets no tab.
    if (id != module_id::Map2D) return nullptr;
    return std::make_unique<map2d_tab_t>(form, page);
}

// ---- building ----

void map2d_tab_t::Init() {
    BuildControls();
    RegisterTexts();
    // The settings button is built but hidden.
    ButtonMap2DMappingSettings->hide();

    window_layout_t& layout = Form().PanelsState.Layout;
    layout_table_t rows = layout.table(&Form());
    layout_ = layout_map2d_tab(rows);
    // The grid's row runs a pixel past its panel; what shows are its cells, which the pass sizes
    // to end well inside it.
    layout.ReshapedByPass.insert(StringGridMap2D);
    AddResizeStep();
    // No drag is in progress until the grid sees a left press.
    drag_ = false;
}

void map2d_tab_t::BuildControls() {
    // Every control is placed by the page's rows (map2d_tab_layout.cpp) and the resize pass.
    QWidget* page = Page();

    // The base class builds the kind combo and the idle slider; the tab keeps its own names for
    // them.
    BuildKindAndIdle(QStringLiteral("Map2D"), Form().Texts().area(text_area::Map2D),
                     /*placed_by_rows=*/true);
    GroupBoxMap2DMixtEnrichmentCorrKind = kind_group_;
    ComboBoxMap2DMixtEnrichmentCorrKind = kind_combo_;
    GroupBoxMap2DIdleInjTimeCorr = idle_group_;
    AbHSliderMap2DIdleInjTimeCorr = idle_slider_;

    PanelMap2DRealMap = new QWidget(page);
    PanelMap2DRealMap->setObjectName("PanelMap2DRealMap");
    PaintBoxPlot2D = new TPaintBox(PanelMap2DRealMap);
    PaintBoxPlot2D->setObjectName("PaintBoxPlot2D");

    PanelMap2DAfterPlot = new QWidget(PanelMap2DRealMap);
    PanelMap2DAfterPlot->setObjectName("PanelMap2DAfterPlot");
    // The frames lie under the grid, which covers their tops; the labels sit on their lower
    // edges.
    const char* frame_names[] = {"PanelSmallLoadFrame", "PanelMediumLoadFrame",
                                 "PanelHeavyLoadFrame", "PanelMaxLoadFrame"};
    for (std::size_t i = 0; i < LoadFrames.size(); ++i) {
        auto* f = new QFrame(PanelMap2DAfterPlot);
        f->setObjectName(frame_names[i]);
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        LoadFrames[i] = f;
    }
    StringGridMap2D = new TStringGrid(PanelMap2DAfterPlot);
    StringGridMap2D->setObjectName("StringGridMap2D");
    // The grid has one row of map2d_entries columns and no fixed cells. It does no default
    // drawing, so every cell is painted by DrawCell.
    StringGridMap2D->setColCount(map2d_entries);
    StringGridMap2D->setRowCount(1);
    StringGridMap2D->setFixedCols(0);
    StringGridMap2D->setFixedRows(0);
    StringGridMap2D->setDefaultDrawing(false);
    StringGridMap2D->setDefaultColWidth(42);
    StringGridMap2D->setDefaultRowHeight(30);
    StringGridMap2D->setGridLineWidth(3);
    StringGridMap2D->setRangeSelect(true);
    StringGridMap2D->setScrollBars(false);
    const char* label_names[] = {"LabelSmallLoad", "LabelMediumLoad", "LabelHeavyLoad",
                                 "LabelMaxLoad"};
    const char* label_texts[] = {"Małe obciążenie", "Średnie obciążenie", "Duże obciążenie",
                                 "Maksymalne obciążenie"};
    for (std::size_t i = 0; i < LoadLabels.size(); ++i) {
        // These texts apply until RegisterTexts binds the labels to their text ids.
        auto* l = new QLabel(QString::fromUtf8(label_texts[i]), PanelMap2DAfterPlot);
        l->setObjectName(label_names[i]);
        l->setAlignment(Qt::AlignCenter);
        // The label hides the frame's edge behind its text.
        l->setAutoFillBackground(true);
        LoadLabels[i] = l;
    }

    PanelMap2DAfterMap = new QWidget(PanelMap2DRealMap);
    PanelMap2DAfterMap->setObjectName("PanelMap2DAfterMap");
    ButtonMap2DSmooth = button(PanelMap2DAfterMap, "ButtonMap2DSmooth", "Wygładź");
    ButtonSub5Map2D = button(PanelMap2DAfterMap, "ButtonSub5Map2D", "-5%");
    ButtonSub1Map2D = button(PanelMap2DAfterMap, "ButtonSub1Map2D", "-1%");
    ButtonAdd1Map2D = button(PanelMap2DAfterMap, "ButtonAdd1Map2D", "+1%");
    ButtonAdd5Map2D = button(PanelMap2DAfterMap, "ButtonAdd5Map2D", "+5%");
    ButtonCharPointEdit2D =
        button(PanelMap2DAfterMap, "ButtonCharPointEdit2D", "Edytuj punkty charakterystyki");

    GroupBoxMap2DMapping = new QGroupBox(QStringLiteral("Mapowanie"), PanelMap2DRealMap);
    GroupBoxMap2DMapping->setObjectName("GroupBoxMap2DMapping");
    ButtonMap2DDelPetr = button(GroupBoxMap2DMapping, "ButtonMap2DDelPetr", "Kasuj benzynę");
    ButtonMap2DDelGas = button(GroupBoxMap2DMapping, "ButtonMap2DDelGas", "Kasuj gaz");
    ButtonMap2DEnterCorrection =
        button(GroupBoxMap2DMapping, "ButtonMap2DEnterCorrection", "Wprowadź korektę");
    ButtonMap2DCorrectIdle = button(GroupBoxMap2DMapping, "ButtonMap2DCorrectIdle", "Popraw IDLE");
    ButtonMap2DMappingStart = button(GroupBoxMap2DMapping, "ButtonMap2DMappingStart", "START");
    ButtonMap2DMappingSettings = button(GroupBoxMap2DMapping, "ButtonMap2DMappingSettings", "X");

    StringGridMap2D->OnDrawCell = [this](TStringGrid*, int col, int row, const QRect& rect,
                                         TGridDrawState state) { DrawCell(col, row, rect, state); };
    // Keys go to StringGridMap2DKeyPress, which swallows every key and answers only Enter.
    StringGridMap2D->OnKeyPress = [this](TStringGrid*, QChar& key) {
        StringGridMap2DKeyPress(key);
    };
    QObject::connect(StringGridMap2D, &TStringGrid::MouseDown, page,
                     [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                         // A left press starts a drag at the column under the pointer; the row is
                         // read but not used.
                         if (b != Qt::LeftButton) return;
                         int row = 0;
                         drag_ = true;
                         StringGridMap2D->MouseToCell(x, y, drag_column_, row);
                     });
    QObject::connect(StringGridMap2D, &TStringGrid::MouseMove, page,
                     [this](Qt::KeyboardModifiers, int x, int y) {
                         if (!drag_) return;
                         int col = 0, row = 0;
                         StringGridMap2D->MouseToCell(x, y, col, row);
                         // The grid is redrawn only when the pointer crosses into another column.
                         if (col != drag_column_) {
                             drag_column_ = col;
                             StringGridMap2D->Invalidate();
                         }
                     });
    QObject::connect(StringGridMap2D, &TStringGrid::MouseUp, page,
                     [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { drag_ = false; });
    QObject::connect(PaintBoxPlot2D, &TPaintBox::Paint, page, [this] { PaintBoxPlot2DPaint(); });
    QObject::connect(PaintBoxPlot2D, &TPaintBox::MouseDown, page,
                     [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                         PaintBoxPlot2DMouseDown(b, x, y);
                     });
    QObject::connect(ButtonSub5Map2D, &QPushButton::clicked, page, [this] { PercentButton(-5); });
    QObject::connect(ButtonSub1Map2D, &QPushButton::clicked, page, [this] { PercentButton(-1); });
    QObject::connect(ButtonAdd1Map2D, &QPushButton::clicked, page, [this] { PercentButton(1); });
    QObject::connect(ButtonAdd5Map2D, &QPushButton::clicked, page, [this] { PercentButton(5); });
    QObject::connect(ButtonMap2DSmooth, &QPushButton::clicked, page,
                     [this] { ButtonMap2DSmoothClick(); });
    QObject::connect(ButtonMap2DDelPetr, &QPushButton::clicked, page,
                     [this] { ButtonMap2DDelPetrClick(); });
    QObject::connect(ButtonMap2DDelGas, &QPushButton::clicked, page,
                     [this] { ButtonMap2DDelGasClick(); });
    QObject::connect(ButtonMap2DEnterCorrection, &QPushButton::clicked, page,
                     [this] { ButtonMap2DEnterCorrectionClick(); });
    QObject::connect(ButtonMap2DCorrectIdle, &QPushButton::clicked, page,
                     [this] { ButtonMap2DCorrectIdleClick(); });
    QObject::connect(ButtonMap2DMappingStart, &QPushButton::clicked, page,
                     [this] { ButtonMap2DMappingStartClick(); });
    QObject::connect(ButtonCharPointEdit2D, &QPushButton::clicked, page,
                     [this] { ButtonCharPointEdit2DClick(); });
    QObject::connect(ButtonMap2DMappingSettings, &QPushButton::clicked, page,
                     [this] { ButtonMap2DMappingSettingsClick(); });
}

void map2d_tab_t::RegisterTexts() {
    text_bindings_t& t = Form().Texts().area(text_area::Map2D);
    t.text(ButtonMap2DSmooth, 20019_tid);
    t.text(LoadLabels[0], 10575_tid);
    t.text(LoadLabels[1], 10576_tid);
    t.text(LoadLabels[2], 10577_tid);
    t.text(LoadLabels[3], 10578_tid);
    t.text(ButtonCharPointEdit2D, 10550_tid);
    t.text(ButtonMap2DDelPetr, 20106_tid);
    t.text(ButtonMap2DDelGas, 20107_tid);
    t.text(ButtonMap2DEnterCorrection, 20103_tid);
    t.text(ButtonMap2DCorrectIdle, 20114_tid);
    // The Start button gets only its font here; RefreshPass sets its text from MappingButtonTexts
    // according to the mapping state.
    t.font_only(ButtonMap2DMappingStart);
}

// ---- the resize pass ----

int map2d_tab_t::GridValue(unsigned i) const {
    return GridRowValue(StringGridMap2D, i);
}

void map2d_tab_t::FitToLayout() {
    FitSliderAndGrid(layout_.slider_font, StringGridMap2D);
    // The grid's row reaches a pixel past its panel; its cells end inside, so the grid ends
    // at the panel's edge.
    if (QWidget* panel = StringGridMap2D->parentWidget();
        StringGridMap2D->x() + StringGridMap2D->width() > panel->width())
        StringGridMap2D->resize(panel->width() - StringGridMap2D->x(), StringGridMap2D->height());
    // Without the load geometry, the frames and labels keep their last placement.
    if (layout_.panels_load == nullptr || layout_.labels_load == nullptr) return;

    // Each frame spans three columns, starting a pixel left of its first one.
    auto column_left = [this](int col) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += StringGridMap2D->ColWidths(c) + StringGridMap2D->GridLineWidth();
        return x;
    };
    const int gl = StringGridMap2D->x();
    const size_stream_pair_t& p = *layout_.panels_load;
    const int top = layout_trunc(p.vertical().value(0));
    const int height = layout_trunc(p.vertical().value(1));
    // With those widths small_width is 134. The first frame gets 134 and each later frame one
    // pixel more, 135.
    const int small_width = column_left(3) - column_left(0) - 1;
    for (std::size_t i = 0; i < LoadFrames.size(); ++i) {
        const int first = 3 * int(i);
        // The frames start at columns 0, 3, 6 and 9, one pixel left of each.
        const int left = gl + column_left(first) - 1;
        const int right = left + (i == 0 ? small_width : small_width + 1);
        // A grid at the panel's very edge (a window below its design height) leaves no pixel
        // left of it: the frame starts at the edge.
        LoadFrames[i]->setGeometry(std::max(left, 0), top, right - std::max(left, 0), height);
    }

    // The labels are centred over their frames on the line the geometry gives.
    const size_stream_pair_t& q = *layout_.labels_load;
    const int font_height = layout_trunc(q.horizontal().value(1));
    for (QLabel* l : LoadLabels) {
        // The label font is resized only for a positive height from the geometry.
        if (font_height > 0) set_widget_font_size(l, font_with_cell_height(l->font(), font_height));
        l->adjustSize();
    }
    // Every label is given the first label's height, so all four sit on one line.
    const int hs = LoadLabels[0]->height();
    // A face with a tall line (room for stacked marks) must not push the labels out of the panel.
    const int y = std::min(layout_trunc(q.vertical().value(0) - hs / 2),
                           LoadLabels[0]->parentWidget()->height() - hs);
    for (std::size_t i = 0; i < LoadLabels.size(); ++i) {
        QLabel* l = LoadLabels[i];
        const QRect f = LoadFrames[i]->geometry();
        // Each label is centred over its frame and raised, so it covers the frame's edge.
        l->setGeometry(f.left() + (f.width() - l->width()) / 2, y, l->width(), hs);
        l->raise();
    }
}

// ---- module passes ----

void map2d_tab_t::Reset() {
    // A new image or connection puts the live column back to 1, redraws the values and drops every
    // OBD point.
    live_.reset_column();
    Requests |= Map2DRequestValues;
    Refresh();
    live_.obd().clear();
}

void map2d_tab_t::RefreshPass() {
    // A reload or a newly read image re-reads the kind from the stored code and asks for values,
    // axis and kind layout. Each change flag is cleared once handled, so it acts in one pass only.
    if (Changes & (ChangeReload | ChangeImageRead)) {
        Requests |= Map2DRequestValues | Map2DRequestAxis | Map2DRequestKindLayout;
        kind_ = kind_of_stored_code(mixt_enrichment_corr_kind());
        ComboBoxMap2DMixtEnrichmentCorrKind->setCurrentIndex(kind_);
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    if (Changes & ChangeObdReset) {
        // An OBD reset moves the trims kind back to the plain map kind and lays the tab out again;
        // other kinds are left alone.
        if (kind_ == corr_obd_trims) {
            kind_ = corr_map2d;
            ComboBoxMap2DMixtEnrichmentCorrKind->setCurrentIndex(kind_);
            Requests |= Map2DRequestKindLayout;
        }
        Changes &= ~ChangeObdReset;
    }
    if (Changes & ChangeLanguage) {
        ComboBoxMap2DMixtEnrichmentCorrKind->setCurrentIndex(kind_);
        ButtonMap2DMappingStart->setText(
            Form().LocalizedTexts.MappingButtonTexts[mapping_ == mapping_state::running]);
        Changes &= ~ChangeLanguage;
    }
    if (Requests & Map2DRequestKindLayout) {
        Requests &= ~Map2DRequestKindLayout;
        // The mapping kind shows the mapping group in place of the button panel, and the trims
        // kind hides the percent and point buttons. Only the plain map kind lets the plot and the
        // grid accept edits.
        GroupBoxMap2DMapping->setVisible(kind_ == corr_mapping);
        PanelMap2DAfterMap->setVisible(kind_ != corr_mapping);
        for (QPushButton* b : {ButtonSub5Map2D, ButtonSub1Map2D, ButtonAdd1Map2D, ButtonAdd5Map2D,
                               ButtonCharPointEdit2D})
            b->setVisible(kind_ != corr_obd_trims);
        PaintBoxPlot2D->setEnabled(kind_ == corr_map2d);
        StringGridMap2D->setEnabled(kind_ == corr_map2d);
        if (kind_ == corr_mapping) {
            // Entering the mapping kind acts as a Start click: from idle it asks first or goes
            // straight to the prelude, and from stopped it runs. When the link is down it does
            // nothing.
            ButtonMap2DMappingStartClick();
        } else {
            // Every other kind sets the mapping to idle, and the state request below, handled
            // later in this same pass, then clears the mapping data.
            mapping_ = mapping_state::idle;
            Requests |= Map2DRequestMappingState;
        }
        if (kind_ == corr_obd_trims && obd_state() == ObdState::found) {
            obd_correction_calc_t& obd = live_.obd();
            obd.clear();
            // Each OBD point starts from the entry's current value, one value per point.
            for (int i = 1; i <= map2d_entries; ++i) obd.point(i).append(map2d_value(i));
        }
        PaintBoxPlot2D->update();
    }
    // The idle slider is set from the image on every pass, whatever was requested.
    AbHSliderMap2DIdleInjTimeCorr->setValue(idle_inj_time_corr());
    if (Requests & (Map2DRequestValues | Map2DRequestAxis)) {
        Requests &= ~(Map2DRequestValues | Map2DRequestAxis);
        // Every cell is rewritten from the image, so a write through any path shows once Values or
        // Axis is requested.
        for (int c = 0; c < StringGridMap2D->ColCount(); ++c)
            StringGridMap2D->setCells(c, 0,
                                      format_float(QStringLiteral("+#0;-#0"), map2d_value(c + 1)));
        StringGridMap2D->Invalidate();
        PaintBoxPlot2D->update();
    }
    if (Requests & Map2DRequestMappingState) {
        Requests &= ~Map2DRequestMappingState;
        const bool running = mapping_ == mapping_state::running;
        Form().PanelsState.MappingRunning = running;
        ButtonMap2DMappingStart->setText(Form().LocalizedTexts.MappingButtonTexts[running]);
        for (QPushButton* b : {ButtonMap2DDelPetr, ButtonMap2DDelGas, ButtonMap2DCorrectIdle})
            b->setEnabled(running);
        // Stopping disables Enter; only the CorrectionReady request enables it again, and only
        // with a proposal ready.
        if (!running) ButtonMap2DEnterCorrection->setEnabled(false);
        if (mapping_ == mapping_state::idle) {
            mapping_data_t& d = live_.mapping();
            d.petrol_valid = d.gas_valid = false;
            d.proposal_ready = false;
            d.petrol.clear();
            d.gas.clear();
        }
        PaintBoxPlot2D->update();
    }
    if (Requests & Map2DRequestCorrectionReady) {
        Requests &= ~Map2DRequestCorrectionReady;
        ButtonMap2DEnterCorrection->setEnabled(live_.mapping().proposal_ready);
        PaintBoxPlot2D->update();
    }
}

void map2d_tab_t::UpdateLive() {
    // One live step per main-window tick; only the parts the step reports are redrawn.
    const map2d_live_t::events_t e = live_.tick(Form().PanelsState.LiveFlags);
    if (e.column) StringGridMap2D->Invalidate();
    if (e.plot) PaintBoxPlot2D->update();
}

void map2d_tab_t::ClearMeasurements(measure_table_t& table, bool& fit_valid) {
    table.clear();
    fit_valid = false;
    // A proposal comes from both fits, so clearing either table drops it, and the CorrectionReady
    // request then disables Enter.
    live_.mapping().proposal_ready = false;
    Requests |= Map2DRequestCorrectionReady;
    Refresh();
}

void map2d_tab_t::ButtonMap2DDelPetrClick() {
    ClearMeasurements(live_.mapping().petrol, live_.mapping().petrol_valid);
}

void map2d_tab_t::ButtonMap2DDelGasClick() {
    ClearMeasurements(live_.mapping().gas, live_.mapping().gas_valid);
}

void map2d_tab_t::ButtonMap2DEnterCorrectionClick() {
    // Proposal index i belongs to entry i, and each proposal is truncated toward zero before it is
    // written.
    for (int i = 1; i <= map2d_entries; ++i)
        set_map2d_value(i, int(std::trunc(live_.mapping().proposals[std::size_t(i)])));
    // Clearing the gas table also drops its fit and the proposal, so Enter is disabled until a new
    // proposal is made.
    ButtonMap2DDelGasClick();
    Requests |= Map2DRequestValues;
    Refresh();
}

// ---- the grid ----

void map2d_tab_t::DrawCell(int col, int row, const QRect& rect, unsigned state) {
    TCanvas& canvas = StringGridMap2D->Canvas();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Bold = true;
    if (const int h = GridValue(2); h > 0) canvas.Font.Height = h;
    // The live column's value is drawn in lime, and each column's background comes from
    // map2d_colour.
    canvas.Font.Color = col + 1 == live_.current_column() ? clLime : clWindowText;
    canvas.Brush.Color = map2d_colour(col + 1);
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.FillRect(rect);
    const QString text = StringGridMap2D->Cells(col, row);
    // QRect's right and bottom are inclusive, hence the +1; the +3 moves the text 1.5 pixels down
    // and right of the centre.
    canvas.TextOut((rect.left() + rect.right() + 1 - canvas.TextWidth(text) + 3) / 2,
                   (rect.top() + rect.bottom() + 1 - canvas.TextHeight(text) + 3) / 2, text);
    canvas.Pen.Color = clSilver;
    canvas.Pen.Width = 3;
    // The silver line is drawn along the grid's top edge at y = 1, across each cell.
    canvas.MoveTo(rect.left() - 1, 1);
    canvas.LineTo(rect.right() + 1, 1);
    if (state & (gdSelected | gdFocused)) {
        const TGridRect sel = StringGridMap2D->Selection();
        const QRect first = StringGridMap2D->CellRect(sel.Left, sel.Top);
        const QRect last = StringGridMap2D->CellRect(sel.Right, sel.Bottom);
        // The selection frame spans from the first to the last selected cell and is drawn in every
        // selected cell. An even width is made odd (4 becomes 5) so the pen centres on the inset
        // of w / 2.
        const int w = std::max(1, GridValue(4));
        canvas.Pen.Color = clActiveCaption;
        canvas.Pen.Width = w % 2 == 0 ? w + 1 : w;
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(first.left() + w / 2, first.top() + w / 2 + 3, last.right() + 1 - w / 2,
                         last.bottom() + 1 - w / 2);
        canvas.Brush.Style = bsSolid;
    }
}

void map2d_tab_t::StringGridMap2DKeyPress(QChar& key) {
    const bool enter = key == QChar(13);
    key = QChar();  // cells are never edited in place
    if (!enter) return;
    const TGridRect sel = StringGridMap2D->Selection();
    const std::optional<int> v =
        AskMapValue(Form().LocalizedTexts.MapValueDialogCaption, map2d_value(sel.Left + 1));
    if (v) ApplyMap2DSelection(sel.Left, sel.Right, true, true, *v);
}

void map2d_tab_t::ApplyMap2DSelection(int first, int last, bool show_progress, bool set,
                                      int value) {
    // A relative change of zero writes nothing, while an absolute zero still writes.
    if (!set && value == 0) return;
    map_write_run_t run(Form(), show_progress, last - first + 1);
    apply_map2d_range(first, last, set, value,
                      [&run](int entry, int v, bool absolute) {
                          run.item([&] {
                              if (absolute)
                                  set_map2d_value(entry, v);
                              else
                                  add_map2d_value(entry, v);
                          });
                      },
                      {});
    Requests |= Map2DRequestValues;
    Refresh();
}

void map2d_tab_t::PercentButton(int delta) {
    const TGridRect sel = StringGridMap2D->Selection();
    // The percent buttons add their delta to every entry in the selected range.
    ApplyMap2DSelection(sel.Left, sel.Right, true, false, delta);
}

void map2d_tab_t::ButtonMap2DSmoothClick() {
    std::array<long double, map2d_entries> entries{};
    for (int i = 0; i < map2d_entries; ++i) entries[std::size_t(i)] = map2d_value(i + 1);
    const auto smoothed = smooth_map2d(entries);
    for (int i = 0; i < map2d_entries; ++i)
        set_map2d_value(i + 1, int(std::trunc(smoothed[std::size_t(i)])));
    if (kind_ == corr_obd_trims) live_.obd().seed(smoothed);
    Requests |= Map2DRequestValues;
    Refresh();
}

void map2d_tab_t::ButtonCharPointEdit2DClick() {
    edit_axis_points(Form(), false);
}

// ---- automatic mapping ----

void map2d_tab_t::ButtonMap2DMappingStartClick() {
    // Without a connection the click changes nothing.
    if (!is_connected()) return;
    switch (mapping_) {
        case mapping_state::running:
            mapping_ = mapping_state::stopped;
            break;
        case mapping_state::stopped:
            mapping_ = mapping_state::running;
            break;
        case mapping_state::idle: {
            autoadaptation_tab_t* autoadapt = Autoadaptation();
            // The prelude clicks this button at its end: the mapping starts without asking.
            if (autoadapt && autoadapt->Run().mode() == autoadapt_mode::prelude) {
                mapping_ = mapping_state::running;
                break;
            }
            const caption_text_t& q = Form().LocalizedTexts.MappingStartQuestion;
            // Answering No, or having no adaptation tab, starts the mapping at once; only a Yes
            // with the tab present runs the prelude first.
            if (message_box(q.Text, q.Caption, MB_YESNO | MB_ICONQUESTION) != IDYES ||
                autoadapt == nullptr) {
                mapping_ = mapping_state::running;
                break;
            }
            // The prelude first; the mapping stays idle until it ends.
            StartAutoadaptation(autoadapt_mode::prelude);
            return;
        }
    }
    Requests |= Map2DRequestMappingState;
    Refresh();
}

void map2d_tab_t::ButtonMap2DCorrectIdleClick() {
    StartAutoadaptation(autoadapt_mode::idle);
}

void map2d_tab_t::StopMapping() {
    mapping_ = mapping_state::stopped;
    Requests |= Map2DRequestMappingState;
    Refresh();
}

autoadaptation_tab_t* map2d_tab_t::Autoadaptation() {
    // The cast yields null when the module found is not the adaptation tab, and every caller then
    // stops.
    return dynamic_cast<autoadaptation_tab_t*>(&Form().Module(module_id::Autoadaptation));
}

void map2d_tab_t::StartAutoadaptation(autoadapt_mode mode) {
    autoadaptation_tab_t* autoadapt = Autoadaptation();
    // A run already going is left as it is, so its mode is not switched under it.
    if (autoadapt == nullptr || autoadapt->Run().running()) return;
    autoadapt->Run().set_mode(mode);
    // The adaptation tab is shown first, and then its own Start handler begins the run.
    Form().ShowTab(QStringLiteral("TabAutoadaptation"));
    autoadapt->ButtonAutoadaptationStartClick();
}

void map2d_tab_t::ButtonMap2DMappingSettingsClick() {
    if (QDialog* d = Form().Dialog(dialog_id::ChangeMappingSettingsForm)) d->show();
}

// ---- the plot ----

map2d_plot_input_t map2d_tab_t::PlotInput() const {
    map2d_plot_input_t in;
    // The entries, axis and limits are read fresh from the image on every paint and click.
    for (int i = 0; i < map2d_entries; ++i) in.entries[std::size_t(i)] = map2d_value(i + 1);
    for (int i = 0; i < 14; ++i) in.axis[std::size_t(i)] = inj_time_point(i);
    in.correction_min = map_correction_min();
    in.correction_max = map_correction_max();
    in.turbo = turbo();
    in.current_column = live_.current_column();
    in.mapping_shown = mapping_ != mapping_state::idle;
    in.mapping_running = mapping_ == mapping_state::running;
    in.on_gas = on_gas();
    in.obd_marks = kind_ == corr_obd_trims && obd_state() == ObdState::found;
    // Settled marks are read only while the trims kind has the link found; otherwise they stay
    // false.
    if (in.obd_marks)
        for (int i = 1; i <= map2d_entries; ++i)
            in.settled[std::size_t(i - 1)] = live_.obd().point(i).is_settled();
    // The frame takes the theme's window colour, so the plot sits in the window's own colour.
    if (TrashForm) in.frame_colour = TrashForm->GetThemes().current().WindowColour;
    // The live time and pressure are those of cylinder 1.
    in.live_time = injection_time(1, true);
    in.live_pressure = mapping_pressure(1);
    // The layout's plot geometry is used only after at least one layout pass; before that,
    // place_map2d_plot supplies fixed margins.
    if (const size_stream_pair_t* g = layout_.plot_settings;
        g != nullptr && Form().PanelsState.Layout.Passes > 0) {
        const size_stream_t& h = g->horizontal();
        const size_stream_t& v = g->vertical();
        in.left = h.value(0);
        in.top = v.value(0);
        in.width = std::max<long double>(1, h.value(1));
        in.height = std::max<long double>(1, v.value(1));
        in.square = h.value(2);
        in.radius = h.value(3);
        in.pen = h.value(4);
    } else {
        place_map2d_plot(in, PaintBoxPlot2D->size());
    }
    return in;
}

void map2d_tab_t::PaintBoxPlot2DPaint() {
    TCanvas& canvas = PaintBoxPlot2D->Canvas();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Bold = true;
    // The font height comes from the paint box's own font.
    canvas.Font.Height = font_cell_height(PaintBoxPlot2D->font());
    paint_map2d_plot(canvas, PaintBoxPlot2D->size(), PlotInput(), live_.mapping(), map_plot_,
                     measure_plot_);
}

void map2d_tab_t::PaintBoxPlot2DMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    const map2d_plot_input_t in = PlotInput();
    // The plots are scaled from this click's input, so the hit test uses the current entries and
    // axis rather than those of the last paint.
    if (!scale_map2d_plots(in, map_plot_, measure_plot_)) return;
    const auto click = map2d_click(in, map_plot_, x, y);
    if (!click) return;
    // The clicked value is written straight to the image and then shown through the Values
    // request.
    set_map2d_value(click->entry, click->value);
    Requests |= Map2DRequestValues;
    Refresh();
}
