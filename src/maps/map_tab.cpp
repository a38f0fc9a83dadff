/*
 * Shared base of the Map 2D and Map 3D tabs. It builds the kind list and idle slider that both
 * pages show, and keeps both tabs in step through Twin(), so a kind or idle change on one is
 * mirrored on the other. When the kind changes, values can be carried from the old source into the
 * new map after a yes/no question. The writes go through map_write_run_t, which drives the bottom
 * progress bar, stops when the link is lost and restores the parameter image when an item fails.
 */
#include "maps/map_tab.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_values.h"
#include "layout/window_layout.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/line_use.h"
#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "maps/map2d_edit.h"
#include "platform/ab_slider.h"
#include "platform/message_box.h"
#include "platform/modify_value_form.h"
#include "platform/num_edit.h"
#include "platform/string_grid.h"
#include "shell/main_form.h"
#include "shell/text_bindings.h"

namespace {

// Fuel-trim PIDs above this cannot be read by the controller's OBD polling.
constexpr int highest_trim_pid = 31;
// The 3D map is indexed column by engine-speed point and row by injection-time point, both counted
// from 1.
constexpr int map3d_columns = rpm_point_count;
constexpr int map3d_rows = inj_time_point_count;

}  // namespace

// Qt's parent takes ownership of the button; the object name is set separately from the visible
// text.
QPushButton* named_button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    return b;
}

// Names are built from page, so "Map3D" targets "GroupBoxMap3DIdleInjTimeCorr". The returned
// streams hold one font value (vertical 12), which FitSliderAndGrid reads as value(0).
const size_stream_pair_t* layout_idle_slider(layout_table_t& t, const std::string& page) {
    constexpr int idle_width = 273;
    constexpr int idle_height = 81;
    t.parent("GroupBox" + page + "IdleInjTimeCorr");
    t.row("AbHSlider" + page + "IdleInjTimeCorr")
        .h(idle_width, {8, 257, 0})
        .v(idle_height, {18, 56, 0});
    return t.named("AbHSlider" + page + "IdleInjTimeCorrFont", 1, true)
        .h(idle_width, {50})
        .v(idle_height, {12})
        .set_min(0)
        .streams();
}

// Returns 0 when the grid has no resizer entry; otherwise the truncated horizontal stream value at
// i, e.g. i = 3 is the column width, 64 in the Map 3D rows.
int map_tab_t::GridRowValue(const TStringGrid* grid, unsigned i) const {
    const simple_assoc_t* e = Form().PanelsState.Layout.Resizer.entry(grid);
    return e != nullptr ? layout_trunc(e->streams->horizontal().value(i)) : 0;
}

// Index 3 of the grid's streams is the column width horizontally and the row height vertically. A
// null slider_font leaves the scale font alone, and an unregistered grid keeps its sizes.
void map_tab_t::FitSliderAndGrid(const size_stream_pair_t* slider_font, TStringGrid* grid) {
    if (slider_font)
        idle_slider_->setScaleFontHeight(layout_trunc(slider_font->vertical().value(0)));
    if (const simple_assoc_t* e = Form().PanelsState.Layout.Resizer.entry(grid)) {
        grid->setDefaultColWidth(layout_trunc(e->streams->horizontal().value(3)));
        grid->setDefaultRowHeight(layout_trunc(e->streams->vertical().value(3)));
    }
}

// Null when the other module is not a map_tab_t; every caller here skips a null twin.
map_tab_t* map_tab_t::Twin() const {
    const module_id other = Id() == module_id::Map2D ? module_id::Map3D : module_id::Map2D;
    return dynamic_cast<map_tab_t*>(&Form().Module(other));
}

