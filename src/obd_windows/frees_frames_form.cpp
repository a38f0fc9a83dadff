/*
 * Shows the freeze frames read from the car in one of three panels that fill the window: a wait
 * panel with gauge and spinner while the read runs, a panel for no frames, and a panel of value
 * fields. UpdateLive, polled each tick, picks the panel from the freeze-frame item's status and
 * switches panels only when the shown one must change. The value fields are built from the rows
 * and headings tables. ShowFrame fills them from the frame chosen in the trouble-code combo box,
 * driven by the RefillDtcList and ShowFramePending bits in Requests.
 */
#include "obd_windows/frees_frames_form.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "obd_windows/obd_value_panel.h"
#include "platform/ab_label.h"
#include "platform/font_height.h"
#include "platform/gauge.h"
#include "platform/rounded_shape.h"
#include "shell/page_controls.h"

namespace {

constexpr int frames_width = 590;
constexpr int frames_height = 553;
constexpr int value_left = 232;
constexpr int value_width = 81;
constexpr int status_width = 345;
constexpr int row_height = 21;
// The fuel systems' rows are higher, room for a long status text on two lines; the trouble
// code's row moves up to make it.
constexpr int fuel_system_row_height = 26;
// The trouble-code row spans 2 to 25 (combo box 23 high); the first fuel-system row starts at 26,
// and the second at 26 + 26 + 1 = 53.
constexpr int dtc_top = 2;
constexpr int value_cell = 17;
// Left edges of the four oxygen-sensor columns, 88 apart: the value width 81 plus a 7 pixel gap.
constexpr int sensor_columns[4] = {232, 320, 408, 496};
constexpr TColor window_ground{14999516};
// The spinner's place beside the gauge, and in the gauge's place while no percentage is known.
const QRect spinner_beside_gauge(424, 248, 41, 25);
// The gauge's own left edge. Beside the gauge, x 424 is the gauge's last column, 232 + 193 - 1.
const QRect spinner_alone(232, 248, 41, 25);

// The rows of single values: panel, PID, field, row label (null: shares an earlier row's),
// its text, top, height, left, font colour, status text (wide).
struct row_t {
    const char* panel;
    unsigned pid;
    // 0 in the single-value rows; the two fuel systems of PID 0x03 use fields 1 and 2, as the
    // oxygen sensors do for voltage and trim.
    int field;
    const char* label;
    TextId text;
    int top;
    int height;
    int left;
    TColor colour;
    // A wide row gets status_width instead of value_width and is refitted by FitTexts.
    bool wide;
};
// clang-format off
const row_t rows[] = {
    {"EditFuelSystemStatus1", 0x03, 1, "LabelFuelSystemStatus1", 20148_tid, 26, fuel_system_row_height, value_left, clTeal, true},
    {"EditFuelSystemStatus2", 0x03, 2, "LabelFuelSystemStatus2", 20149_tid, 53, fuel_system_row_height, value_left, clTeal, true},
    {"EditCalcLoadValue", 0x04, 0, "LabelCalcLoadValue", 20150_tid, 80, row_height, value_left, clBlue, false},
    {"EditCoolantTemp", 0x05, 0, "LabelCoolantTemp", 20151_tid, 104, row_height, value_left, clOlive, false},
    {"EditFuelTrimShortTermB1", 0x06, 0, "LabelFuelTrimShortTerm", 20155_tid, 154, row_height, 232, clBlue, false},
    {"EditFuelTrimShortTermB2", 0x08, 0, nullptr, 20155_tid, 154, row_height, 320, clBlue, false},
    {"EditFuelTrimLongTermB1", 0x07, 0, "LabelFuelTrimLongTerm", 20156_tid, 178, row_height, 232, clBlue, false},
    {"EditFuelTrimLongTermB2", 0x09, 0, nullptr, 20156_tid, 178, row_height, 320, clBlue, false},
    {"EditFuelPressure", 0x0A, 0, "LabelFuelPressure", 20157_tid, 208, row_height, value_left, clFuchsia, false},
    {"EditIntakeManifoldPressure", 0x0B, 0, "LabelIntakeManifoldPressure", 20158_tid, 232, row_height, value_left, clFuchsia, false},
    {"EditEngineRevolutions", 0x0C, 0, "LabelEngineRevolutions", 20159_tid, 256, row_height, value_left, clRed, false},
    {"EditVehicleSpeed", 0x0D, 0, "LabelVehicleSpeed", 20160_tid, 280, row_height, value_left, clGray, false},
    {"EditTimingAdvance", 0x0E, 0, "LabelTimingAdvance", 20161_tid, 304, row_height, value_left, clRed, false},
    {"EditIntakeAirTemp", 0x0F, 0, "LabelIntakeAirTemp", 20162_tid, 328, row_height, value_left, clOlive, false},
    {"EditMAFAirFlowRate", 0x10, 0, "LabelMAFAirFlowRate", 20163_tid, 352, row_height, value_left, obd_orange, false},
    {"EditThrottlePosition", 0x11, 0, "LabelThrottlePosition", 20164_tid, 376, row_height, value_left, clBlue, false},
    {"EditCommSecAirStatus", 0x12, 0, "LabelCommSecAirStatus", 20165_tid, 400, row_height, value_left, clTeal, true},
};
// clang-format on

// Captions without a value of their own: headings, columns, banks.
struct heading_t {
    const char* name;
    TextId text;
    QRect bounds;
    bool navy;
};
const heading_t headings[] = {
    {"LabelDTC", 20147_tid, {8, dtc_top, 217, 23}, false},
    {"LabelFuelTrim", 20152_tid, {8, 132, 217, 19}, true},
    {"LabelFuelTrimBank1", 20153_tid, {232, 132, 81, 19}, false},
    {"LabelFuelTrimBank2", 20154_tid, {320, 132, 81, 19}, false},
    {"LabelOxygenSensor", 20166_tid, {8, 428, 217, 19}, true},
    {"LabelOxygenSensor1", 20167_tid, {232, 428, 81, 19}, false},
    {"LabelOxygenSensor2", 20168_tid, {320, 428, 81, 19}, false},
    {"LabelOxygenSensor3", 20169_tid, {408, 428, 81, 19}, false},
    {"LabelOxygenSensor4", 20170_tid, {496, 428, 81, 19}, false},
    {"LabelOxygenSensorBank1", 20171_tid, {8, 462, 56, 21}, false},
    {"LabelOxygenSensorBank1Volt", 20173_tid, {64, 452, 161, 21}, false},
    {"LabelOxygenSensorBank1Perc", 20174_tid, {64, 476, 161, 21}, false},
    {"LabelOxygenSensorBank2", 20172_tid, {8, 510, 56, 21}, false},
    {"LabelOxygenSensorBank2Volt", 20173_tid, {64, 500, 161, 21}, false},
    {"LabelOxygenSensorBank2Perc", 20174_tid, {64, 524, 161, 21}, false},
};

// Creates the label through make_label, then sets its bounds and its alignment, left and
// vertically centred unless given.
QLabel* place_label(QWidget* parent, const char* name, const QRect& bounds, const QString& text,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    QLabel* label = make_label(parent, name, text);
    label->setGeometry(bounds);
    label->setAlignment(align);
    return label;
}

QFrame* make_panel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // All three panels cover the window, one pixel narrower, and start hidden; UpdateLive shows
    // one at a time.
    panel->setGeometry(0, 0, frames_width - 1, frames_height);
    panel->hide();
    return panel;
}

}  // namespace

