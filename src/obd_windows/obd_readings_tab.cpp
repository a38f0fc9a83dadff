/*
 * Builds the OBD readings page from two tables, the fixed readings and the captions, plus one
 * generated reading per oxygen-sensor PID, then binds the captions' texts and registers the page's
 * rows. RefreshPass acts on the Changes flags and clears each one only once it has acted. It
 * refits after a language change and leaves the tab after an OBD reset or first show if it is the
 * shown one. It loads the VIN and the boxes when the tab is shown with the car found, and hands
 * the selection to the background PIDs on a tab switch. UpdateLive mirrors the ticks into the
 * channel's selection and refreshes the value panels, while CheckBoxOBDReadClick caps the ticked
 * boxes at obd_max_ticked and will not untick the last one.
 */
#include "obd_windows/obd_readings_tab.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <algorithm>
#include <set>

#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "layout/window_layout.h"
#include "obd_windows/obd_value_panel.h"
#include "platform/colour.h"
#include "platform/font_height.h"
#include "shell/change_flags.h"
#include "shell/main_form.h"

namespace {

// One reading: its PID, its box and its value panels (field 1, then field 2).
struct reading_t {
    // Key of ObdReadingControls and of the channel's PID selection.
    unsigned pid;
    const char* box;
    // A reading given one name leaves the second pointer null, and BuildControls skips it, so such
    // a reading gets a single panel.
    const char* panels[2];
    // Matched by index to panels.
    TColor colours[2];
    // Wide panels hold texts: they join TextPanels, take the language's face and are fitted again
    // after every change of their text.
    bool wide;
};

// clang-format off
const reading_t readings[] = {
    {0x03, "CheckBoxOBDReadFuelSystemStatus",
     {"EditOBDReadFuelSystemStatus1", "EditOBDReadFuelSystemStatus2"}, {clTeal, clTeal}, true},
    {0x04, "CheckBoxOBDReadCalcLoadValue", {"EditOBDReadCalcLoadValue"}, {clBlue}, false},
    {0x05, "CheckBoxOBDReadCoolantTemp", {"EditOBDReadCoolantTemp"}, {clOlive}, false},
    {0x06, "CheckBoxOBDReadFuelTrimShortTermB1", {"EditOBDReadFuelTrimShortTermB1"}, {clBlue}, false},
    {0x07, "CheckBoxOBDReadFuelTrimLongTermB1", {"EditOBDReadFuelTrimLongTermB1"}, {clBlue}, false},
    {0x08, "CheckBoxOBDReadFuelTrimShortTermB2", {"EditOBDReadFuelTrimShortTermB2"}, {clBlue}, false},
    {0x09, "CheckBoxOBDReadFuelTrimLongTermB2", {"EditOBDReadFuelTrimLongTermB2"}, {clBlue}, false},
    {0x0A, "CheckBoxOBDReadFuelPressure", {"EditOBDReadFuelPressure"}, {clFuchsia}, false},
    {0x0B, "CheckBoxOBDReadIntakeManifoldPressure", {"EditOBDReadIntakeManifoldPressure"},
     {clFuchsia}, false},
    {0x0C, "CheckBoxOBDReadEngineRevolutions", {"EditOBDReadEngineRevolutions"}, {clRed}, false},
    {0x0D, "CheckBoxOBDReadVehicleSpeed", {"EditOBDReadVehicleSpeed"}, {clGray}, false},
    {0x0E, "CheckBoxOBDReadTimingAdvance", {"EditOBDReadTimingAdvance"}, {clRed}, false},
    {0x0F, "CheckBoxOBDReadIntakeAirTemp", {"EditOBDReadIntakeAirTemp"}, {clOlive}, false},
    {0x10, "CheckBoxOBDReadMAFAirFlowRate", {"EditOBDReadMAFAirFlowRate"}, {obd_orange}, false},
    {0x11, "CheckBoxOBDReadThrottlePosition", {"EditOBDReadThrottlePosition"}, {clBlue}, false},
    {0x12, "CheckBoxOBDReadCommSecAirStatus", {"EditOBDReadCommSecAirStatus"}, {clTeal}, true},
};
// clang-format on

// Captions with their texts; the block titles and bank captions are bold and navy.
struct caption_t {
    const char* name;
    TextId text;
    // Titles are drawn bold and navy and are left out of the shrinking in FitToLayout.
    bool title;
};
// Both banks' Volt captions share one text, and so do their Perc captions.
const caption_t captions[] = {
    {"LabelOBDReadVIN", 20177_tid, false},
    {"LabelOBDReadFuelSystemStatus1", 20148_tid, false},
    {"LabelOBDReadFuelSystemStatus2", 20149_tid, false},
    {"LabelOBDReadCalcLoadValue", 20150_tid, false},
    {"LabelOBDReadCoolantTemp", 20151_tid, false},
    {"LabelOBDReadFuelTrim", 20152_tid, true},
    {"LabelOBDReadFuelTrimBank1", 20153_tid, false},
    {"LabelOBDReadFuelTrimBank2", 20154_tid, false},
    {"LabelOBDReadFuelTrimShortTerm", 20155_tid, false},
    {"LabelOBDReadFuelTrimLongTerm", 20156_tid, false},
    {"LabelOBDReadFuelPressure", 20157_tid, false},
    {"LabelOBDReadIntakeManifoldPressure", 20158_tid, false},
    {"LabelOBDReadEngineRevolutions", 20159_tid, false},
    {"LabelOBDReadVehicleSpeed", 20160_tid, false},
    {"LabelOBDReadTimingAdvance", 20161_tid, false},
    {"LabelOBDReadIntakeAirTemp", 20162_tid, false},
    {"LabelOBDReadMAFAirFlowRate", 20163_tid, false},
    {"LabelOBDReadThrottlePosition", 20164_tid, false},
    {"LabelOBDReadCommSecAirStatus", 20165_tid, false},
    {"LabelOBDReadOxygenSensor", 20166_tid, true},
    {"LabelOBDReadOxygenSensor1", 20167_tid, false},
    {"LabelOBDReadOxygenSensor2", 20168_tid, false},
    {"LabelOBDReadOxygenSensor3", 20169_tid, false},
    {"LabelOBDReadOxygenSensor4", 20170_tid, false},
    {"LabelOBDReadOxygenSensorBank1", 20171_tid, true},
    {"LabelOBDReadOxygenSensorBank2", 20172_tid, true},
    {"LabelOBDReadOxygenSensorBank1Volt", 20173_tid, false},
    {"LabelOBDReadOxygenSensorBank2Volt", 20173_tid, false},
    {"LabelOBDReadOxygenSensorBank1Perc", 20174_tid, false},
    {"LabelOBDReadOxygenSensorBank2Perc", 20174_tid, false},
};

// "B1S1" for PID 0x14 ... "B2S4" for PID 0x1B.
QString sensor_suffix(unsigned pid) {
    // Only called with PIDs from obd_first_o2_pid on, so k never wraps; k = 5 gives 5 / 4 + 1 = 2
    // and 5 % 4 + 1 = 2, that is "B2S2".
    const unsigned k = pid - obd_first_o2_pid;
    return QString("B%1S%2").arg(k / 4 + 1).arg(k % 4 + 1);
}

}  // namespace

