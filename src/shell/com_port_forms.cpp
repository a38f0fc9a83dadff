/*
 * Builds the two Port dialogs in code. The highest-port dialog keeps a slider and a numeric edit
 * in step and remembers the value at show time so Cancel can put it back. Only OK relabels the
 * main window's last-port menu item. The autodetection dialog resets its counters when shown and
 * is then driven from outside by AutodetectStep on each tick. Each step cycles port numbers from 1
 * to the highest port and holds one port_identification_t question across ticks until a controller
 * answers or the question is over. Hiding the dialog releases a port that is still being asked.
 */
#include "shell/com_port_forms.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>

#include "link/com_port.h"
#include "link/controller_link.h"
#include "platform/format_float.h"
#include "platform/num_edit.h"
#include "shell/main_form.h"

namespace {

// Buttons are not auto-default, so Enter goes only to the button marked default.
QPushButton* make_button(QWidget* parent, const char* name, const char* text, QRect at) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

QString port_caption(int port) {
    return format_float(QStringLiteral("COM #0"), port);
}

// ---- the highest port ----

TChooseLastCOMForm::TChooseLastCOMForm(TMainForm& form) : TModalForm(&form), form_(form) {
    setObjectName(QStringLiteral("ChooseLastCOMForm"));
    setWindowTitle(QStringLiteral("Ustaw ostatni port"));
    setFixedSize(292, 92);

    TrackBarPort = new QSlider(Qt::Horizontal, this);
    TrackBarPort->setObjectName(QStringLiteral("TrackBarPort"));
    TrackBarPort->setGeometry(8, 10, 200, 32);
    // The slider and the edit share the 8 to 256 range, so a value taken from one always fits the
    // other.
    TrackBarPort->setRange(MinPort, MaxPort);
    TrackBarPort->setPageStep(8);
    TrackBarPort->setTickInterval(16);
    TrackBarPort->setTickPosition(QSlider::TicksBelow);

    NumEditMaxPort = new TNumEdit(this);
    NumEditMaxPort->setObjectName(QStringLiteral("NumEditMaxPort"));
    NumEditMaxPort->setGeometry(216, 14, 66, 23);
    NumEditMaxPort->setValueMin(MinPort);
    NumEditMaxPort->setValueMax(MaxPort);
    NumEditMaxPort->setLimitMin(true);
    NumEditMaxPort->setLimitMax(true);
    NumEditMaxPort->setValueFormat(QStringLiteral("#0"));
    NumEditMaxPort->setValueAsInt(MinPort);
    TrackBarPort->setValue(MinPort);

    ButtonOK = make_button(this, "ButtonOK", "Wprowadź", QRect(34, 56, 100, 27));
    ButtonOK->setDefault(true);
    ButtonCancel = make_button(this, "ButtonCancel", "Anuluj", QRect(158, 56, 100, 27));
    set_cancel_button(ButtonCancel);

    // Each widget copies its value into the other. The echo stops because a QSlider emits
    // valueChanged only when its value actually changes.
    connect(TrackBarPort, &QSlider::valueChanged, this, &TChooseLastCOMForm::TrackBarPortChange);
    connect(NumEditMaxPort, &TNumEdit::OnValueChange, this,
            &TChooseLastCOMForm::NumEditMaxPortValueChange);
    connect(ButtonOK, &QPushButton::clicked, this, &TChooseLastCOMForm::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TChooseLastCOMForm::ButtonCancelClick);
}

int TChooseLastCOMForm::GetLastPort() const {
    // Held within the limits also while the installer is still typing.
    return std::clamp(NumEditMaxPort->ValueAsInt(), MinPort, MaxPort);
}

// The edit is clamped first and the slider follows it. For example, 3 becomes 8 in both widgets
// and in the menu item.
void TChooseLastCOMForm::SetLastPort(int port) {
    NumEditMaxPort->setValueAsInt(std::clamp(port, MinPort, MaxPort));
    TrackBarPort->setValue(NumEditMaxPort->ValueAsInt());
    UpdateMenuItem();
}

void TChooseLastCOMForm::UpdateMenuItem() {
    const int port = GetLastPort();
    form_.MenuCOMLast->setText(format_float(QStringLiteral("COM#0"), port));
    // The item is checked only while the open port is the highest port.
    form_.MenuCOMLast->setChecked(com_port().port_number() == port);
}

void TChooseLastCOMForm::showEvent(QShowEvent* event) {
    TModalForm::showEvent(event);
    FormShow();
}

void TChooseLastCOMForm::FormShow() {
    // The position at show time is what Cancel restores.
    shown_position_ = TrackBarPort->value();
}

void TChooseLastCOMForm::TrackBarPortChange() {
    NumEditMaxPort->setValueAsInt(TrackBarPort->value());
}

void TChooseLastCOMForm::NumEditMaxPortValueChange() {
    TrackBarPort->setValue(NumEditMaxPort->ValueAsInt());
}

void TChooseLastCOMForm::ButtonOKClick() {
    // The edit's exit handling runs first, so a value still being typed is taken before the menu
    // item is relabelled.
    NumEditMaxPort->OnExitEvent();
    UpdateMenuItem();
    EndModal(mrOk);
}

void TChooseLastCOMForm::ButtonCancelClick() {
    // Changes made while the dialog was open are rolled back. The menu item is left alone because
    // only OK changes it.
    NumEditMaxPort->setValueAsInt(shown_position_);
    TrackBarPort->setValue(NumEditMaxPort->ValueAsInt());
    EndModal(mrCancel);
}

// ---- port autodetection ----

TAutodetectCOMForm::TAutodetectCOMForm(TMainForm& form) : TModalForm(&form), form_(form) {
    setObjectName(QStringLiteral("AutodetectCOMForm"));
    setWindowTitle(QStringLiteral("Autodetekcja portu COM"));
    setFixedSize(262, 88);

    LabelProbingPort = new QLabel(QStringLiteral("Testuję port :"), this);
    LabelProbingPort->setObjectName(QStringLiteral("LabelProbingPort"));
    LabelProbingPort->setGeometry(8, 14, 116, 21);
    LabelProbingPort->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    EditProbingPort = new QLineEdit(this);
    EditProbingPort->setObjectName(QStringLiteral("EditProbingPort"));
    EditProbingPort->setGeometry(130, 13, 120, 23);
    EditProbingPort->setReadOnly(true);
    EditProbingPort->setFocusPolicy(Qt::NoFocus);

    ButtonCancel = make_button(this, "ButtonCancel", "Anuluj", QRect(81, 52, 100, 27));
    set_cancel_button(ButtonCancel);
    connect(ButtonCancel, &QPushButton::clicked, this, &TAutodetectCOMForm::ButtonCancelClick);
}

void TAutodetectCOMForm::showEvent(QShowEvent* event) {
    TModalForm::showEvent(event);
    FormShow();
}

void TAutodetectCOMForm::hideEvent(QHideEvent* event) {
    // A port opened for a question nobody answered yet is let go with the search.
    if (asking_ && !asking_->over()) release_port();
    asking_.reset();
    TModalForm::hideEvent(event);
}

void TAutodetectCOMForm::FormShow() {
    // Starting from 0 makes the first step try port 1. Closing any open port lets the search begin
    // with nothing held.
    port_number_ = 0;
    failures_ = 0;
    asking_.reset();
    EditProbingPort->setText(port_caption(0));
    com_port().close();
}

void TAutodetectCOMForm::AutodetectStep() {
    // Ticks keep arriving after the dialog closes, so a hidden dialog does nothing.
    if (!isVisible()) return;
    // Each tick asks one question at most, so that input waits one read at most, not three.
    if (!asking_) {
        bool opened = false;
        while (!opened) {
            // Numbers wrap: with a highest port of 8, port 1 follows port 8.
            if (++port_number_ > form_.GetLastPort()) port_number_ = 1;
            EditProbingPort->setText(port_caption(port_number_));
            EditProbingPort->repaint();
            opened = open_port(port_number_);
            if (opened) {
                failures_ = 0;
            } else if (++failures_ > TChooseLastCOMForm::GetMaxFailures()) {
                return;
            }
        }
        asking_.emplace();
    }
    asking_->ask();
    // A controller that answered is read in full and the dialog closes. The question is dropped
    // first, so hideEvent releases nothing.
    if (is_connected()) {
        asking_.reset();
        form_.ReadControllerParameters();
        ButtonCancelClick();
        return;
    }
    // A port that no known controller answered was let go: the next tick tries the next one.
    if (asking_->over()) asking_.reset();
}

void TAutodetectCOMForm::ButtonCancelClick() {
    EndModal(mrCancel);
}
