// The dialog in which the installer edits the breakpoints of the correction maps' axes: six
// engine-speed points and eleven injection-time points, with four sets for typical engines.
// Nothing is written before Save; Save writes all points in order, Cancel loads them again.
#pragma once

#include <QAbstractButton>
#include <array>
#include <cstdint>

#include "maps/axis_points.h"
#include "platform/modal_form.h"
#include "shell/view_module.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TNumEdit;

class TCharPointEditForm : public TModalForm, public refreshable_t {
    Q_OBJECT
  public:
    enum : std::uint32_t {
        RequestLoad = 0x01,
        RequestStore = 0x02,
        RequestShowSlot = 0x04,
    };

    explicit TCharPointEditForm(QWidget* parent = nullptr);

    std::array<TNumEdit*, rpm_points> NumEditRPM{};  // NumEditRPM1 ... NumEditRPM6
    std::array<TNumEdit*, time_points> NumEditT{};   // NumEditT1 ... NumEditT11
    QLabel* NumEdit0;
    QLabel* NumEditRPM7;
    QLabel* NumEditT12;
    QLabel* LabelRPM;
    QLabel* LabelTime;
    QGroupBox* GroupBoxPredefinedSettings;
    QPushButton* ButtonStd;
    QPushButton* ButtonLongInj;
    QPushButton* ButtonLowRPM;
    QPushButton* ButtonHiRPM;
    QPushButton* ButtonSave;
    QPushButton* ButtonCancel;

    void SyncWithParameters() { Refresh(); }
    void EnableRpmAxis(bool on);
    int SelectedSlot() const { return slot_; }

    void ButtonStdClick() { ShowSlot(0); }
    void ButtonLongInjClick() { ShowSlot(1); }
    void ButtonLowRPMClick() { ShowSlot(2); }
    void ButtonHiRPMClick() { ShowSlot(3); }
    void ButtonSaveClick();
    void ButtonCancelClick();

  protected:
    void RefreshPass() override;
    void changeEvent(QEvent* event) override;

  private:
    void ShowSlot(int slot);
    void NumEditRPMValueChange(TNumEdit* sender);
    void NumEditTValueChange(TNumEdit* sender);
    void ApplyEncodingLimits();
    // Every field just wide enough for the widest point it may hold, in the dialog's face.
    void FitFieldsToFace();

    int slot_ = char_point_current_slot;
};

class TMainForm;
// Makes the dialog and joins it to the main window's refresh pass.
QWidget* make_char_point_edit_form(TMainForm& form);
// Opens the dialog (the speed row enabled only for the 3D map) and, when the installer saved,
// has both map tabs show the new axes.
void edit_axis_points(TMainForm& form, bool rpm_axis);