obd_readings_tab_t::obd_readings_tab_t(TMainForm& form, QWidget* page)
    : view_module_t(form, module_id::OBDReadings, page) {}

// Shown means the shell's current tab panel is this very page.
bool obd_readings_tab_t::TabShown() const {
    return Form().PanelsState.ShownTabPanel == Page();
}

// BuildControls must run first: RegisterTexts looks the captions up by object name, and the rows
// registered next name the same controls.
void obd_readings_tab_t::Init() {
    BuildControls();
    RegisterTexts();
    layout_table_t rows = Form().PanelsState.Layout.table(&Form());
    layout_obd_readings_tab(rows);
    AddResizeStep();
}

void obd_readings_tab_t::FitToLayout() {
    // Looked up on the first run only; QPointer turns a deleted control into null, which both
    // loops below skip.
    if (!fitted_gathered_) {
        for (const caption_t& c : captions)
            if (!c.title)
                if (QLabel* label = Page()->findChild<QLabel*>(QString::fromLatin1(c.name)))
                    fitted_captions_.emplace_back(label);
        for (QCheckBox* box : Page()->findChildren<QCheckBox*>()) caption_boxes_.emplace_back(box);
        fitted_gathered_ = true;
    }
    for (QLabel* label : fitted_captions_) {
        if (label == nullptr) continue;
        // The caption ends where the box it names begins.
        int room = label->contentsRect().width() - 2;
        for (const QCheckBox* box : caption_boxes_)
            if (box != nullptr && box->geometry().intersects(label->geometry()) &&
                box->x() > label->x())
                room = std::min(room, box->x() - label->x() - 2);
        // Before the layout's first pass the cell is 0 and the caption keeps its own font as the
        // base to shrink from.
        const int cell = LayoutCell(label);
        const QFont base = cell > 0 ? font_with_cell_height(label->font(), cell) : label->font();
        set_widget_font_size(label, shrink_font_to_width(base, label->text(), room));
    }
    for (QLabel* panel : TextPanels) FitText(panel);
}

