#include "maps/map2d_tab.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "link/controller_link.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "maps/char_point_edit_form.h"
#include "maps/map2d_edit.h"
#include "maps/map_colours.h"
#include "platform/ab_slider.h"
#include "platform/format_float.h"
#include "platform/message_box.h"
#include "platform/paint_box.h"
#include "platform/string_grid.h"
#include "shell/change_flags.h"
#include "shell/main_form.h"
#include "shell/text_bindings.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

std::unique_ptr<view_module_t> make_map2d_tab(TMainForm& form, module_id id, QWidget* page) {
    if (id != module_id::Map2D) return nullptr;
    return std::make_unique<map2d_tab_t>(form, page);
}

// ---- building ----

void map2d_tab_t::Init() {
    BuildControls();
    RegisterTexts();
    ButtonMap2DMappingSettings->hide();
    drag_ = false;
}

void map2d_tab_t::BuildControls() {
    QWidget* page = Page();
    auto* outer = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    BuildKindAndIdle(QStringLiteral("Map2D"), Form().Texts().area(text_area::Map2D));
    ComboBoxMap2DMixtEnrichmentCorrKind = kind_combo_;
    AbHSliderMap2DIdleInjTimeCorr = idle_slider_;
    top->addWidget(kind_group_);
    top->addWidget(idle_group_, 1);
    outer->addLayout(top);

    PaintBoxPlot2D = new TPaintBox(page);
    PaintBoxPlot2D->setObjectName("PaintBoxPlot2D");
    PaintBoxPlot2D->setMinimumHeight(120);
    outer->addWidget(PaintBoxPlot2D, 1);

    StringGridMap2D = new TStringGrid(page);
    StringGridMap2D->setObjectName("StringGridMap2D");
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
    StringGridMap2D->setFixedHeight(36);
    StringGridMap2D->setFixedWidth(map2d_entries * 45);
    outer->addWidget(StringGridMap2D);

    auto* loads = new QHBoxLayout;
    const char* load_names[] = {"LabelSmallLoad", "LabelMediumLoad", "LabelHeavyLoad",
                                "LabelMaxLoad"};
    const char* load_texts[] = {"Małe obciążenie", "Średnie obciążenie", "Duże obciążenie",
                                "Maksymalne obciążenie"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(load_texts[i]), page);
        l->setObjectName(load_names[i]);
        l->setFrameShape(QFrame::Panel);
        l->setAlignment(Qt::AlignCenter);
        loads->addWidget(l);
        load_labels_[std::size_t(i)] = l;
    }
    outer->addLayout(loads);

    PanelMap2DAfterMap = new QWidget(page);
    PanelMap2DAfterMap->setObjectName("PanelMap2DAfterMap");
    auto* after = new QHBoxLayout(PanelMap2DAfterMap);
    ButtonMap2DSmooth = button(PanelMap2DAfterMap, "ButtonMap2DSmooth", "Wygładź");
    ButtonSub5Map2D = button(PanelMap2DAfterMap, "ButtonSub5Map2D", "-5%");
    ButtonSub1Map2D = button(PanelMap2DAfterMap, "ButtonSub1Map2D", "-1%");
    ButtonAdd1Map2D = button(PanelMap2DAfterMap, "ButtonAdd1Map2D", "+1%");
    ButtonAdd5Map2D = button(PanelMap2DAfterMap, "ButtonAdd5Map2D", "+5%");
    ButtonCharPointEdit2D =
        button(PanelMap2DAfterMap, "ButtonCharPointEdit2D", "Edytuj punkty charakterystyki");
    for (QPushButton* b : {ButtonMap2DSmooth, ButtonSub5Map2D, ButtonSub1Map2D, ButtonAdd1Map2D,
                           ButtonAdd5Map2D, ButtonCharPointEdit2D})
        after->addWidget(b);
    outer->addWidget(PanelMap2DAfterMap);

    GroupBoxMap2DMapping = new QGroupBox(QStringLiteral("Mapowanie"), page);
    GroupBoxMap2DMapping->setObjectName("GroupBoxMap2DMapping");
    auto* mapping = new QHBoxLayout(GroupBoxMap2DMapping);
    ButtonMap2DDelPetr = button(GroupBoxMap2DMapping, "ButtonMap2DDelPetr", "Kasuj benzynę");
    ButtonMap2DDelGas = button(GroupBoxMap2DMapping, "ButtonMap2DDelGas", "Kasuj gaz");
    ButtonMap2DEnterCorrection =
        button(GroupBoxMap2DMapping, "ButtonMap2DEnterCorrection", "Wprowadź korektę");
    ButtonMap2DCorrectIdle = button(GroupBoxMap2DMapping, "ButtonMap2DCorrectIdle", "Popraw IDLE");
    ButtonMap2DMappingStart = button(GroupBoxMap2DMapping, "ButtonMap2DMappingStart", "START");
    ButtonMap2DMappingSettings = button(GroupBoxMap2DMapping, "ButtonMap2DMappingSettings", "X");
    for (QPushButton* b :
         {ButtonMap2DDelPetr, ButtonMap2DDelGas, ButtonMap2DEnterCorrection, ButtonMap2DCorrectIdle,
          ButtonMap2DMappingStart, ButtonMap2DMappingSettings})
        mapping->addWidget(b);
    outer->addWidget(GroupBoxMap2DMapping);

    StringGridMap2D->OnDrawCell = [this](TStringGrid*, int col, int row, const QRect& rect,
                                         TGridDrawState state) { DrawCell(col, row, rect, state); };
    StringGridMap2D->OnKeyPress = [this](TStringGrid*, QChar& key) {
        StringGridMap2DKeyPress(key);
    };
    QObject::connect(StringGridMap2D, &TStringGrid::MouseDown, page,
                     [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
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
    t.text(load_labels_[0], 10575_tid);
    t.text(load_labels_[1], 10576_tid);
    t.text(load_labels_[2], 10577_tid);
    t.text(load_labels_[3], 10578_tid);
    t.text(ButtonCharPointEdit2D, 10550_tid);
    t.text(ButtonMap2DDelPetr, 20106_tid);
    t.text(ButtonMap2DDelGas, 20107_tid);
    t.text(ButtonMap2DEnterCorrection, 20103_tid);
    t.text(ButtonMap2DCorrectIdle, 20114_tid);
    t.font_only(ButtonMap2DMappingStart);
}

// ---- module passes ----

void map2d_tab_t::Reset() {
    current_column_ = 1;
    Requests |= Map2DRequestValues;
    Refresh();
    obd_calc_.clear();
}

void map2d_tab_t::RefreshPass() {
    if (Changes & (ChangeReload | ChangeImageRead)) {
        Requests |= Map2DRequestValues | Map2DRequestAxis | Map2DRequestKindLayout;
        kind_ = kind_of_stored_code(mixt_enrichment_corr_kind());
        ComboBoxMap2DMixtEnrichmentCorrKind->setCurrentIndex(kind_);
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    if (Changes & ChangeObdReset) {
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
        GroupBoxMap2DMapping->setVisible(kind_ == corr_mapping);
        PanelMap2DAfterMap->setVisible(kind_ != corr_mapping);
        for (QPushButton* b : {ButtonSub5Map2D, ButtonSub1Map2D, ButtonAdd1Map2D, ButtonAdd5Map2D,
                               ButtonCharPointEdit2D})
            b->setVisible(kind_ != corr_obd_trims);
        PaintBoxPlot2D->setEnabled(kind_ == corr_map2d);
        StringGridMap2D->setEnabled(kind_ == corr_map2d);
        if (kind_ == corr_mapping) {
            ButtonMap2DMappingStartClick();
        } else {
            mapping_ = mapping_state::idle;
            Requests |= Map2DRequestMappingState;
        }
        if (kind_ == corr_obd_trims && obd_state() == ObdState::found) {
            obd_calc_.clear();
            for (int i = 1; i <= map2d_entries; ++i) obd_calc_.point(i).append(map2d_value(i));
        }
        PaintBoxPlot2D->update();
    }
    AbHSliderMap2DIdleInjTimeCorr->setValue(idle_inj_time_corr());
    if (Requests & (Map2DRequestValues | Map2DRequestAxis)) {
        Requests &= ~(Map2DRequestValues | Map2DRequestAxis);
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
        if (!running) ButtonMap2DEnterCorrection->setEnabled(false);
        if (mapping_ == mapping_state::idle) {
            mapping_data_.petrol_valid = mapping_data_.gas_valid = false;
            mapping_data_.proposal_ready = false;
            mapping_data_.petrol.clear();
            mapping_data_.gas.clear();
        }
        PaintBoxPlot2D->update();
    }
    if (Requests & Map2DRequestCorrectionReady) {
        Requests &= ~Map2DRequestCorrectionReady;
        ButtonMap2DEnterCorrection->setEnabled(mapping_data_.proposal_ready);
        PaintBoxPlot2D->update();
    }
}

void map2d_tab_t::UpdateLive() {
    ++ticks_;
    bool repaint = false;
    const std::uint32_t flags = Form().PanelsState.LiveFlags;
    if (flags & LiveDataRead) {
        const int c = inj_time_cell();
        if (c != current_column_) {
            current_column_ = std::clamp(c, 1, map2d_entries);
            StringGridMap2D->Invalidate();
            repaint = true;
        }
        if (mapping_ == mapping_state::running && (flags & LiveMappingSample)) {
            mapping_data_t& d = mapping_data_;
            (on_gas() ? d.gas : d.petrol).add_sample(mapping_pressure(1), injection_time(1, true));
            if (ticks_ % mapping_fit_ticks == 0) {
                d.petrol_valid = d.petrol.fit(d.petrol_coefficients);
                d.gas_valid = d.gas.fit(d.gas_coefficients);
                if (d.petrol_valid && d.gas_valid && ticks_ % mapping_proposal_ticks == 0) {
                    const map2d_plot_input_t in = PlotInput();
                    const bool was_ready = d.proposal_ready;
                    propose_map2d(d, in.axis, in.entries);
                    if (d.proposal_ready && !was_ready) {
                        Requests |= Map2DRequestCorrectionReady;
                        Refresh();
                    }
                }
            }
            repaint = true;
        }
    }
    if ((flags & LiveObdPolled) && kind_ == corr_obd_trims && obd_state() == ObdState::found &&
        on_gas()) {
        const ObdSupportedPids pids = obd_supported_pids();
        if (!obd_pid_acknowledged(pids.short_trim_pid) &&
            !obd_pid_acknowledged(pids.long_trim_pid)) {
            obd_single_data_t& point = obd_calc_.point(current_column_);
            point.add(obd_pid_value(pids.short_trim_pid), obd_pid_value(pids.long_trim_pid));
            set_obd_pid_acknowledged(pids.short_trim_pid, true);
            set_obd_pid_acknowledged(pids.long_trim_pid, true);
            ++obd_calc_.tick;
            repaint = true;
            const std::optional<int> v = point.value();
            if (v && *v != map2d_value(current_column_)) {
                const int stored = set_map2d_value(current_column_, *v);
                // The setter clamps to the correction limits: the estimate follows, or it would
                // keep growing past what the controller can hold.
                if (stored != *v) point.shift_to(stored);
                Requests |= Map2DRequestValues;
                Refresh();
                repaint = false;
            }
        }
    }
    if (repaint) PaintBoxPlot2D->update();
}

void map2d_tab_t::ClearMeasurements(measure_table_t& table, bool& fit_valid) {
    table.clear();
    fit_valid = false;
    mapping_data_.proposal_ready = false;
    Requests |= Map2DRequestCorrectionReady;
    Refresh();
}

void map2d_tab_t::ButtonMap2DDelPetrClick() {
    ClearMeasurements(mapping_data_.petrol, mapping_data_.petrol_valid);
}

void map2d_tab_t::ButtonMap2DDelGasClick() {
    ClearMeasurements(mapping_data_.gas, mapping_data_.gas_valid);
}

void map2d_tab_t::ButtonMap2DEnterCorrectionClick() {
    for (int i = 1; i <= map2d_entries; ++i)
        set_map2d_value(i, int(std::trunc(mapping_data_.proposals[std::size_t(i)])));
    ButtonMap2DDelGasClick();
    Requests |= Map2DRequestValues;
    Refresh();
}

// ---- the grid ----

void map2d_tab_t::DrawCell(int col, int row, const QRect& rect, unsigned state) {
    TCanvas& canvas = StringGridMap2D->Canvas();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Bold = true;
    canvas.Font.Color = col + 1 == current_column_ ? clLime : clWindowText;
    canvas.Brush.Color = map2d_colour(col + 1);
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.FillRect(rect);
    const QString text = StringGridMap2D->Cells(col, row);
    canvas.TextOut((rect.left() + rect.right() + 1 - canvas.TextWidth(text) + 3) / 2,
                   (rect.top() + rect.bottom() + 1 - canvas.TextHeight(text) + 3) / 2, text);
    canvas.Pen.Color = clSilver;
    canvas.Pen.Width = 3;
    canvas.MoveTo(rect.left() - 1, 1);
    canvas.LineTo(rect.right() + 1, 1);
    if (state & (gdSelected | gdFocused)) {
        const TGridRect sel = StringGridMap2D->Selection();
        const QRect first = StringGridMap2D->CellRect(sel.Left, sel.Top);
        const QRect last = StringGridMap2D->CellRect(sel.Right, sel.Bottom);
        const int w = 3;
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
    ApplyMap2DSelection(sel.Left, sel.Right, true, false, delta);
}

void map2d_tab_t::ButtonMap2DSmoothClick() {
    std::array<long double, map2d_entries> entries{};
    for (int i = 0; i < map2d_entries; ++i) entries[std::size_t(i)] = map2d_value(i + 1);
    const auto smoothed = smooth_map2d(entries);
    for (int i = 0; i < map2d_entries; ++i)
        set_map2d_value(i + 1, int(std::trunc(smoothed[std::size_t(i)])));
    if (kind_ == corr_obd_trims) obd_calc_.seed(smoothed);
    Requests |= Map2DRequestValues;
    Refresh();
}

void map2d_tab_t::ButtonCharPointEdit2DClick() {
    edit_axis_points(Form(), false);
}

// ---- automatic mapping ----

void map2d_tab_t::ButtonMap2DMappingStartClick() {
    if (!is_connected()) return;
    switch (mapping_) {
        case mapping_state::running:
            mapping_ = mapping_state::stopped;
            break;
        case mapping_state::stopped:
            mapping_ = mapping_state::running;
            break;
        case mapping_state::idle: {
            const caption_text_t& q = Form().LocalizedTexts.MappingStartQuestion;
            if (message_box(q.Text, q.Caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
                mapping_ = mapping_state::running;
            break;
        }
    }
    Requests |= Map2DRequestMappingState;
    Refresh();
}

void map2d_tab_t::ButtonMap2DMappingSettingsClick() {
    if (QDialog* d = Form().Dialog(dialog_id::ChangeMappingSettingsForm)) d->show();
}

// ---- the plot ----

map2d_plot_input_t map2d_tab_t::PlotInput() const {
    map2d_plot_input_t in;
    for (int i = 0; i < map2d_entries; ++i) in.entries[std::size_t(i)] = map2d_value(i + 1);
    for (int i = 0; i < 14; ++i) in.axis[std::size_t(i)] = inj_time_point(i);
    in.correction_min = map_correction_min();
    in.correction_max = map_correction_max();
    in.turbo = turbo();
    in.current_column = current_column_;
    in.mapping_shown = mapping_ != mapping_state::idle;
    in.mapping_running = mapping_ == mapping_state::running;
    in.on_gas = on_gas();
    in.obd_marks = kind_ == corr_obd_trims && obd_state() == ObdState::found;
    in.live_time = injection_time(1, true);
    in.live_pressure = mapping_pressure(1);
    place_map2d_plot(in, PaintBoxPlot2D->size());
    return in;
}

void map2d_tab_t::PaintBoxPlot2DPaint() {
    TCanvas& canvas = PaintBoxPlot2D->Canvas();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Bold = true;
    paint_map2d_plot(canvas, PaintBoxPlot2D->size(), PlotInput(), mapping_data_, map_plot_,
                     measure_plot_);
}

void map2d_tab_t::PaintBoxPlot2DMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    const map2d_plot_input_t in = PlotInput();
    if (!scale_map2d_plots(in, map_plot_, measure_plot_)) return;
    const auto click = map2d_click(in, map_plot_, x, y);
    if (!click) return;
    set_map2d_value(click->entry, click->value);
    Requests |= Map2DRequestValues;
    Refresh();
}
