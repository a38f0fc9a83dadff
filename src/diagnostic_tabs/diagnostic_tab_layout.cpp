// The Diagnostic page's rows: the controller-error part above, the OBD trouble-code part in the
// middle and the injector test below. The first four injector lamps have a place for each
// controller family (eight narrow lamps for family Duro, four wide ones for family Pikar), kept as
// templates and copied in by the tab's refresh.
#include <string>

#include "diagnostic_tabs/diagnostic_tab.h"
#include "layout/layout_table.h"

namespace {

constexpr int part_width = 525;
// The error group ends where the OBD group begins.
constexpr int driver_height = 268;
constexpr int obd_height = 169;
constexpr int injectors_height = 61;
constexpr int current_width = 369;
constexpr int history_width = 511;
constexpr int error_group_height = 121;
constexpr int lamps_width = 505;
constexpr int lamps_height = 41;

// One grid filling its group box under the title: 22-pixel rows, one column as wide as the grid
// less its scroll bar.
void grid_row(layout_table_t& t, const char* grid, int width, int height, int left, int top,
              int grid_width, int grid_height) {
    t.row(grid)
        .h(width, {left, grid_width, 13, grid_width - 20, 0})
        .v(height, {top, grid_height, 13, 22, 0});
}

std::string lamp(int n) {
    return "CheckBoxLPG" + std::to_string(n) + "InjectorOn";
}

}  // namespace

void layout_diagnostic_tab(layout_table_t& t) {
    t.parent("TabDiagnostic");
    t.row("GroupBoxDiagnosticDriverError")
        .h(tab_page_width, {8, part_width, 14})
        .v(tab_page_height, {8, driver_height, 14});
    t.row("GroupBoxDiagnosticOBDError")
        .h(tab_page_width, {8, part_width, 14})
        .v(tab_page_height, {276, obd_height, 14});
    t.row("GroupBoxInjectorsStatus")
        .h(tab_page_width, {8, part_width, 14})
        .v(tab_page_height, {452, injectors_height, 14});

    t.parent("GroupBoxDiagnosticDriverError");
    t.row("GroupBoxCurrentError")
        .h(part_width, {8, current_width, 13})
        .v(driver_height, {18, error_group_height, 13});
    t.row("GroupBoxErrorHistory")
        .h(part_width, {8, history_width, 13})
        .v(driver_height, {142, error_group_height, 13});
    t.row("ButtonEraseErrors").h(part_width, {385, 132, 13}).v(driver_height, {26, 41, 13});
    t.row("ButtonTabDiagnosticDescribeErrors")
        .h(part_width, {385, 132, 13})
        .v(driver_height, {90, 41, 13});

    t.parent("GroupBoxCurrentError");
    grid_row(t, "StringGridCurrentError", current_width, error_group_height, 4, 16, 359, 97);
    t.parent("GroupBoxErrorHistory");
    grid_row(t, "StringGridErrorHistory", history_width, error_group_height, 4, 16, 501, 97);

    t.parent("GroupBoxDiagnosticOBDError");
    grid_row(t, "StringGridDiagnosticOBDError", part_width, obd_height, 8, 18, 300, 143);
    t.row("ButtonReadOBDErrorCodes").h(part_width, {316, 92, 13}).v(obd_height, {18, 34, 13});
    t.row("ButtonEraseOBDErrorCodes").h_as("ButtonReadOBDErrorCodes").v(obd_height, {55, 34, 13});
    t.row("ButtonDescribeOBDErrorCodes")
        .h_as("ButtonReadOBDErrorCodes")
        .v(obd_height, {92, 34, 13});
    // The picture keeps its size; its corner follows the group along a bent line.
    t.row("ImageCheckEngine")
        .h(1, {1, 70, 0})
        .h(part_width, {416, 70, 0})
        .h(1000, {823, 70, 0})
        .v(10, {2, 40, 0})
        .v(obd_height, {90, 40, 0})
        .v(1000, {638, 40, 0});
    t.row("ButtonDiagnosticOBDReads").h_as("ButtonReadOBDErrorCodes").v(obd_height, {129, 34, 13});

    t.parent("GroupBoxInjectorsStatus");
    t.row("GroupBoxLPGInjectorsStatus")
        .h(part_width, {10, lamps_width, 13})
        .v(injectors_height, {14, lamps_height, 13});

    // Family Duro: eight lamps 33 wide, 64 apart; family Pikar: four lamps 122 wide.
    t.parent("GroupBoxLPGInjectorsStatus");
    for (int n = 1; n <= 4; ++n) {
        const std::string name = lamp(n);
        t.named(name + "Duro", 4, false)
            .h(lamps_width, {8 + 64 * (n - 1), 33, 13, 15})
            .v(lamps_height, {16, 17, 13, 15});
        t.named(name + "Pikar", 4, false)
            .h(lamps_width, {9 + 122 * (n - 1), 122, 13, 15})
            .v(lamps_height, {16, 17, 13, 15});
        layout_row_t row = t.row(name);
        row.h_as(name + "Duro");
        if (n == 1)
            row.v(lamps_height, {16, 17, 13, 15});
        else
            row.v_as(lamp(1));
    }
    for (int n = 5; n <= 8; ++n)
        t.row(lamp(n)).h(lamps_width, {8 + 64 * (n - 1), 33, 13, 15}).v_as(lamp(1));
}