// The control's cell is the third value of its horizontal stream in the resizer, truncated; a
// control with no entry gives 0.
int obd_readings_tab_t::LayoutCell(const QWidget* w) const {
    const simple_assoc_t* e = Form().PanelsState.Layout.Resizer.entry(w);
    return e != nullptr ? layout_trunc(e->streams->horizontal().value(2)) : 0;
}

// Without a cell from the layout, the panel's own font height is used.
void obd_readings_tab_t::FitText(QLabel* panel) {
    const int cell = LayoutCell(panel);
    fit_obd_text(panel, cell > 0 ? cell : font_cell_height(panel->font()));
}

void obd_readings_tab_t::BuildControls() {
    QWidget* page = Page();
    // The frames first, so the rows inside them lie on top.
    for (const char* name : {"FrameOBDReadFuelTrim", "FrameOBDReadOxygenSensor"}) {
        auto* frame = new QFrame(page);
        frame->setObjectName(name);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(2);
    }
    for (const caption_t& c : captions) {
        auto* label = new QLabel(page);
        label->setObjectName(c.name);
        // Every caption gets an Arial face, bold only for titles.
        QFont font("Arial");
        font.setBold(c.title);
        label->setFont(font);
        if (c.title) label->setStyleSheet("color: navy;");
    }
    // The VIN panel is wide and counts as a text panel.
    EditOBDReadVIN = make_obd_value_panel(page, "EditOBDReadVIN", clTeal, true);
    TextPanels.push_back(EditOBDReadVIN);

    auto add_reading = [&](unsigned pid, const QString& box_name,
                           std::vector<std::pair<QString, TColor>> panels, bool wide) {
        auto* box = new QCheckBox(page);
        box->setObjectName(box_name);
        std::vector<QLabel*> list;
        for (const auto& [name, colour] : panels) {
            list.push_back(make_obd_value_panel(page, name, colour, wide));
            if (wide) TextPanels.push_back(list.back());
        }
        // A PID added twice would keep only its later box and panels here.
        ObdReadingControls[pid] = {box, list};
        // A box's click handler also runs when the program changes its state.
        QObject::connect(box, &QCheckBox::toggled, page,
                         [this, box] { CheckBoxOBDReadClick(box); });
    };
    // Each table reading gets one box and one panel per non-null name, with the colour of the same
    // index.
    for (const reading_t& r : readings) {
        std::vector<std::pair<QString, TColor>> panels;
        for (int i = 0; i < 2; ++i)
            if (r.panels[i]) panels.emplace_back(r.panels[i], r.colours[i]);
        add_reading(r.pid, r.box, panels, r.wide);
    }
    // Each oxygen sensor gets a red Volt panel as field 1 and a blue Perc panel as field 2;
    // neither is wide, so neither is a text panel.
    for (unsigned pid = obd_first_o2_pid; pid <= obd_last_o2_pid; ++pid) {
        const QString s = sensor_suffix(pid);
        add_reading(pid, "CheckBoxOBDReadOxygenSensor" + s,
                    {{"EditOBDReadOxygenSensor" + s + "Volt", clRed},
                     {"EditOBDReadOxygenSensor" + s + "Perc", clBlue}},
                    false);
    }

    // The info label is centred, word-wrapped, bold and red; its text is bound in RegisterTexts.
    LabelOBDReadingsInfo = new QLabel(page);
    LabelOBDReadingsInfo->setObjectName("LabelOBDReadingsInfo");
    LabelOBDReadingsInfo->setAlignment(Qt::AlignCenter);
    LabelOBDReadingsInfo->setWordWrap(true);
    QFont info_font("Arial");
    info_font.setBold(true);
    LabelOBDReadingsInfo->setFont(info_font);
    LabelOBDReadingsInfo->setStyleSheet("color: red;");
}

void obd_readings_tab_t::RegisterTexts() {
    // The number panels are not bound, so a language change leaves their face alone.
    text_bindings_t& t = Form().Texts().area(text_area::OBDReadings);
    // The panels of texts (the VIN, the status texts) take the language's face; the numbers keep
    // theirs.
    for (QLabel* panel : TextPanels) t.font_only(panel);
    for (const caption_t& c : captions)
        t.text(Page()->findChild<QLabel*>(QString::fromLatin1(c.name)), c.text);
    t.text(LabelOBDReadingsInfo, 20247_tid);
}

void obd_readings_tab_t::Reset() {
    // A reset does no work of its own beyond a refresh.
    Refresh();
}

