// The Map 3D page's rows. Its kind group with the list and its map panel are the twins of the
// Map 2D page's and are placed by the Map 2D rows (map2d_tab_layout.cpp), which the Map 2D page
// registers after this one, so both pages show them at the same place. The idle group takes
// its streams from one of two switched-on geometries: at the top right above the map, or in the
// middle of the page beside the single value when the simple kind is chosen.
#include "layout/layout_table.h"
#include "maps/map3d_tab.h"

namespace map3d_page_rows {

constexpr int idle_width = 273;
constexpr int idle_height = 81;
constexpr int single_width = 177;
constexpr int single_height = 81;
constexpr int map_height = 432;
constexpr int buttons_height = 25;

}  // namespace map3d_page_rows

map3d_layout_t layout_map3d_tab(layout_table_t& t) {
    using namespace map3d_page_rows;
    map3d_layout_t out;

    t.parent("TabMap3D");
    out.idle_map = t.named("GroupBoxMap3DIdleInjTimeCorrMap", 3, true)
                       .h(tab_page_width, {264, idle_width, 14})
                       .v(tab_page_height, {4, idle_height, 14})
                       .streams();
    out.idle_single = t.named("GroupBoxMap3DIdleInjTimeCorrSgl", 3, true)
                          .h(tab_page_width, {232, idle_width, 14})
                          .v(tab_page_height, {244, idle_height, 14})
                          .streams();
    out.idle = t.row("GroupBoxMap3DIdleInjTimeCorr")
                   .h_as("GroupBoxMap3DIdleInjTimeCorrMap")
                   .v_as("GroupBoxMap3DIdleInjTimeCorrMap")
                   .streams();
    t.row("GroupBoxMapSingleEnrichment")
        .h(tab_page_width, {40, single_width, 14})
        .v(tab_page_height, {244, single_height, 14});

    out.slider_font = layout_idle_slider(t, "Map3D");

    t.parent("GroupBoxMapSingleEnrichment");
    t.row("NumEditMapSingleEnrichment")
        .h(single_width, {64, 49, 32})
        .v(single_height, {24, 35, 32});

    // The grid: its left, width, font, column width (row height on the vertical axis) and frame.
    t.parent("PanelMap3DRealMap");
    t.row("StringGridMap3D")
        .h(tab_page_width, {8, 521, 19, 64, 5})
        .v(map_height, {0, 361, 19, 26, 5});
    t.row("ButtonGradient")
        .h(tab_page_width, {8, 258, 14})
        .v(map_height, {362, buttons_height, 14});
    t.row("Button3DPlot").h(tab_page_width, {271, 258, 14}).v_as("ButtonGradient");
    t.row("ButtonMap3DSmooth")
        .h(tab_page_width, {8, 80, 14})
        .v(map_height, {394, buttons_height, 14});
    struct button_t {
        const char* name;
        int left, width;
    };
    for (const button_t& b :
         {button_t{"ButtonMap3DSub5", 92, 42}, button_t{"ButtonMap3DSub1", 138, 42},
          button_t{"ButtonMap3DAdd1", 184, 42}, button_t{"ButtonMap3DAdd5", 230, 42},
          button_t{"ButtonCharPointEdit", 276, 253}})
        t.row(b.name).h(tab_page_width, {b.left, b.width, 14}).v_as("ButtonMap3DSmooth");
    return out;
}