// The item order fixes the indexes that currentIndex(), kind_ and the corr_* constants compare,
// and the text bindings 0-4 follow the same order.
void map_tab_t::BuildKindAndIdle(const QString& page, text_bindings_t& texts, bool placed_by_rows) {
    kind_group_ = new QGroupBox(QStringLiteral("Rodzaj korekty"), Page());
    kind_group_->setObjectName("GroupBox" + page + "MixtEnrichmentCorrKind");
    kind_combo_ = new QComboBox(kind_group_);
    kind_combo_->setObjectName("ComboBox" + page + "MixtEnrichmentCorrKind");
    kind_combo_->addItems({QStringLiteral("Prosty"), QStringLiteral("Mapa 2D"),
                           QStringLiteral("Mapa 3D"), QStringLiteral("Od korekt OBD"),
                           QStringLiteral("Od ciśnienia w kolektorze")});

    idle_group_ = new QGroupBox(QStringLiteral("Korekta czasu wtrysku IDLE"), Page());
    idle_group_->setObjectName("GroupBox" + page + "IdleInjTimeCorr");
    idle_slider_ = new TAbHSlider(idle_group_);
    idle_slider_->setObjectName("AbHSlider" + page + "IdleInjTimeCorr");
    idle_slider_->setValueFrom(-1);
    idle_slider_->setValueTo(3);
    idle_slider_->setValueFormat(QStringLiteral("##0.0"));
    // Tenths, as the correction sliders of the Advanced tab: the scale's steps are 0.4 ms.
    idle_slider_->setScaleFormat(QStringLiteral("0.0"));
    // When the page's rows place the controls, no Qt layouts are added, so the two placements
    // never compete.
    if (!placed_by_rows) {
        // A page of Qt layouts: the groups lay out their own control.
        idle_slider_->setMinimumHeight(40);
        (new QVBoxLayout(kind_group_))->addWidget(kind_combo_);
        (new QVBoxLayout(idle_group_))->addWidget(idle_slider_);
    }

    // activated fires only on a user's choice, so the setCurrentIndex calls that mirror the kind
    // do not re-enter the handler.
    QObject::connect(kind_combo_, &QComboBox::activated, Page(),
                     [this](int) { ComboBoxMixtEnrichmentCorrKindChange(kind_combo_); });
    QObject::connect(idle_slider_, &TAbHSlider::ValueChanged, Page(),
                     [this](double) { AbHSliderIdleInjTimeCorrValueChanged(idle_slider_); });
    texts.text(kind_group_, 20108_tid);
    texts.items(kind_combo_,
                {{0, 20109_tid}, {1, 10891_tid}, {2, 10892_tid}, {3, 20110_tid}, {4, 20111_tid}},
                true);
    texts.text(idle_group_, 10352_tid);
}

// Returns nullopt when the dialog is missing or not confirmed. Otherwise it returns a signed
// integer kept within the map correction limits.
std::optional<int> map_tab_t::AskMapValue(const QString& caption, int initial) {
    auto* dialog = qobject_cast<TModifyValueForm*>(Form().Dialog(dialog_id::ModifyValueForm));
    if (!dialog) return std::nullopt;
    dialog->setWindowTitle(caption);
    TNumEdit* edit = dialog->NumEditValue;
    edit->setAllowSign(true);
    edit->setAllowDouble(false);
    edit->setValueFormat(QStringLiteral("#0"));
    edit->setValueMin(map_correction_min());
    edit->setValueMax(map_correction_max());
    edit->setValue(initial);
    if (Form().ShowModalForm(dialog) != mrOk) return std::nullopt;
    return edit->ValueAsInt();
}

// ---- the kind lists ----

