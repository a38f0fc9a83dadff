// The small window in which the installer tunes the automatic mapping while it runs: the
// steadiness window, the bin width, the pressure spread, the means kept per bin and the curve
// degree. Every movement takes effect at once on both measure tables or on MappingSettings.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollBar;
class TMainForm;
struct mapping_data_t;

class TChangeMappingSettingsForm : public QDialog {
    Q_OBJECT
  public:
    TChangeMappingSettingsForm(TMainForm& form, QWidget* parent);

    QScrollBar* ScrollBarMappingMeasureBufferSize;
    QScrollBar* ScrollBarMappingDTime;
    QScrollBar* ScrollBarMappingDPressure;
    QScrollBar* ScrollBarMappingAverangeBufferSize;
    QScrollBar* ScrollBarMappingCurveDegree;
    QLabel* EditMappingMeasureBufferSize;
    QLabel* EditMappingDTime;
    QLabel* EditMappingDPressure;
    QLabel* EditMappingAverangeBufferSize;
    QLabel* EditMappingCurveDegree;
    QPushButton* ButtonClose;

    void ScrollBarMappingMeasureBufferSizeChange();
    void ScrollBarMappingDTimeChange();
    void ScrollBarMappingDPressureChange();
    void ScrollBarMappingAverangeBufferSizeChange();
    void ScrollBarMappingCurveDegreeChange();
    void FormShow();
    void ButtonCloseClick() { hide(); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The Map 2D tab's tables; null while the window has no such tab.
    mapping_data_t* Mapping() const;

    TMainForm& form_;
};

QWidget* make_change_mapping_settings_form(TMainForm& form);
