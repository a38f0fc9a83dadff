// The Map 2D page's rows. The kind group with its list and the map panel are shared with the
// Map 3D page, built before this one: its twins, when the window has them, are attached to these
// rows, so both pages show them at the same place. The plot, the grid's load frames and labels and
// the idle slider's scale take further sizes from switched-on named geometries that the tab reads.
#include "layout/layout_table.h"
#include "maps/map2d_tab.h"

namespace map2d_rows {

constexpr int idle_width = 273;
constexpr int idle_height = 81;
constexpr int map_height = 432;  // the map panel under the kind and idle groups
constexpr int plot_height = 305;
constexpr int after_plot_height = 57;
constexpr int wide_after_plot = 900;  // the grid's second breakpoint: a wide window
constexpr int buttons_height = 25;
constexpr int mapping_width = 532;
constexpr int mapping_height = 57;

}  // namespace map2d_rows

map2d_layout_t layout_map2d_tab(layout_table_t& t) {
    using namespace map2d_rows;
    map2d_layout_t out;

    t.parent("TabMap2D");
    t.row("GroupBoxMap2DMixtEnrichmentCorrKind")
        .attach(t.find("GroupBoxMap3DMixtEnrichmentCorrKind"))
        .h(tab_page_width, {16, 225, 16})
        .v(tab_page_height, {8, 62, 16});
    t.row("GroupBoxMap2DIdleInjTimeCorr")
        .h(tab_page_width, {264, idle_width, 14})
        .v(tab_page_height, {4, idle_height, 14});
    t.row("PanelMap2DRealMap")
        .attach(t.find("PanelMap3DRealMap"))
        .h(tab_page_width, {0, tab_page_width, 0})
        .v(tab_page_height, {88, map_height, 0});

    t.parent("GroupBoxMap2DMixtEnrichmentCorrKind");
    t.row("ComboBoxMap2DMixtEnrichmentCorrKind")
        .attach(t.find("ComboBoxMap3DMixtEnrichmentCorrKind"))
        .h(225, {17, 200, 20})
        .v(62, {26, 27, 20});

    out.slider_font = layout_idle_slider(t, "Map2D");

    t.parent("PanelMap2DRealMap");
    t.row("PaintBoxPlot2D")
        .h(tab_page_width, {0, tab_page_width, 13})
        .v(map_height, {0, plot_height, 13});
    t.row("PanelMap2DAfterPlot")
        .h(tab_page_width, {0, tab_page_width, 0})
        .v(map_height, {plot_height, after_plot_height, 0});
    // The editing buttons and the mapping group take turns at the same place (one per kind).
    t.row("PanelMap2DAfterMap")
        .h(tab_page_width, {0, tab_page_width, 0})
        .v(map_height, {366, buttons_height, 0});
    t.row("GroupBoxMap2DMapping")
        .h(tab_page_width, {4, mapping_width, 13})
        .v(map_height, {364, mapping_height, 13});

    t.parent("PaintBoxPlot2D");
    out.plot_settings = t.named("Settings", 5, true)
                            .h(tab_page_width, {30, 490, 4, 7, 4})
                            .v(plot_height, {10, 285, 4, 7, 4})
                            .set_min(2)
                            .set_min(3)
                            .set_min(4)
                            .streams();

    t.parent("PanelMap2DAfterPlot");
    // On a wide window the columns widen faster than in proportion; the font stays limited by
    // the height.
    t.row("StringGridMap2D")
        .h(tab_page_width, {1, tab_page_width, 18, 41, 5})
        .h(wide_after_plot, {1, wide_after_plot, 30, 71, 8})
        .v(after_plot_height, {0, 33, 18, 30, 5});
    out.panels_load = t.named("PanelsLoad", 2, true)
                          .h(tab_page_width, {0, 0})
                          .v(after_plot_height, {16, 33})
                          .streams();
    out.labels_load = t.named("LabelsLoad", 2, true)
                          .h(tab_page_width, {0, 13})
                          .v(after_plot_height, {49, 13})
                          .set_min(1)
                          .streams();

    t.parent("PanelMap2DAfterMap");
    t.row("ButtonMap2DSmooth")
        .h(tab_page_width, {4, 80, 13})
        .v(buttons_height, {0, buttons_height, 13});
    struct button_t {
        const char* name;
        int left, width;
    };
    for (const button_t& b :
         {button_t{"ButtonSub5Map2D", 90, 42}, button_t{"ButtonSub1Map2D", 136, 42},
          button_t{"ButtonAdd1Map2D", 182, 42}, button_t{"ButtonAdd5Map2D", 228, 42},
          button_t{"ButtonCharPointEdit2D", 276, 260}})
        t.row(b.name).h(tab_page_width, {b.left, b.width, 13}).v_as("ButtonMap2DSmooth");

    t.parent("GroupBoxMap2DMapping");
    t.row("ButtonMap2DDelPetr").h(mapping_width, {8, 100, 13}).v(mapping_height, {20, 27, 13});
    for (const button_t& b :
         {button_t{"ButtonMap2DDelGas", 112, 100}, button_t{"ButtonMap2DEnterCorrection", 216, 120},
          button_t{"ButtonMap2DCorrectIdle", 340, 96}})
        t.row(b.name).h(mapping_width, {b.left, b.width, 13}).v_as("ButtonMap2DDelPetr");
    t.row("ButtonMap2DMappingStart")
        .h(mapping_width, {442, 82, 16})
        .v(mapping_height, {16, 35, 16});
    return out;
}