TFreesFramesForm::TFreesFramesForm(QWidget* parent) : TModalForm(parent) {
    setObjectName("FreesFramesForm");
    setWindowTitle("Frees frames");
    setFixedSize(frames_width, frames_height);
    setFont(obd_arial(15, false));
    // With auto-fill on, the palette's window colour set below paints the background.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, to_qcolor(window_ground));
    setPalette(palette);

    // Each panel gets its own close button at the same place, and every one ends the dialog
    // through ButtonCloseClick.
    auto close_button = [this](QWidget* panel, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8("Zamknij"), panel);
        b->setObjectName(name);
        b->setGeometry(400, 320, 177, 41);
        b->setFont(obd_arial(19, true));
        connect(b, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
        return b;
    };

    PanelWaitFor = make_panel(this, "PanelWaitFor");
    LabelPleaseWait =
        place_label(PanelWaitFor, "LabelPleaseWait", {104, 216, 129, 25},
                    QString::fromUtf8("Proszę czekac...  "), Qt::AlignRight | Qt::AlignVCenter);
    LabelWhileRead = place_label(PanelWaitFor, "LabelWhileRead", {232, 216, 257, 25},
                                 QString::fromUtf8("Odczyt zamrożonych ramek w toku"));
    LabelProgressString =
        place_label(PanelWaitFor, "LabelProgressString", {128, 248, 105, 25},
                    QString::fromUtf8("Postęp : "), Qt::AlignRight | Qt::AlignVCenter);
    CGaugeProgress = new TCGauge(PanelWaitFor);
    CGaugeProgress->setObjectName("CGaugeProgress");
    CGaugeProgress->setGeometry(232, 248, 193, 25);
    CGaugeProgress->setMinValue(0);
    CGaugeProgress->setMaxValue(100);
    CGaugeProgress->setForeColor(clLime);
    LabelProgress = new TAbLabel(PanelWaitFor);
    LabelProgress->setObjectName("LabelProgress");
    LabelProgress->setGeometry(spinner_beside_gauge);
    QFont spinner_font("Lucida Console");
    spinner_font.setStyleHint(QFont::Monospace);
    spinner_font.setBold(true);
    // A monospace face at a 17 pixel cell gives the spinner's frames equal widths.
    LabelProgress->setFont(font_with_cell_height(spinner_font, 17));
    // Four frames, which UpdateLive steps modulo 4.
    LabelProgress->setDigitText("/;-;\\;-");
    LabelProgress->setDigit(0);
    ButtonPanelWaitForClose = close_button(PanelWaitFor, "ButtonPanelWaitForClose");

    PanelNoReads = make_panel(this, "PanelNoReads");
    LabelNoReads = place_label(PanelNoReads, "LabelNoReads", {120, 240, 369, 33},
                               QString::fromUtf8("Błąd odczytu lub brak zamrożonych ramek"));
    LabelNoReads->setFont(obd_arial(17, true));
    ButtonPanelNoReadsClose = close_button(PanelNoReads, "ButtonPanelNoReadsClose");

    PanelReads = make_panel(this, "PanelReads");
    // Needs PanelReads to exist; the close button is added after the value fields.
    BuildReadsPanel();
    ButtonPanelReadsClose = close_button(PanelReads, "ButtonPanelReadsClose");
}

