// The Advanced page's rows. The scroll box fills the page above the hint; the four sections
// stack in it (their tops come from the resize step), each with a shown and a folded height
// kept as templates. Every section's body is a group box that starts under the title bar's
// middle, so the bar covers its top edge; the title bars of the four sections share one row.
#include <string>

#include "layout/layout_table.h"
#include "layout/size_stream.h"
#include "settings_tabs/advanced_tab.h"

// Named rather than anonymous: the folder builds as one unit.
namespace advanced_layout_parts {

constexpr int box_height = 420;     // the scroll box at the design size
constexpr int section_width = 519;  // a section, 21 narrower than the scroll box
constexpr int folded_height = 37;   // a folded section: its title bar alone
constexpr int body_top = 21;        // where a section's group box starts

struct section_size_t {
    const char* key;
    int shown_height;
};
constexpr section_size_t sections[] = {{"COI", 100}, {"ISP", 290}, {"MF", 320}, {"MapGas", 280}};

// A live plot of a section whose group box is `height` high: its paint box, the plot area in it
// (plot_top, plot_height) and the place of its title.
void live_plot(layout_table_t& t, const char* key, int height, int box_top, int box_height,
               int plot_height, int title_top) {
    const std::string box = std::string("PaintBoxAdvanced") + key;
    t.row(box).h(section_width, {8, 503, 13}).v(height, {box_top, box_height, 13});
    t.named(box, 4, true)
        .h(section_width, {30, 464, 13, 2})
        .v(height, {8, plot_height, 13, 2})
        .set_min(2)
        .set_min(3);
    t.named(std::string("StaticTextAdvanced") + key + "PlotTitle", 2, true)
        .h(section_width, {40, 13})
        .v(height, {title_top, 13})
        .set_min(1);
}

// A slider filling its group box of (width, 81), and the geometry of its scale's font.
void slider(layout_table_t& t, const char* group, const char* name, const char* font, int width) {
    t.parent(group);
    t.row(name).h(width, {8, width - 16, 12}).v(81, {16, 60, 12});
    t.named(font, 1, true).h(width, {34}).v(81, {12}).set_min(0);
}

std::string name(const char* prefix, const char* key, const char* suffix = "") {
    return std::string(prefix) + key + suffix;
}

}  // namespace advanced_layout_parts

