// The Oscilloscopes page's rows. The plot panel and the parameter panel share the page; each has
// three vertical arrangements (panel shown for family Duro, shown for family Pikar, folded),
// kept as templates under their parents and copied in by the tab's refresh. Inside the panel
// the channel boxes have a two-line arrangement for family Duro (eight cylinders) and a
// one-line one for family Pikar (four).
#include <string>

#include "layout/layout_table.h"
#include "layout/size_stream.h"
#include "scopes/oscilloscopes_tab.h"

namespace {

constexpr int panel_width = 524;  // the plot panel
constexpr int param_width = 510;  // the parameter panel
constexpr int group_width = 494;  // the two channel groups

// The three arrangements of the plot panel and the parameter panel: the key of their children's
// rows (the panel's own height in that arrangement) and the template suffix.
struct arrangement_t {
    const char* suffix;
    int plot_height;
    int param_height;
};
constexpr arrangement_t arrangements[] = {
    {"ShowDuro", 325, 185},
    {"ShowPikar", 365, 145},
    {"Hide", 450, 57},
};

// A vertical template of the three arrangements: the control's top in each, its height (the
// whole parent's for full_height) and font.
constexpr int full_height = -1;
struct three_way_t {
    const char* control;
    int top[3];
    int height;
    int font;
};

// Registers the three templates of a control under the current parent, then the control with
// its horizontal row and the first template's vertical one.
void three_ways(layout_table_t& t, const three_way_t& r, bool plot_panel, int left, int width) {
    for (int a = 0; a < 3; ++a) {
        const arrangement_t& arr = arrangements[a];
        const int key = plot_panel ? arr.plot_height : arr.param_height;
        const int height = r.height == full_height ? key : r.height;
        t.named(std::string(r.control) + arr.suffix, 3, false).v(key, {r.top[a], height, r.font});
    }
    const int key = plot_panel ? panel_width : param_width;
    t.row(r.control).h(key, {left, width, r.font}).v_as(std::string(r.control) + "ShowDuro");
}

// A channel box or caption with its place in both families: (left, width) across the group,
// and its line's top in a group 61 (Duro) or 41 (Pikar) high.
struct family_place_t {
    const char* control;
    int duro_left, duro_width, duro_top;
    int pikar_left, pikar_width;
};
constexpr int line_height = 17;
constexpr int duro_group_height = 61;
constexpr int pikar_group_height = 41;
constexpr int first_line = 16;
constexpr int second_line = 36;

void family_templates(layout_table_t& t, const family_place_t& p) {
    t.named(std::string(p.control) + "Duro", 3, false)
        .h(group_width, {p.duro_left, p.duro_width, 13})
        .v(duro_group_height, {p.duro_top, line_height, 13});
    t.named(std::string(p.control) + "Pikar", 3, false)
        .h(group_width, {p.pikar_left, p.pikar_width, 13})
        .v(pikar_group_height, {first_line, line_height, 13});
}

void family_row(layout_table_t& t, const char* control) {
    const std::string duro = std::string(control) + "Duro";
    t.row(control).h_as(duro).v_as(duro);
}

// Cylinder columns of family Duro and Pikar.
constexpr int duro_cylinder_left = 82;
constexpr int duro_cylinder_pitch = 51;
constexpr int duro_cylinder_width = 47;
constexpr int pikar_petrol_left = 76;
constexpr int pikar_gas_left = 302;
constexpr int pikar_cylinder_pitch = 44;

std::string cylinder_box(bool petrol, int n) {
    return std::string(petrol ? "CheckBoxTabOscilloscopesPIT" : "CheckBoxTabOscilloscopesGIT") +
           std::to_string(n);
}

}  // namespace

