/*
 * Runs the OBD protocol window's state machine. The constructor lays out one name label and one
 * spinner per protocol code, and FormShow starts a search when the program shows the window.
 * UpdateLive, polled by a timer, compares the channel's state with last_state_ and passes each
 * change to RefreshView. RefreshView serves the request bits in a fixed order (state change,
 * texts, protocol labels), so a bit set by an earlier stage is served in the same pass. While data
 * is read, first_data_progress feeds the patience counter, whose verdict either ends the run as
 * done or sends it back to the protocol choice as if the link were lost.
 */
#include "obd_windows/autodetect_obd_form.h"

#include <QFrame>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_pid_table.h"
#include "obd_windows/obd_value_panel.h"
#include "platform/ab_label.h"
#include "platform/font_height.h"
#include "platform/gauge.h"

namespace {

constexpr int autodetect_width = 319;
constexpr int autodetect_height = 369;
constexpr int name_top = 40;
constexpr int name_pitch = 22;
constexpr int information_cell = 19;

// The first OBD data the reading phase waits for, 20 % each; the freeze frames give the rest.
constexpr unsigned first_data_items[] = {obd_supported_pids_pid, obd_o2_sensors_pid,
                                         obd_trouble_codes_item, obd_vin_item};
// Four items at 20 each leave 20 for the freeze frames, whose percentage is divided by 5 below.
constexpr int percent_per_item = 20;

// An item counts as finished when its status is valid or it ended without a value. Example:
// supported PIDs and VIN valid, oxygen sensors without a value, trouble codes still waiting,
// freeze frames at 50 gives 20 * 3 + 50 / 5 = 70.
int first_data_progress() {
    int done = 0;
    for (unsigned item : first_data_items) {
        const std::uint8_t status = obd_pid_status(item);
        done += status == obd_pid_valid || status == obd_pid_no_value;
    }
    // Truncated toward zero, so "count not known yet" (-1) adds nothing.
    return percent_per_item * done + freeze_frames_progress() / 5;
}

}  // namespace

TAutodetectOBDForm::TAutodetectOBDForm(QWidget* parent) : TModalForm(parent) {
    setObjectName("AutodetectOBDForm");
    setWindowTitle("Autodetekcja OBD");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(autodetect_width, autodetect_height);

    LabelProtocole = new QLabel("Protokol", this);
    LabelProtocole->setObjectName("LabelProtocole");
    LabelProtocole->setGeometry(8, 8, 142, 26);
    LabelProtocole->setAlignment(Qt::AlignCenter);
    LabelProtocole->setFont(obd_arial(18, true));

    // One row per protocol code from 1, stacked name_pitch pixels apart from name_top; code p goes
    // to index p of both arrays, so index 0 stays null. Example: p = 3 sits at 40 + 2 * 22 = 84.
    for (unsigned p = 1; p <= obd_protocol_count; ++p) {
        const QString suffix = QString::fromLatin1(obd_protocol_info(p).caption).replace(' ', '_');
        // Object names take the caption with spaces and dashes turned into underscores.
        const QString key = QString(suffix).replace('-', '_');
        auto* name = new QLabel(QString::fromLatin1(obd_protocol_info(p).caption), this);
        name->setObjectName("LabelProtocole" + key);
        name->setGeometry(8, name_top + int(p - 1) * name_pitch, 118, 20);
        name->setFont(obd_arial(15, true));
        QPalette palette = name->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, Qt::darkGreen);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::darkGreen);
        name->setPalette(palette);
        // Dark green is set only for the active and inactive groups, so a name shows in it only
        // once RefreshView enables it as the current protocol.
        name->setEnabled(false);
        ProtocolLabels[p] = name;

        auto* spinner = new TAbLabel(this);
        spinner->setObjectName("LabelProgressProtocole" + key);
        spinner->setGeometry(128, name_top + int(p - 1) * name_pitch, 20, 20);
        spinner->setFont(obd_arial(15, true));
        // Four frames, which UpdateLive steps modulo 4.
        spinner->setDigitText("-;\\;-;/");
        spinner->setDigit(0);
        spinner->hide();
        ProgressLabels[p] = spinner;
    }

    PanelSplitter = new QFrame(this);
    PanelSplitter->setObjectName("PanelSplitter");
    PanelSplitter->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    PanelSplitter->setGeometry(154, 8, 4, 236);

    LabelReadData = new QLabel("Odczyt danych", this);
    LabelReadData->setObjectName("LabelReadData");
    LabelReadData->setGeometry(162, 8, 149, 26);
    LabelReadData->setAlignment(Qt::AlignCenter);
    LabelReadData->setFont(obd_arial(18, true));

    CGaugeReadData = new TCGauge(this);
    CGaugeReadData->setObjectName("CGaugeReadData");
    CGaugeReadData->setGeometry(170, name_top, 133, 22);
    CGaugeReadData->setForeColor(clBlue);

    GroupBoxInformation = new QGroupBox("Info", this);
    GroupBoxInformation->setObjectName("GroupBoxInformation");
    GroupBoxInformation->setGeometry(8, 246, 303, 74);
    LabelInformation =
        new QLabel(QString::fromUtf8("Wykrywam rodzaj protokolu OBD"), GroupBoxInformation);
    LabelInformation->setObjectName("LabelInformation");
    LabelInformation->setGeometry(6, 16, 291, 54);
    LabelInformation->setAlignment(Qt::AlignCenter);
    LabelInformation->setWordWrap(true);
    LabelInformation->setFont(obd_arial(information_cell, true));
    LabelInformation->setStyleSheet("color: red;");

    ButtonClose = new QPushButton(this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setGeometry(96, 326, 127, 35);
    ButtonClose->setDefault(true);
    // The dialog ends with mrOk only after the run has finished, done or failed; in any other
    // phase the button aborts.
    connect(ButtonClose, &QPushButton::clicked, this,
            [this] { EndModal(phase_ == done || phase_ == failed ? mrOk : mrAbort); });
}

