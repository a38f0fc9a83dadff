// The Diagnostic tab: the gas controller's current and stored errors with their erasing and
// descriptions, the gas-injector test lamps, and, while the car's OBD link is found, the car's
// trouble codes (read, erase, describe, freeze frame) with the check-engine lamp.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "shell/view_module.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRect;
class TAbLED;
class TStringGrid;
class layout_table_t;

class diagnostic_tab_t : public view_module_t {
  public:
    // Rows a grid shows even when it lists fewer texts, and the row the empty-list text takes.
    static constexpr int error_grid_rows = 4;
    static constexpr int error_grid_empty_row = 1;
    static constexpr int obd_grid_rows = 6;
    static constexpr int obd_grid_empty_row = 2;

    diagnostic_tab_t(TMainForm& form, QWidget* page);

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    // ---- controls ----
    QGroupBox* GroupBoxDiagnosticDriverError = nullptr;
    QGroupBox* GroupBoxCurrentError = nullptr;
    TStringGrid* StringGridCurrentError = nullptr;
    QGroupBox* GroupBoxErrorHistory = nullptr;
    TStringGrid* StringGridErrorHistory = nullptr;
    QPushButton* ButtonEraseErrors = nullptr;
    QPushButton* ButtonTabDiagnosticDescribeErrors = nullptr;
    QGroupBox* GroupBoxInjectorsStatus = nullptr;
    QGroupBox* GroupBoxLPGInjectorsStatus = nullptr;
    // CheckBoxLPG1InjectorOn to CheckBoxLPG8InjectorOn.
    std::array<TAbLED*, 8> InjectorLamps{};
    QGroupBox* GroupBoxDiagnosticOBDError = nullptr;
    TStringGrid* StringGridDiagnosticOBDError = nullptr;
    QLabel* ImageCheckEngine = nullptr;
    QPushButton* ButtonReadOBDErrorCodes = nullptr;
    QPushButton* ButtonEraseOBDErrorCodes = nullptr;
    QPushButton* ButtonDescribeOBDErrorCodes = nullptr;
    QPushButton* ButtonDiagnosticOBDReads = nullptr;

    // ---- state ----
    // The row last selected in the trouble-code grid, at most the last code's; -1 for none.
    int SelectedObdErrorRow = 0;
    int LastErrorCount = 0;
    int LastHistoryErrorCount = 0;
    // The check-engine picture shown: -1 none yet, 0 off, 1 lit.
    int CheckEnginePicture = -1;

    // ---- handlers ----
    void ButtonEraseErrorsClick();
    void ButtonTabDiagnosticDescribeErrorsClick();
    void ButtonReadOBDErrorCodesClick();
    void ButtonEraseOBDErrorCodesClick();
    void ButtonDescribeOBDErrorCodesClick();
    void ButtonDiagnosticOBDReadsClick();
    void StringGridDiagnosticOBDErrorSelectCell(int col, int row, bool& can_select);
    void StringGridDiagnosticOBDErrorDblClick();
    // Lamp n (1 to 8).
    void CheckBoxLPGInjectorOnClick(int n);
    void StringGridErrorDrawCell(TStringGrid* grid, int col, int row, const QRect& rect);

    // The trouble-code row a freeze frame is asked for: the selected row while it still holds a
    // code of the current list, else -1 (a selection made in an older, longer list is none).
    int SelectedObdCode() const;

  protected:
    void RefreshPass() override;

  private:
    void BuildControls();
    void RegisterTexts();
    void ReloadSection();
    void FillErrorGrid(TStringGrid* grid, bool history);
    void FillObdCodes();
    // Column width and row height of the three grids, and the lamps' size, from the layout.
    void FitToLayout() override;
};

// The Diagnostic page's rows.
void layout_diagnostic_tab(layout_table_t& t);