void TFreesFramesForm::BuildReadsPanel() {
    for (auto [name, bounds] : {std::pair{"FrameFuelTrim", QRect(4, 128, 405, 77)},
                                std::pair{"FrameOxygenSensor", QRect(4, 426, 581, 125)}}) {
        // The rounded frames around the fuel-trim and oxygen-sensor blocks.
        auto* frame = new rounded_shape_t(PanelReads, QPen(Qt::black, 2), Qt::NoBrush,
                                          [](QSize) { return 8.0; });
        frame->setObjectName(name);
        frame->setGeometry(bounds);
    }
    for (const heading_t& h : headings) {
        // Heading labels start empty; each is stored in CaptionTexts with its text id.
        QLabel* label = place_label(PanelReads, h.name, h.bounds, {});
        CaptionTexts.emplace_back(label, h.text);
        if (h.navy) {
            label->setFont(obd_arial(15, true));
            label->setStyleSheet("color: navy;");
        }
    }
    // The heading loop keeps no pointers, so the trouble-code caption is found again by its object
    // name.
    LabelDTC = PanelReads->findChild<QLabel*>("LabelDTC");
    ComboBoxDTC = new QComboBox(PanelReads);
    ComboBoxDTC->setObjectName("ComboBoxDTC");
    ComboBoxDTC->setGeometry(value_left, dtc_top, 81, 23);
    // QComboBox emits activated only for a choice made by the user, so the setCurrentIndex in
    // ShowFrame does not call back into it.
    connect(ComboBoxDTC, &QComboBox::activated, this, [this] { ComboBoxDTCChange(); });

    const QFont value_font = obd_arial(value_cell, true);
    for (const row_t& r : rows) {
        // A row with a null label shares the caption of an earlier row at the same top, as bank 2
        // of the fuel trims does beside bank 1.
        if (r.label)
            CaptionTexts.emplace_back(
                place_label(PanelReads, r.label, {8, r.top, 217, r.height}, {}), r.text);
        QLabel* panel = make_obd_value_panel(PanelReads, r.panel, r.colour, r.wide);
        panel->setGeometry(r.left, r.top, r.wide ? status_width : value_width, r.height);
        panel->setFont(value_font);
        // ShowFrame fills each entry from its pid and field.
        ValuePanels.push_back({panel, r.pid, r.field});
        if (r.wide) TextPanels.push_back(panel);
    }
    // Sensor n of bank 1 is PID 0x13 + n, of bank 2 PID 0x17 + n; voltage above trim.
    for (unsigned pid = obd_first_o2_pid; pid <= obd_last_o2_pid; ++pid) {
        const unsigned k = pid - obd_first_o2_pid;
        const int top = k < 4 ? 452 : 500;
        // Example: k = 5 gives bank 2, sensor 2, named EditOxygenSensorB2S2, in column
        // sensor_columns[1] = 320, with voltage at top 500 and trim at 524.
        const QString sensor = QString("EditOxygenSensorB%1S%2").arg(k / 4 + 1).arg(k % 4 + 1);
        for (int field : {1, 2}) {
            QLabel* panel =
                make_obd_value_panel(PanelReads, sensor + (field == 1 ? "Volt" : "Perc"),
                                     field == 1 ? clRed : clBlue, false);
            panel->setGeometry(sensor_columns[k % 4], top + (field - 1) * 24, value_width,
                               row_height);
            panel->setFont(value_font);
            ValuePanels.push_back({panel, pid, field});
        }
    }
}