bool map_tab_t::Ask(const QString& question) {
    // The second button, No, is the default, so pressing Enter keeps the map values.
    return message_box(question, Form().LocalizedTexts.CorrKindChangeCaption,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// s is the stored kind before the change; the code reads the single value at s 0, the 3D map at s
// 1 and the 2D map at s 2. Nothing is overwritten without a yes.
void map_tab_t::CarryIntoKind(int k) {
    const auto& q = Form().LocalizedTexts.CorrKindChangeQuestions;  // 20091, 20092, 20096
    map_tab_t* twin = Twin();
    const int s = mixt_enrichment_corr_kind();
    const int single = single_enrichment();
    // Restarts the progress bar at map2d_entries and stops at the first item that fails.
    auto copy_2d = [this](const std::function<int(int)>& value) {
        map_write_run_t run(Form(), true, map2d_entries);
        for (int i = 1; i <= map2d_entries; ++i)
            if (!run.item([&] { set_map2d_value(i, value(i)); })) break;
    };
    // The return leaves both loops, so a lost link ends the whole 3D copy.
    auto copy_3d = [this](const std::function<int(int, int)>& value) {
        map_write_run_t run(Form(), true, map3d_columns * map3d_rows);
        for (int j = 1; j <= map3d_columns; ++j)
            for (int i = 1; i <= map3d_rows; ++i)
                if (!run.item([&] { set_map3d_value(j, i, value(j, i)); })) return;
    };
    // Marks whichever of the two tabs shows map id for a value reload.
    auto request_values = [this, twin](module_id id) {
        map_tab_t* tab = Id() == id ? this : twin;
        if (tab) tab->Requests |= MapRequestValues;
    };
    // Going to the single kind takes the previous map's first cell as the single value.
    if (k == corr_single) {
        if ((s == 2 && map2d_value(1) != single) || (s == 1 && map3d_value(1, 1) != single)) {
            if (Ask(q[1])) set_single_enrichment(s == 1 ? map3d_value(1, 1) : map2d_value(1));
        }
    } else if (k == corr_map2d) {
        bool differs = false;
        for (int i = 1; i <= map2d_entries; ++i) differs |= map2d_value(i) != single;
        if (s == 0 && differs && Ask(q[2])) copy_2d([single](int) { return single; });
        differs = false;
        for (int i = 1; i <= map2d_entries; ++i) differs |= map2d_value(i) != map3d_value(1, i);
        // Into 2D from 3D, column 1 supplies entry i from row i.
        if (s == 1 && differs && Ask(q[0])) copy_2d([](int i) { return map3d_value(1, i); });
        request_values(module_id::Map2D);
    } else if (k == corr_map3d) {
        bool differs = false;
        for (int j = 1; j <= map3d_columns; ++j)
            for (int i = 1; i <= map3d_rows; ++i) differs |= map3d_value(j, i) != single;
        if (s == 0 && differs && Ask(q[2])) copy_3d([single](int, int) { return single; });
        differs = false;
        for (int j = 1; j <= map3d_columns; ++j)
            for (int i = 1; i <= map3d_rows; ++i) differs |= map3d_value(j, i) != map2d_value(i);
        // Into 3D from 2D, every column gets the 2D entry of its row, so all 7 columns come out
        // equal.
        if (s == 2 && differs && Ask(q[0])) copy_3d([](int, int i) { return map2d_value(i); });
        request_values(module_id::Map3D);
    }
}

void map_tab_t::ComboBoxMixtEnrichmentCorrKindChange(QComboBox* sender) {
    int k = sender->currentIndex();
    if (k == kind_) return;
    const LocalizedTexts_t& texts = Form().LocalizedTexts;
    // A refusal puts the combo back and sets k to the old kind; the steps below still run with it.
    auto refuse = [&](const caption_text_t* why) {
        if (why) message_box(why->Text, why->Caption, MB_ICONWARNING);
        sender->setCurrentIndex(kind_);
        k = kind_;
    };
    // Offline, the OBD and mapping kinds are refused without a message.
    if (!is_connected() && (k == corr_obd_trims || k == corr_mapping)) {
        refuse(nullptr);
    } else {
        if (k <= corr_map3d) CarryIntoKind(k);
        if (k == corr_mapping && !obd_interface_present()) refuse(&texts.InterfaceMissingRefusal);
        if (k == corr_obd_trims) {
            const ObdSupportedPids pids = obd_supported_pids();
            // The OBD kind also needs both trim PIDs at 31 or below, e.g. a long trim PID of 32 is
            // refused.
            if (obd_state() != ObdState::found)
                refuse(&texts.ObdCorrectionRefusal);
            else if (pids.short_trim_pid > highest_trim_pid ||
                     pids.long_trim_pid > highest_trim_pid)
                refuse(&texts.ObdTrimPidRefusal);
        }
    }
    map_tab_t* twin = Twin();
    for (map_tab_t* tab : {static_cast<map_tab_t*>(this), twin}) {
        if (!tab) continue;
        if (tab->kind_combo_) tab->kind_combo_->setCurrentIndex(k);
        tab->kind_ = k;
    }
    set_mixt_enrichment_corr_kind(stored_code_of_kind(k));
    // The single and 3D kinds show the Map 3D tab; every other kind shows Map 2D.
    Form().ShowTab(k == corr_single || k == corr_map3d ? QStringLiteral("TabMap3D")
                                                       : QStringLiteral("TabMap2D"));
    // The Map 2D tab lays out first: choosing the mapping kind starts its mapping there.
    map_tab_t* first = Id() == module_id::Map2D ? this : twin;
    map_tab_t* second = first == this ? twin : this;
    for (map_tab_t* tab : {first, second}) {
        if (!tab) continue;
        tab->Requests |= MapRequestKindLayout;
        tab->Refresh();
    }
}

// Both sliders are set from the value read back after the write, not from the sender.
void map_tab_t::AbHSliderIdleInjTimeCorrValueChanged(TAbHSlider* sender) {
    set_idle_inj_time_corr(sender->Value());
    for (map_tab_t* tab : {static_cast<map_tab_t*>(this), Twin()})
        if (tab && tab->idle_slider_) tab->idle_slider_->setValue(idle_inj_time_corr());
}

// ---- runs of writes ----

map_write_run_t::map_write_run_t(TMainForm& form, bool restart, int total) : form_(form) {
    QProgressBar* progress = form_.ProgressBarDownPanel;
    if (restart) {
        // At least 1, so an empty run still gives the bar a range.
        progress->setMaximum(std::max(total, 1));
        progress->setValue(0);
    }
}

// Offline there is no link to lose, so writes are never stopped then.
bool map_write_run_t::link_lost() {
    return is_connected() && controller_link_lost();
}

bool map_write_run_t::item(const std::function<void()>& write) {
    // A lost link is reported before the bar advances for this item.
    if (link_lost()) return false;
    QProgressBar* progress = form_.ProgressBarDownPanel;
    progress->setValue(std::min(progress->maximum(), progress->value() + 1));
    // Without a controller the writes go nowhere and the image alone takes the change.
    if (!is_connected()) {
        write();
        return true;
    }
    const ParameterImage before = parameter_image();
    if (!write_or_give_up(write)) {
        // A failed write rolls the image back to how it stood before this item.
        parameter_image() = before;
        return false;
    }
    // Each item takes tens of milliseconds on the line: the progress and the window must not
    // look frozen for the seconds a whole map takes.
    line_idle();
    return true;
}