void layout_advanced_tab(layout_table_t& t) {
    using namespace advanced_layout_parts;
    t.parent("TabAdvanced");
    t.row("ScrollBoxAdvanced")
        .h(tab_page_width, {0, 540, 0})
        .h(900, {0, 900, 0})
        .v(tab_page_height, {0, 420, 0});
    t.row("LabelAdvancedHint").h(tab_page_width, {8, 524, 14}).v(tab_page_height, {424, 89, 14});

    t.parent("ScrollBoxAdvanced");
    for (const section_size_t& s : sections) {
        const std::string panel = name("PanelAdvanced", s.key);
        t.named(panel + "Hide", 3, false).v(box_height, {0, folded_height, 0});
        t.named(panel + "Show", 3, false).v(box_height, {0, s.shown_height, 0});
        t.row(panel)
            .h(tab_page_width, {1, section_width, 0})
            .h(900, {1, 879, 0})
            .v_as(panel + "Show");
    }

    // The title bars: one row for all four, at the same place in every section.
    t.parent("PanelAdvancedCOI");
    t.named("PanelAdvancedCOITitleHide", 3, false).v(folded_height, {8, 29, 0});
    t.named("PanelAdvancedCOITitleShow", 3, false).v(100, {8, 29, 0});
    t.row("PanelAdvancedCOITitle")
        .attach("PanelAdvancedISPTitle")
        .attach("PanelAdvancedMFTitle")
        .attach("PanelAdvancedMapGasTitle")
        .h(section_width, {0, section_width, 0})
        .v_as("PanelAdvancedCOITitleShow");
    t.row("GroupBoxAdvancedCOI")
        .h(section_width, {0, section_width, 13})
        .v(100, {body_top, 79, 13});

    t.parent("PanelAdvancedCOITitle");
    auto title_row = [&t](const char* prefix, const char* suffix) {
        layout_row_t row = t.row(name(prefix, "COI", suffix));
        for (const char* key : {"ISP", "MF", "MapGas"}) row.attach(name(prefix, key, suffix));
        return row;
    };
    title_row("ShapeAdvanced", "Title").h(section_width, {0, section_width, 0}).v(29, {0, 29, 0});
    title_row("LabelAdvanced", "Title").h(section_width, {8, 310, 16}).v(29, {4, 21, 16});
    title_row("AbLEDAdvanced", "Active")
        .h(section_width, {324, 141, 19, 20})
        .v(29, {0, 29, 19, 20});
    title_row("LabelAdvanced", "Show").h(section_width, {472, 40, 16}).v(29, {4, 21, 16});

    t.parent("GroupBoxAdvancedCOI");
    t.row("LabelAdvancedCOI").h(section_width, {12, 300, 13}).v(79, {20, 21, 13});
    t.row("NumEditAdvancedCOI").h(section_width, {320, 60, 13}).v(79, {20, 21, 13});
    t.row("GroupBoxAdvancedCOIInj").h(section_width, {10, 498, 13}).v(79, {42, 33, 13});

    t.parent("GroupBoxAdvancedCOIInj");
    constexpr int inj_width = 498;
    constexpr int inj_height = 33;
    for (int i = 1; i <= 4; ++i) {
        const std::string box = "CheckBoxAdvancedCOIInj" + std::to_string(i);
        t.named(box + "Duro", 3, false)
            .h(inj_width, {8 + 64 * (i - 1), 33, 16})
            .v(inj_height, {8, 17, 16});
        t.named(box + "Pikar", 3, false)
            .h(inj_width, {9 + 120 * (i - 1), 33, 16})
            .v(inj_height, {8, 17, 16});
    }
    for (int i = 1; i <= 8; ++i) {
        const std::string box = "CheckBoxAdvancedCOIInj" + std::to_string(i);
        layout_row_t row = t.row(box);
        if (i <= 4)
            row.h_as(box + "Duro");
        else
            row.h(inj_width, {8 + 64 * (i - 1), 33, 16});
        row.v(inj_height, {8, 17, 16});
    }

    t.parent("PanelAdvancedISP");
    t.row("GroupBoxAdvancedISP")
        .h(section_width, {0, section_width, 13})
        .v(290, {body_top, 269, 13});
    t.parent("GroupBoxAdvancedISP");
    live_plot(t, "ISP", 269, 18, 164, 140, 16);
    t.row("GroupBoxAdvancedISPT").h(section_width, {12, 494, 13}).v(269, {184, 81, 13});
    slider(t, "GroupBoxAdvancedISPT", "AbHSliderAdvancedISPT", "AbHSliderISPFont", 494);

    t.parent("PanelAdvancedMF");
    t.row("GroupBoxAdvancedMF")
        .h(section_width, {0, section_width, 13})
        .v(320, {body_top, 299, 13});
    t.parent("GroupBoxAdvancedMF");
    // The two fields on the left, the strength slider on the right, the plot under them.
    t.row("LabelAdvancedMFMinInjTime").h(section_width, {12, 182, 13}).v(299, {24, 21, 13});
    t.row("NumEditAdvancedMFMinInjTime").h(section_width, {196, 56, 13}).v(299, {24, 21, 13});
    t.row("LabelAdvancedMFMinRPM").h(section_width, {12, 182, 13}).v(299, {56, 21, 13});
    t.row("NumEditAdvancedMFMinRPM").h(section_width, {196, 56, 13}).v(299, {56, 21, 13});
    t.row("GroupBoxAdvancedMFDT").h(section_width, {262, 249, 13}).v(299, {18, 81, 13});
    live_plot(t, "MF", 299, 100, 194, 170, 96);
    slider(t, "GroupBoxAdvancedMFDT", "AbHSliderAdvancedMFDT", "AbHSliderMFDTFont", 249);

    t.parent("PanelAdvancedMapGas");
    t.row("GroupBoxAdvancedMapGas")
        .h(section_width, {0, section_width, 13})
        .v(280, {body_top, 259, 13});
    t.parent("GroupBoxAdvancedMapGas");
    t.row("PaintBoxAdvancedMapGas").h(section_width, {8, 503, 13}).v(259, {18, 188, 13});
    t.named("PaintBoxAdvancedMapGas", 5, true)
        .h(section_width, {30, 457, 13, 2, 3})
        .v(259, {10, 160, 13, 2, 3})
        .set_min(2)
        .set_min(3)
        .set_min(4);
    // The corrections under the middle of their segments, the points between them.
    constexpr int fields_left = 150;
    constexpr int field_pitch = 60;
    constexpr int field_width = 52;
    t.row("LabelAdvancedMapGasChP").h(section_width, {8, 138, 13}).v(259, {208, 21, 13});
    t.row("LabelAdvancedMapGasVal").h(section_width, {8, 138, 13}).v(259, {232, 21, 13});
    for (int k = 1; k <= 6; ++k) {
        const int left = fields_left + field_pitch * (k - 1);
        t.row("NumEditAdvancedMapGasVal" + std::to_string(k))
            .h(section_width, {left, field_width, 13})
            .v(259, {232, 21, 13});
        if (k <= 5)
            t.row("NumEditAdvancedMapGasChP" + std::to_string(k))
                .h(section_width, {left + field_pitch / 2, field_width, 13})
                .v(259, {208, 21, 13});
    }
}
