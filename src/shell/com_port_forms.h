// The Port menu's two dialogs: the highest port the installer wants offered (the last item of
// the menu and the end of the autodetection's round), and the port autodetection, which tries
// one port after another on the main loop's ticks until a controller answers.
#pragma once

#include <optional>

#include "link/controller_link.h"
#include "platform/modal_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TMainForm;
class TNumEdit;

// How a port is named to the installer: "COM 3".
QString port_caption(int port);

class TChooseLastCOMForm : public TModalForm {
    Q_OBJECT
  public:
    static constexpr int MinPort = 8;
    static constexpr int MaxPort = 256;

    explicit TChooseLastCOMForm(TMainForm& form);

    QSlider* TrackBarPort;
    TNumEdit* NumEditMaxPort;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // The highest port, 8-256.
    int GetLastPort() const;
    // Sets the highest port (held within 8-256) and the menu item that connects to it.
    void SetLastPort(int port);
    // How many ports in a row may fail to open before the autodetection waits for the next tick.
    static constexpr int GetMaxFailures() { return 20; }

    void FormShow();
    void TrackBarPortChange();
    void NumEditMaxPortValueChange();
    void ButtonOKClick();
    void ButtonCancelClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The menu item: "COM<n>", checked while port n is the open port.
    void UpdateMenuItem();

    TMainForm& form_;
    int shown_position_ = MinPort;
};

class TAutodetectCOMForm : public TModalForm {
    Q_OBJECT
  public:
    explicit TAutodetectCOMForm(TMainForm& form);

    QLabel* LabelProbingPort;
    QLineEdit* EditProbingPort;
    QPushButton* ButtonCancel;

    void FormShow();
    // One pass, run by every timer tick while the dialog is shown: asks the port it opened
    // once who is there, or, with no port open, tries ports until one opens and asks it (a
    // controller that answers closes the dialog), or until too many in a row fail to open. A
    // port that stays silent is asked on three ticks, then let go.
    void AutodetectStep();
    void ButtonCancelClick();

    int ProbingPort() const { return port_number_; }
    int Failures() const { return failures_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    TMainForm& form_;
    int port_number_ = 0;
    int failures_ = 0;
    // The open port being asked who is there (none: no port open).
    std::optional<port_identification_t> asking_;
};