void TAutodetectOBDForm::SetAutodetectState(int mode, int protocol) {
    // Any mode value but fixed_protocol falls back to autodetection, and the protocol is clamped
    // into 0 .. obd_protocol_count, 0 meaning none; for example -2 becomes 0.
    mode_ = mode == fixed_protocol ? fixed_protocol : autodetection;
    protocol_ = unsigned(std::clamp(protocol, 0, obd_protocol_count));
}

void TAutodetectOBDForm::showEvent(QShowEvent* event) {
    TModalForm::showEvent(event);
    // Only shows and hides made by the program, not those coming from the window system such as
    // minimising, start or abandon a search.
    if (!event->spontaneous()) FormShow();
}

void TAutodetectOBDForm::hideEvent(QHideEvent* event) {
    TModalForm::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

void TAutodetectOBDForm::FormShow() {
    // Protocols not offered are hidden; with OBD inactive the visibility from the last show is
    // left as it was.
    if (obd_active()) {
        for (unsigned p = 1; p <= obd_protocol_count; ++p)
            ProtocolLabels[p]->setVisible(obd_protocol_offered(p));
    }
    phase_ = searching;
    last_state_ = ObdState::searching;
    // All three requests rebuild the view from scratch: the searching text, the hidden data column
    // and the labels for whatever protocol_ holds.
    requests_ = RequestStateChanged | RequestTexts | RequestProtocolLabels;
    RefreshView();
}

void TAutodetectOBDForm::FormHide() {
    // Closed before the end: the search is abandoned and the interface left without protocol.
    if (obd_active() && (phase_ == searching || phase_ == reading_data)) {
        // A finished run is left alone: done keeps its link, and failed has already restarted
        // access in RefreshView.
        set_obd_active(false);
        set_obd_active(true);
    }
}

void TAutodetectOBDForm::ShowStateText(const QString& text) {
    LabelInformation->setText(text);
    // Long texts of some languages are drawn smaller rather than cut; the face stays the
    // language's, or Thai letters would come from whatever face the system falls back to.
    const QRect room = LabelInformation->contentsRect();
    // The starting size is the design cell height; the predicate accepts a font once the
    // word-wrapped text fits the label's contents rectangle in both height and width.
    const QFont design = font_with_cell_height(LabelInformation->font(), information_cell);
    set_widget_font_size(LabelInformation, shrink_font_until(design, [&](const QFont& font) {
                             const QRect need = text_bounds(font, room, Qt::TextWordWrap, text);
                             return need.height() <= room.height() && need.width() <= room.width();
                         }));
}

void TAutodetectOBDForm::RefreshView() {
    // Re-entry guard: a call made while a pass runs only raises busy_, and the outer loop then
    // runs one more pass for each such call, so the requests it added are served. Example: one
    // nested call makes busy_ 2; the loop decrements to 1 and repeats, then to 0 and stops.
    if (busy_++ != 0) return;
    do {
        if (requests_ & RequestStateChanged) {
            requests_ &= ~RequestStateChanged;
            switch (last_state_) {
                case ObdState::searching:
                case ObdState::lost:
                    break;
                case ObdState::no_link:
                    // With a fixed protocol, or once protocol_ has reached obd_iso_9141_2, no link
                    // ends the run as failed. Otherwise autodetection moves on to the protocol
                    // after the channel's current one, and fails when none is left. With OBD
                    // inactive, only the labels are refreshed.
                    if (mode_ == fixed_protocol || (obd_active() && protocol_ >= obd_iso_9141_2)) {
                        phase_ = failed;
                        requests_ |= RequestTexts;
                    } else if (obd_active()) {
                        const ObdProtocol next = next_obd_protocol(obd_protocol());
                        if (next == obd_no_protocol) {
                            phase_ = failed;
                            requests_ |= RequestTexts;
                        } else {
                            protocol_ = next;
                            set_obd_protocol(next);
                        }
                    }
                    requests_ |= RequestProtocolLabels;
                    // Reset to searching so that the channel's next state, even no_link again for
                    // the new protocol, reads as a change in UpdateLive.
                    last_state_ = ObdState::searching;
                    break;
                case ObdState::found:
                    // The text request below then restarts the patience counter and zeroes the
                    // gauge.
                    phase_ = reading_data;
                    requests_ |= RequestTexts;
                    break;
            }
        }
        if (requests_ & RequestTexts) {
            requests_ &= ~RequestTexts;
            switch (phase_) {
                case searching:
                    ShowStateText(TextSearching);
                    break;
                case reading_data:
                    // The data wait counts from the moment a link is found, each time one is found
                    // anew.
                    patience_.restart();
                    CGaugeReadData->setProgress(0);
                    ShowStateText(TextReadingData);
                    break;
                case done:
                    ShowStateText(TextDone);
                    break;
                case failed:
                    // A failed run restarts OBD access without a protocol and clears protocol_, so
                    // the label stage below marks no protocol and shows no spinner.
                    if (obd_active()) {
                        set_obd_active(false);
                        set_obd_active(true);
                        protocol_ = 0;
                    }
                    ShowStateText(TextFailed);
                    break;
            }
            // The data column (splitter, heading and gauge) shows only once a link has been found.
            const bool data_shown = phase_ == reading_data || phase_ == done;
            PanelSplitter->setVisible(data_shown);
            LabelReadData->setVisible(data_shown);
            CGaugeReadData->setVisible(data_shown);
            ButtonClose->setText(phase_ == done || phase_ == failed ? TextOk : TextAbort);
            // Texts and labels change together, so the label stage runs in this same pass.
            requests_ |= RequestProtocolLabels;
        }
        if (requests_ & RequestProtocolLabels) {
            requests_ &= ~RequestProtocolLabels;
            // Every row is reset first; then only the current protocol, if it lies in 1 ..
            // obd_protocol_count, is enabled, with its spinner visible while searching or reading.
            for (unsigned p = 1; p <= obd_protocol_count; ++p) {
                ProtocolLabels[p]->setEnabled(false);
                ProgressLabels[p]->hide();
                ProgressLabels[p]->setDigit(0);
            }
            // UpdateLive turns the spinner of current_; it stays 0 with OBD inactive or protocol_
            // out of range.
            current_ = 0;
            if (obd_active() && protocol_ >= 1 && protocol_ <= unsigned(obd_protocol_count)) {
                ProtocolLabels[protocol_]->setEnabled(true);
                ProgressLabels[protocol_]->setVisible(phase_ == searching ||
                                                      phase_ == reading_data);
                current_ = protocol_;
            }
        }
    } while (--busy_ != 0);
    requests_ = 0;
}

void TAutodetectOBDForm::UpdateLive() {
    if (!isVisible()) return;
    // Only a change of the channel's state goes to RefreshView; with OBD inactive the state is not
    // read at all.
    if (obd_active() && obd_state() != last_state_) {
        last_state_ = obd_state();
        requests_ |= RequestStateChanged;
        RefreshView();
    }
    if (current_ != 0) {
        TAbLabel* spinner = ProgressLabels[current_];
        // One frame per tick, also while the spinner is hidden after a done run.
        spinner->setDigit((spinner->Digit() + 1) % 4);
    }
    // The data wait runs only while the link is found and the data phase is on.
    if (last_state_ != ObdState::found || phase_ != reading_data) return;
    const obd_data_patience_t::verdict_t verdict = patience_.tick(first_data_progress());
    // The gauge is written only when its value changes.
    if (patience_.progress() != CGaugeReadData->Progress())
        CGaugeReadData->setProgress(patience_.progress());
    if (verdict == obd_data_patience_t::verdict_t::waiting) return;
    if (verdict == obd_data_patience_t::verdict_t::done) {
        phase_ = done;
    } else {
        // The protocol counts as not answering: autodetection goes on, a fixed protocol fails.
        last_state_ = ObdState::no_link;
        phase_ = searching;
        requests_ |= RequestStateChanged;
    }
    // Either way the texts are redone: done shows TextDone and the OK caption; after a switch to
    // the next protocol, the searching phase brings back TextSearching.
    requests_ |= RequestTexts;
    RefreshView();
}
