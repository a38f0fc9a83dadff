// The Parameters page's rows. Every row is keyed by the tab page's size, also the rows of the
// controls inside the group boxes, whose values are relative to the group box they sit in: the
// four group boxes share one grid of lines and columns.
#include <array>
#include <string>
#include <vector>

#include "layout/layout_table.h"
#include "layout/size_stream.h"
#include "settings_tabs/parameters_tab.h"

namespace {

size_stream_t column(int left, int width, int font) {
    size_stream_t s(3);
    s.add(tab_page_width, {left, width, font});
    return s;
}

// Line k (1-4) of every group box.
size_stream_t line(int k) {
    size_stream_t s(3);
    using namespace parameters_grid;
    s.add(tab_page_height, {first_line_top + line_pitch * (k - 1), line_height, 13});
    return s;
}

}  // namespace

void layout_parameters_tab(layout_table_t& t, const page_controls_t& controls) {
    t.parent("TabParameters");

    t.row("GroupBoxVehicleParameters")
        .h(tab_page_width, {8, 521, 13})
        .v(tab_page_height, {8, 65, 13});
    t.row("GroupBoxGasInstallationConfig")
        .h_as("GroupBoxVehicleParameters")
        .v(tab_page_height, {81, 112, 13});
    t.row("GroupBoxSwitchToGas")
        .h_as("GroupBoxVehicleParameters")
        .v(tab_page_height, {201, 89, 13});
    t.row("GroupBoxSwitchToPetrol")
        .h_as("GroupBoxVehicleParameters")
        .v(tab_page_height, {298, 89, 13});
    t.row("MemoAdvancedHint").h_as("GroupBoxVehicleParameters").v(tab_page_height, {392, 89, 14});

    const std::array<size_stream_t, 4> columns = {
        column(4, 160, 12),    // label column A
        column(164, 95, 13),   // field column A
        column(262, 160, 12),  // label column B
        column(422, 95, 13),   // field column B
    };
    const std::array<size_stream_t, 4> lines = {line(1), line(2), line(3), line(4)};

    // Each cell's controls by line, then by column (caption, then control and twin); the first
    // control of a cell takes its row, the others are attached to it.
    std::array<std::array<std::vector<const char*>, 4>, 4> grid;
    for (const control_desc_t& c : controls.controls()) {
        const auto l = static_cast<std::size_t>(c.line - 1);
        const auto k = static_cast<std::size_t>(2 * c.column);
        if (l >= grid.size() || k + 1 >= columns.size()) {
            t.note(std::string(c.control.name) + ": no cell on the page's grid");
            continue;
        }
        if (c.label) grid[l][k].push_back(c.label);
        grid[l][k + 1].push_back(c.control.name);
        if (c.twin.name) grid[l][k + 1].push_back(c.twin.name);
    }
    for (std::size_t l = 0; l < grid.size(); ++l) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const std::vector<const char*>& cell = grid[l][k];
            if (cell.empty()) continue;
            layout_row_t row = t.row(cell.front());
            for (std::size_t i = 1; i < cell.size(); ++i) row.attach(cell[i]);
            row.h_as(columns[k]).v_as(lines[l]);
        }
    }

    t.row("ButtonInjectorTypeConfig")
        .h(tab_page_width, {128, 33, 13})
        .v(tab_page_height, {40, 21, 13});
    t.row("ButtonReserveGlassSettings")
        .h(tab_page_width, {128, 33, 13})
        .v(tab_page_height, {64, 21, 13});
    t.row("ButtonInjectorsHeating")
        .h(tab_page_width, {386, 33, 13})
        .v(tab_page_height, {16, 21, 13});
}