void layout_oscilloscopes_tab(layout_table_t& t) {
    t.parent("TabOscilloscopes");
    for (int a = 0; a < 3; ++a)
        t.named(std::string("PanelTabOscilloscopesPlot") + arrangements[a].suffix, 3, false)
            .v(tab_page_height, {0, arrangements[a].plot_height, 0});
    t.row("PanelTabOscilloscopesPlot")
        .h(tab_page_width, {7, panel_width, 0})
        .v_as("PanelTabOscilloscopesPlotShowDuro");
    const int param_tops[3] = {328, 368, 456};
    for (int a = 0; a < 3; ++a)
        t.named(std::string("GroupBoxTabOscilloscopesParam") + arrangements[a].suffix, 3, false)
            .v(tab_page_height, {param_tops[a], arrangements[a].param_height, 13});
    t.row("GroupBoxTabOscilloscopesParam")
        .h(tab_page_width, {15, param_width, 13})
        .v_as("GroupBoxTabOscilloscopesParamShowDuro");

    // The plot panel: the left legend column (its title labels over the box's two ends), the
    // plot, and the right column, which follows the left one.
    t.parent("PanelTabOscilloscopesPlot");
    constexpr int legend_width = 96;
    constexpr int legend_label_height = 20;
    const auto bottom = [](int a) { return arrangements[a].plot_height - legend_label_height; };
    three_ways(t, {"LabelTabOscilloscopesLegend2", {0, 0, 0}, legend_label_height, 14}, true, 0,
               legend_width);
    three_ways(t, {"PaintBoxTabOscilloscopesLeftLegend", {0, 0, 0}, full_height, 13}, true, 0,
               legend_width);
    three_ways(t,
               {"LabelTabOscilloscopesLegend1",
                {bottom(0), bottom(1), bottom(2)},
                legend_label_height,
                14},
               true, 0, legend_width);
    three_ways(t, {"PaintBoxTabOscilloscopesPlot", {0, 0, 0}, full_height, 13}, true,
               legend_width + 1, 330);
    constexpr int right_column = legend_width + 1 + 330 + 1;
    t.row("LabelTabOscilloscopesLegend3")
        .h(panel_width, {right_column, legend_width, 14})
        .v_as("LabelTabOscilloscopesLegend2");
    t.row("PaintBoxTabOscilloscopesRightLegend")
        .h(panel_width, {right_column, legend_width, 13})
        .v_as("PaintBoxTabOscilloscopesLeftLegend");
    t.row("LabelTabOscilloscopesLegend4")
        .h(panel_width, {right_column, legend_width, 14})
        .v_as("LabelTabOscilloscopesLegend1");

    // The parameter panel: the two channel groups (family arrangements only; hidden while
    // folded), the plot settings and the fold button.
    t.parent("GroupBoxTabOscilloscopesParam");
    const struct {
        const char* control;
        int duro_top, pikar_top;
    } channel_groups[] = {
        {"GroupBoxTabOscilloscopesParamMisc", 14, 14},
        {"GroupBoxTabOscilloscopesParamIT", 77, 57},
    };
    for (const auto& g : channel_groups) {
        t.named(std::string(g.control) + "Duro", 3, false)
            .v(arrangements[0].param_height, {g.duro_top, duro_group_height, 13});
        t.named(std::string(g.control) + "Pikar", 3, false)
            .v(arrangements[1].param_height, {g.pikar_top, pikar_group_height, 13});
        t.row(g.control).h(param_width, {8, group_width, 13}).v_as(std::string(g.control) + "Duro");
    }
    three_ways(t, {"GroupBoxTabOscilloscopesPlotSet", {140, 100, 12}, 41, 13}, false, 8, 449);
    three_ways(t, {"ButtonTabOscilloscopesParamHide", {150, 110, 22}, 25, 13}, false, 464, 35);

    // General values: two lines of three for family Duro, one line of four for family Pikar
    // (which has no lambda boxes).
    t.parent("GroupBoxTabOscilloscopesParamMisc");
    const family_place_t misc[] = {
        {"CheckBoxTabOscilloscopesPress", 55, 137, first_line, 4, 121},
        {"CheckBoxTabOscilloscopesRPM", 200, 137, first_line, 125, 121},
        {"CheckBoxTabOscilloscopesGasTemp", 55, 137, second_line, 246, 121},
        {"CheckBoxTabOscilloscopesRedTemp", 200, 137, second_line, 367, 121},
    };
    for (const family_place_t& p : misc) family_templates(t, p);
    for (const family_place_t& p : misc) family_row(t, p.control);
    t.row("CheckBoxTabOscilloscopesL1")
        .h(group_width, {345, 137, 13})
        .v(duro_group_height, {first_line, line_height, 13});
    t.row("CheckBoxTabOscilloscopesL2")
        .h(group_width, {345, 137, 13})
        .v(duro_group_height, {second_line, line_height, 13});

    // Injection times: for family Duro the petrol line over the gas line, eight cylinders each;
    // for family Pikar both on one line, four cylinders each.
    t.parent("GroupBoxTabOscilloscopesParamIT");
    for (bool petrol : {true, false}) {
        const int top = petrol ? first_line : second_line;
        family_templates(t, {petrol ? "LabelTabOscilloscopesPIT" : "LabelTabOscilloscopesGIT", 4,
                             76, top, petrol ? 4 : 254, petrol ? 70 : 48});
        for (int n = 1; n <= 4; ++n) {
            const std::string box = cylinder_box(petrol, n);
            family_templates(
                t, {box.c_str(), duro_cylinder_left + duro_cylinder_pitch * (n - 1),
                    duro_cylinder_width, top,
                    (petrol ? pikar_petrol_left : pikar_gas_left) + pikar_cylinder_pitch * (n - 1),
                    pikar_cylinder_pitch});
        }
    }
    for (bool petrol : {true, false}) {
        family_row(t, petrol ? "LabelTabOscilloscopesPIT" : "LabelTabOscilloscopesGIT");
        for (int n = 1; n <= 4; ++n) family_row(t, cylinder_box(petrol, n).c_str());
        // Cylinders 5 to 8 exist for family Duro only.
        for (int n = 5; n <= 8; ++n)
            t.row(cylinder_box(petrol, n))
                .h(group_width,
                   {duro_cylinder_left + duro_cylinder_pitch * (n - 1), duro_cylinder_width, 13})
                .v(duro_group_height, {petrol ? first_line : second_line, line_height, 13});
    }

    t.parent("GroupBoxTabOscilloscopesPlotSet");
    t.row("CheckBoxTabOscilloscopesPlotSetMesh").h(449, {8, 200, 13}).v(41, {16, 17, 13});
    t.row("CheckBoxTabOscilloscopesPlotSetMinMax").h(449, {220, 220, 13}).v(41, {16, 17, 13});
}
