// The car data dialog: the car and installation data the installer keeps in the controller
// (registration, make, model, installer, mount date, cylinders, engine capacity, nozzles). It
// mirrors the program's copy of the record at every reload, so the printout can read its
// controls even when it was never opened; it is shown to read the data or to change them.
#pragma once

#include <QDate>
#include <cstdint>
#include <functional>

#include "platform/modal_form.h"
#include "shell/view_module.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TCarDataForm : public TModalForm, public refreshable_t {
    Q_OBJECT
  public:
    enum : std::uint32_t {
        RequestLoad = 0x1,   // show the record in the controls
        RequestStore = 0x2,  // put the controls into the record and write it to the controller
        RequestClear = 0x4,  // empty the record (the program's copy only)
    };

    explicit TCarDataForm(QWidget* parent = nullptr);

    QLabel* LabelRegistractionCode;
    QLineEdit* EditRegistractionCode;
    QLabel* LabelCylinderArr;
    QComboBox* ComboBoxCylinderArr;
    QLabel* LabelCylinderCount;
    QComboBox* ComboBoxCylinderCount;
    QLabel* LabelComprCapacity;
    QComboBox* ComboBoxComprCapacity;
    QLabel* LabelNozzleDiam;
    QComboBox* ComboBoxNozzleDiam;
    QGroupBox* GroupBoxMountData;
    QLabel* LabelMountDate;
    QLabel* LabelYear;
    QComboBox* ComboBoxYear;
    QLabel* LabelMonth;
    QComboBox* ComboBoxMonth;
    QLabel* LabelDay;
    QComboBox* ComboBoxDay;
    QLabel* LabelBrand;
    QLineEdit* EditBrand;
    QLabel* LabelModel;
    QLineEdit* EditModel;
    QLabel* LabelWhoMount;
    QLineEdit* EditWhoMount;
    QPushButton* ButtonEnter;
    QPushButton* ButtonExit;
    QPushButton* ButtonCancel;

    // Loads, stores or clears as the request bits and the copied change flags say.
    void SyncWithCarData() { Refresh(); }
    // Shows the data: nothing can be changed, only the exit button is offered.
    void SetViewMode();
    // Offers the data for change; with `flag` the texts and the mount date too, the date lists
    // starting at today's date.
    void SetEditMode(bool flag);
    void ButtonEnterClick();
    void ButtonCancelClick();
    void ButtonExitClick();

    // Today's date (UTC); tests put their own in.
    std::function<QDate()> Today;

  protected:
    void RefreshPass() override;

  private:
    void ClearRecord();
    void LoadControls();
    void StoreControls();
};
