// The OBD protocol window: runs the choice of the car's OBD protocol, either one fixed protocol
// or autodetection (the protocols one after the other until the interface finds the car), and
// then waits for the first OBD data (supported PIDs, oxygen sensors, trouble codes, VIN, freeze
// frames) with a gauge. It ends "done" (the link stays up) or "failed" (OBD access restarted
// without a protocol). The main window's timer drives it through UpdateLive.
#pragma once

#include <QPushButton>
#include <QString>
#include <array>
#include <cstdint>

#include "diagnostics/obd_channel.h"
#include "obd_windows/obd_data_patience.h"
#include "platform/modal_form.h"

class QFrame;
class QGroupBox;
class QLabel;
class TAbLabel;
class TCGauge;

class TAutodetectOBDForm : public TModalForm {
    Q_OBJECT
  public:
    explicit TAutodetectOBDForm(QWidget* parent = nullptr);

    enum mode_t : std::uint8_t { autodetection = 0, fixed_protocol = 1 };
    enum phase_t : std::uint8_t { searching = 0, reading_data = 1, done = 2, failed = 3 };
    enum : std::uint8_t {
        RequestStateChanged = 0x01,
        RequestTexts = 0x02,
        RequestProtocolLabels = 0x04,
    };

    QLabel* LabelProtocole;
    // By protocol code 1-9 (index 0 unused): the name and its spinner.
    std::array<QLabel*, obd_protocol_count + 1> ProtocolLabels{};
    std::array<TAbLabel*, obd_protocol_count + 1> ProgressLabels{};
    QFrame* PanelSplitter;
    QLabel* LabelReadData;
    TCGauge* CGaugeReadData;
    QGroupBox* GroupBoxInformation;
    QLabel* LabelInformation;
    QPushButton* ButtonClose;

    // The six texts the language gives.
    QString TextSearching, TextReadingData, TextFailed, TextDone, TextOk, TextAbort;

    // Sets mode and protocol before the window is shown.
    Q_INVOKABLE void SetAutodetectState(int mode, int protocol);
    // Every tick, shown or not; acts only while shown.
    void UpdateLive();
    void RefreshView();

    mode_t Mode() const { return mode_; }
    phase_t Phase() const { return phase_; }
    unsigned Protocol() const { return protocol_; }
    int Progress() const { return patience_.progress(); }
    // The protocol whose spinner turns; 0 for none.
    unsigned CurrentEntry() const { return current_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void FormShow();
    void FormHide();
    void ShowStateText(const QString& text);

    mode_t mode_ = autodetection;
    phase_t phase_ = searching;
    unsigned protocol_ = 0;
    ObdState last_state_ = ObdState::searching;
    std::uint8_t requests_ = 0;
    std::uint8_t busy_ = 0;
    obd_data_patience_t patience_;
    unsigned current_ = 0;
};
