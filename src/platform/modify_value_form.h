#pragma once

#include "platform/modal_form.h"

class QLabel;
class QPushButton;
class TNumEdit;

// The dialog that asks for one whole number. The caller sets the caption and NumEditValue's
// sign, format and limits, writes the start value, shows it with ShowModal and on mrOk reads
// NumEditValue->ValueAsInt(). The start value is selected when the dialog shows, so typing
// replaces it; confirming first holds the typed number inside the limits.
class TModifyValueForm : public TModalForm {
    Q_OBJECT
  public:
    explicit TModifyValueForm(QWidget* parent = nullptr);

    QLabel* LabelValue;
    TNumEdit* NumEditValue;
    QPushButton* ButtonSave;
    QPushButton* ButtonCancel;

    void ButtonSaveClick();

  protected:
    void showEvent(QShowEvent* event) override;
};
