// The Parameters page's rows. Every row is keyed by the tab page's size, also the rows of the
// controls inside the group boxes, whose values are relative to the group box they sit in: the
// four group boxes share one grid of lines and columns.
#include <array>

#include "layout/layout_table.h"
#include "layout/size_stream.h"
#include "settings_tabs/parameters_tab.h"

namespace {

constexpr int page_width = 540;
constexpr int page_height = 520;

size_stream_t column(int left, int width, int font) {
    size_stream_t s(3);
    s.add(page_width, {left, width, font});
    return s;
}

// Line k (1-4) of every group box.
size_stream_t line(int k) {
    size_stream_t s(3);
    using namespace parameters_grid;
    s.add(page_height, {first_line_top + line_pitch * (k - 1), line_height, 13});
    return s;
}

// One cell of the grid: its first control, then the controls of the same cell in the other
// group boxes.
struct cell_t {
    const char* first;
    std::array<const char*, 4> more;
};

}  // namespace

void layout_parameters_tab(layout_table_t& t) {
    t.parent("TabParameters");

    t.row("GroupBoxVehicleParameters").h(page_width, {8, 521, 13}).v(page_height, {8, 65, 13});
    t.row("GroupBoxGasInstallationConfig")
        .h_as("GroupBoxVehicleParameters")
        .v(page_height, {81, 112, 13});
    t.row("GroupBoxSwitchToGas").h_as("GroupBoxVehicleParameters").v(page_height, {201, 89, 13});
    t.row("GroupBoxSwitchToPetrol").h_as("GroupBoxVehicleParameters").v(page_height, {298, 89, 13});
    t.row("MemoAdvancedHint").h_as("GroupBoxVehicleParameters").v(page_height, {392, 89, 14});

    const std::array<size_stream_t, 4> columns = {
        column(4, 160, 12),    // label column A
        column(164, 95, 13),   // field column A
        column(262, 160, 12),  // label column B
        column(422, 95, 13),   // field column B
    };
    const std::array<size_stream_t, 4> lines = {line(1), line(2), line(3), line(4)};

    // By line, then by column.
    const cell_t grid[4][4] = {
        {
            {"LabelGasKind",
             {"LabelIgnitionSystemType", "LabelSwitchToGasTemperature",
              "LabelSwitchToPetrolMaxRPMOn"}},
            {"ComboBoxGasKind",
             {"ComboBoxIgnitionSystemTypeDuro", "ComboBoxIgnitionSystemTypePikar",
              "NumEditSwitchToGasTemperature", "ComboBoxSwitchToPetrolMaxRPMOn"}},
            {"LabelRedTempSensor",
             {"LabelTurbo", "LabelInjectorsHeating", "LabelSwitchToPetrolAutoadaptPress"}},
            {"ComboBoxRedTempSensor",
             {"ComboBoxTurbo", "ComboBoxInjectorsHeating", "NumEditSwitchToPetrolAutoadaptPress"}},
        },
        {
            {"LabelInjectorType",
             {"LabelRPMSignal", "LabelSwitchToGasRPM", "LabelSwitchToPetrolMaxRPM"}},
            {"ComboBoxInjectorTypeDuro",
             {"ComboBoxRPMSignal", "ComboBoxInjectorTypePikar", "NumEditSwitchToGasRPM",
              "NumEditSwitchToPetrolMaxRPM"}},
            {"LabelRedUnderpressure", {"LabelCylinderSwitchTime", "LabelSwitchToPetrolPressure"}},
            {"ComboBoxRedUnderpressure",
             {"ComboBoxCylinderSwitchTime", "NumEditSwitchToPetrolPressure"}},
        },
        {
            {"LabelReserveGlassType",
             {"LabelSwitchToGasDelay", "LabelSwitchToPetrolGasMinTemperature"}},
            {"ComboBoxReserveGlassTypeDuro",
             {"ComboBoxReserveGlassTypePikar", "NumEditSwitchToGasDelay",
              "ComboBoxSwitchToPetrolGasMinTemperature"}},
            {"LabelLambdaProbe1", {"LabelSwitchToPetrolDelay"}},
            {"ComboBoxLambdaProbe1", {"NumEditSwitchToPetrolDelay"}},
        },
        {
            {"LabelBuzzer", {}},
            {"ComboBoxBuzzer", {}},
            {"LabelLambdaProbe2", {}},
            {"ComboBoxLambdaProbe2", {}},
        },
    };
    for (std::size_t l = 0; l < 4; ++l) {
        for (std::size_t c = 0; c < 4; ++c) {
            const cell_t& cell = grid[l][c];
            layout_row_t row = t.row(cell.first);
            for (const char* other : cell.more)
                if (other != nullptr) row.attach(other);
            row.h_as(columns[c]).v_as(lines[l]);
        }
    }

    t.row("ButtonInjectorTypeConfig").h(page_width, {128, 33, 13}).v(page_height, {40, 21, 13});
    t.row("ButtonReserveGlassSettings").h(page_width, {128, 33, 13}).v(page_height, {64, 21, 13});
    t.row("ButtonInjectorsHeating").h(page_width, {386, 33, 13}).v(page_height, {16, 21, 13});
}