void TFreesFramesForm::HideAllPanels() {
    PanelWaitFor->hide();
    PanelNoReads->hide();
    PanelReads->hide();
}

void TFreesFramesForm::showEvent(QShowEvent* event) {
    // Showing starts with no panel visible, so the first UpdateLive shows the right one and, for
    // the value panel, refills the trouble-code list.
    HideAllPanels();
    TModalForm::showEvent(event);
}

void TFreesFramesForm::hideEvent(QHideEvent* event) {
    HideAllPanels();
    TModalForm::hideEvent(event);
}

void TFreesFramesForm::UpdateLive() {
    if (!isVisible()) return;
    const std::uint8_t status = obd_pid_status(obd_freeze_frames_item);
    // While the read runs, an unknown (negative) percentage hides the gauge and moves the spinner
    // into its place; a known one brings the gauge back with the spinner beside it. The spinner
    // turns each tick either way.
    if (status == obd_pid_waiting) {
        if (!PanelWaitFor->isVisible()) {
            PanelNoReads->hide();
            PanelReads->hide();
            PanelWaitFor->show();
        }
        const int progress = freeze_frames_progress();
        if (progress < 0) {
            if (CGaugeProgress->isVisible()) {
                CGaugeProgress->hide();
                LabelProgress->setGeometry(spinner_alone);
            }
        } else {
            if (!CGaugeProgress->isVisible()) {
                CGaugeProgress->show();
                LabelProgress->setGeometry(spinner_beside_gauge);
            }
            CGaugeProgress->setProgress(progress);
        }
        LabelProgress->setDigit((LabelProgress->Digit() + 1) % 4);
    } else if (status == obd_pid_valid && freeze_frame_count() != 0) {
        // Once the value panel shows, ticks do nothing more; a new frame comes through the combo
        // box or ShowFreezeFrameFor.
        if (PanelReads->isVisible()) return;
        Requests |= RefillDtcList;
        ShowFrame();
        PanelNoReads->hide();
        PanelWaitFor->hide();
        PanelReads->show();
    } else {
        // Any other status, or a valid read with no frames, shows the no-frames panel.
        if (PanelNoReads->isVisible()) return;
        PanelReads->hide();
        PanelWaitFor->hide();
        PanelNoReads->show();
    }
}

void TFreesFramesForm::ShowFrame() {
    if (Requests & RefillDtcList) {
        // The list is rebuilt from the frame store, and the chosen index is clamped to it: a
        // chosen frame 5 with 3 entries becomes entry 2.
        ComboBoxDTC->clear();
        for (int i = 0; i < freeze_frame_count(); ++i)
            ComboBoxDTC->addItem(freeze_frame_dtc_text(i));
        // The frame chosen before the list was filled (from the trouble-code list) stays chosen.
        if (ComboBoxDTC->count() != 0) {
            ComboBoxDTC->setCurrentIndex(
                std::clamp(selected_freeze_frame(), 0, ComboBoxDTC->count() - 1));
            Requests |= ShowFramePending;
        }
        Requests &= ~RefillDtcList;
    }
    // Without a pending request, as after a refill that gave an empty list, the value fields keep
    // their texts.
    if (!(Requests & ShowFramePending)) return;
    // An empty list has no entry: the frame store's first frame (or none) is shown.
    select_freeze_frame(std::max(ComboBoxDTC->currentIndex(), 0));
    for (const value_panel_t& v : ValuePanels)
        v.panel->setText(freeze_frame_value_text(v.pid, v.field));
    FitTexts();
    Requests &= ~ShowFramePending;
}

void TFreesFramesForm::FitTexts() {
    // Only the wide status panels are refitted, with value_cell as the design cell height, since
    // their texts can run long.
    for (QLabel* panel : TextPanels) fit_obd_text(panel, value_cell);
}

bool TFreesFramesForm::ShowFreezeFrameFor(int index) {
    // Returns true when there is nothing to show (no valid read, or a negative index) and after
    // showing the frame; returns false only when no frame matches the trouble code at that index.
    if (obd_pid_status(obd_freeze_frames_item) != obd_pid_valid || index < 0) return true;
    if (!select_freeze_frame_for_dtc(obd_dtc(index))) return false;
    // The list may still hold an earlier read's codes: refill it before choosing the entry.
    Requests |= RefillDtcList | ShowFramePending;
    ShowFrame();
    return true;
}

void TFreesFramesForm::ComboBoxDTCChange() {
    // A choice from the list only needs the frame shown; the list itself stays.
    Requests |= ShowFramePending;
    ShowFrame();
}

void TFreesFramesForm::ButtonCloseClick() {
    // All three close buttons end the dialog with mrAbort.
    EndModal(mrAbort);
}
