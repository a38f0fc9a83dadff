// The OBD readings tab: the car's vehicle identification number and up to four of 24 live OBD
// values, chosen by ticking their boxes. The tab keeps the OBD channel's PID selection in step
// with the ticks while it is shown and gives the selection back to the background PIDs (fuel
// trims, first oxygen sensors) when the installer leaves it.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "shell/view_module.h"

class QCheckBox;
class QFrame;
class QLabel;
class layout_table_t;

class obd_readings_tab_t : public view_module_t {
  public:
    obd_readings_tab_t(TMainForm& form, QWidget* page);

    // Most recently ticked first; never more than obd_max_ticked.
    static constexpr int obd_max_ticked = 4;
    std::deque<QCheckBox*> ObdCheckedOrder;
    // PID -> (its box, its value panels); a panel's position from 1 is the value's field.
    std::map<unsigned, std::pair<QCheckBox*, std::vector<QLabel*>>> ObdReadingControls;

    QLabel* EditOBDReadVIN = nullptr;
    QLabel* LabelOBDReadingsInfo = nullptr;
    // The panels that show a text rather than a number: the VIN and the status texts.
    std::vector<QLabel*> TextPanels;

    void Init() override;
    void Reset() override;
    void UpdateLive() override;
    // Runs on every change of a box's checked state, the program's changes included.
    void CheckBoxOBDReadClick(QCheckBox* sender);

  protected:
    void RefreshPass() override;

  private:
    bool TabShown() const;
    void BuildControls();
    void RegisterTexts();
    void SelectBackgroundPids();
    // Resize step: a caption longer than its room in this language is drawn smaller, and the
    // panels' texts are fitted to their panels.
    void FitToLayout() override;
    // The cell the page's layout gives a control (0 before the first pass).
    int LayoutCell(const QWidget* w) const;
    void FitText(QLabel* panel);

    // The captions FitToLayout fits and the boxes they may run into, looked up by its first run
    // (the page is built by then).
    std::vector<QPointer<QLabel>> fitted_captions_;
    std::vector<QPointer<QCheckBox>> caption_boxes_;
    bool fitted_gathered_ = false;
};

// Registers the page's rows (TabOBDReadings, keyed by the 540 x 520 tab area).
void layout_obd_readings_tab(layout_table_t& t);
