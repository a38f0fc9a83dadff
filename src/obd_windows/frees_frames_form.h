// The freeze-frame window: one stored OBD freeze frame of the car (the engine values recorded
// when a trouble code was set), chosen by its trouble code. The frames are read in the
// background after a trouble-code read; while that runs the window shows a wait panel with a
// gauge and a spinner, afterwards the values of the chosen frame, or that there is nothing to
// show.
//
// Opening it for a row of the trouble-code list (obd_windows.h):
//
//     if (!choose_freeze_frame(form, row)) { /* tell the user the code stored no frame */ }
//     show_freeze_frame_window(form);
//
// or by hand: ShowFreezeFrameFor(row), then form.ShowModalForm(window); without this header,
// through the window's registry entry:
//
//     QDialog* window = form.Dialog(dialog_id::FreesFramesForm);
//     bool has_frame = true;
//     QMetaObject::invokeMethod(window, "ShowFreezeFrameFor", Q_RETURN_ARG(bool, has_frame),
//                               Q_ARG(int, row));
//     form.ShowModalForm(window);
#pragma once

#include <QPushButton>
#include <cstdint>
#include <utility>
#include <vector>

#include "localization/text_id.h"
#include "platform/modal_form.h"

class QComboBox;
class QFrame;
class QLabel;
class TAbLabel;
class TCGauge;

class TFreesFramesForm : public TModalForm {
    Q_OBJECT
  public:
    explicit TFreesFramesForm(QWidget* parent = nullptr);

    QFrame* PanelWaitFor;
    QFrame* PanelNoReads;
    QFrame* PanelReads;
    QLabel* LabelPleaseWait;
    QLabel* LabelWhileRead;
    QLabel* LabelProgressString;
    TCGauge* CGaugeProgress;
    TAbLabel* LabelProgress;
    QLabel* LabelNoReads;
    QLabel* LabelDTC;
    QComboBox* ComboBoxDTC;
    QPushButton* ButtonPanelWaitForClose;
    QPushButton* ButtonPanelNoReadsClose;
    QPushButton* ButtonPanelReadsClose;

    // A value panel with the PID and field it shows, in the order they are filled.
    struct value_panel_t {
        QLabel* panel;
        unsigned pid;
        int field;
    };
    std::vector<value_panel_t> ValuePanels;
    // The panels of the status texts, which take the language's face.
    std::vector<QLabel*> TextPanels;
    // The captions of the data panel with their texts.
    std::vector<std::pair<QLabel*, TextId>> CaptionTexts;

    enum : std::uint8_t {
        RefillDtcList = 0x01,     // the next ShowFrame refills the code list
        ShowFramePending = 0x02,  // the next ShowFrame shows the frame of the list's entry
    };
    std::uint8_t Requests = 0;

    // Every tick, shown or not: follows the reading of the frames and switches the panels.
    void UpdateLive();
    void ShowFrame();
    // Chooses the frame of the trouble code at `index` of the trouble-code list; false when
    // that code stored no frame. True, choosing nothing, while the frames are not read or for -1.
    Q_INVOKABLE bool ShowFreezeFrameFor(int index);
    void ComboBoxDTCChange();
    // Sizes the status texts to their panels: after they change and after the face does.
    void FitTexts();
    void ButtonCloseClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void HideAllPanels();
    void BuildReadsPanel();
};