// A flag whose conditions do not hold yet stays set and is tried again on a later pass.
void obd_readings_tab_t::RefreshPass() {
    TMainForm& f = Form();
    // The new language's captions and face: fitted again to the rooms they have.
    if (Changes & ChangeLanguage) {
        FitToLayout();
        Changes &= ~ChangeLanguage;
    }
    // OBD restarted, or the window shown for the first time: nothing here is valid any more.
    if ((Changes & (ChangeFirstShow | ChangeObdReset)) &&
        f.GetShownTabName() == Page()->objectName()) {
        Changes &= ~(ChangeFirstShow | ChangeObdReset);
        f.ShowTab(f.TabParameters->objectName());
    }
    if ((Changes & ChangeTabShown) && TabShown() && obd_state() == ObdState::found) {
        Changes &= ~ChangeTabShown;
        // The VIN is asked for with "-" in place of a previous text and drawn one space in.
        EditOBDReadVIN->setText(" " + obd_pid_text("-", obd_vin_item, 0));
        FitText(EditOBDReadVIN);
        for (auto& [pid, entry] : ObdReadingControls) {
            // Each setChecked that changes a box runs CheckBoxOBDReadClick, so ObdCheckedOrder is
            // rebuilt from the channel's selection; boxes are visited in ascending PID order.
            entry.first->setChecked(obd_pid_selected(pid));
            entry.first->setEnabled(obd_pid_supported(pid));
        }
    }
    // The shell asks for a tab switch while this tab is still shown: the installer leaves it.
    if ((Changes & ChangeTab) && TabShown() && obd_state() == ObdState::found) {
        Changes &= ~ChangeTab;
        SelectBackgroundPids();
    }
}

// What the rest of the program reads while this tab is not shown.
void obd_readings_tab_t::SelectBackgroundPids() {
    // Trim and bank PIDs at or above obd_pid_count are left out; when none remain, the first plain
    // PID is read instead. The set drops duplicates.
    const ObdSupportedPids supported = obd_supported_pids();
    const ObdO2Sensors sensors = obd_o2_sensors();
    std::set<unsigned> background;
    for (unsigned pid : {unsigned(supported.short_trim_pid), unsigned(supported.long_trim_pid),
                         unsigned(sensors.bank1_pid), unsigned(sensors.bank2_pid)})
        if (pid < obd_pid_count) background.insert(pid);
    if (background.empty() && supported.first_plain_pid < obd_pid_count)
        background.insert(supported.first_plain_pid);
    // Each box takes the state select_obd_pid returns, and that setChecked goes through
    // CheckBoxOBDReadClick as well.
    for (auto& [pid, entry] : ObdReadingControls)
        entry.first->setChecked(select_obd_pid(pid, background.count(pid) != 0));
}

void obd_readings_tab_t::UpdateLive() {
    // Live work is done only on the shown tab, while OBD polling runs and the car is found.
    if (!TabShown() || !(Form().PanelsState.LiveFlags & LiveObdPolled) ||
        obd_state() != ObdState::found)
        return;
    for (auto& [pid, entry] : ObdReadingControls) {
        const bool ticked = entry.first->isChecked();
        // The channel is told only about ticks that differ from its selection.
        if (ticked != obd_pid_selected(pid)) select_obd_pid(pid, ticked);
        for (std::size_t j = 0; j < entry.second.size(); ++j) {
            QLabel* panel = entry.second[j];
            // Panel j shows field j + 1 of its PID, built from the panel's current text.
            const QString text = obd_pid_text(panel->text(), pid, int(j + 1));
            // An unchanged text is not set again, and so not fitted again.
            if (text == panel->text()) continue;
            panel->setText(text);
            if (std::find(TextPanels.begin(), TextPanels.end(), panel) != TextPanels.end())
                FitText(panel);
        }
    }
}

void obd_readings_tab_t::CheckBoxOBDReadClick(QCheckBox* sender) {
    auto& order = ObdCheckedOrder;
    if (sender->isChecked()) {
        if (std::find(order.begin(), order.end(), sender) != order.end()) return;
        order.push_front(sender);
        // Unchecking runs this handler for that box, which takes it off the list.
        while (int(order.size()) > obd_max_ticked) {
            QCheckBox* oldest = order.back();
            oldest->setChecked(false);
            // Pops the oldest box only if the nested handler left it at the back.
            if (!order.empty() && order.back() == oldest) order.pop_back();
        }
        return;
    }
    // With more than one box listed, the unticked box simply leaves the list.
    if (order.size() > 1) {
        order.erase(std::remove(order.begin(), order.end(), sender), order.end());
    } else {
        // The last ticked reading stays: something is always read.
        sender->setChecked(true);
    }
}
