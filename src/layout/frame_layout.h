// The main window's frame: the four top-level regions (left, right and down panel and the tab
// area) and the contents of the three side panels, as region tables, and the family switches
// of the side panels' named geometries.
#pragma once

#include <QObject>
#include <QRect>
#include <string>

#include "layout/control_resizer.h"
#include "layout/layout_table.h"

namespace frame_design {
// The client area is designed for 800 to 1280 pixels of width and 600 to 1024 of height, with
// inner breakpoints at width 1169 and height 900.
constexpr int min_width = 800;
constexpr int max_width = 1280;
constexpr int min_height = 600;
constexpr int max_height = 1024;
constexpr int inner_width = 1169;
constexpr int inner_height = 900;
// The window may not be made smaller than this (outer size).
constexpr int min_outer_width = 640;
constexpr int min_outer_height = 480;
}  // namespace frame_design

// The top-level regions, keyed by the client size of `client_area` (the window's central
// widget): LeftPanel, RightPanel, DownPanel and the eight tab pages.
void layout_main_panels(layout_table_t& t, QObject* client_area);
void layout_left_panel(layout_table_t& t);
void layout_right_panel(layout_table_t& t);
void layout_down_panel(layout_table_t& t);
// All four, in that order.
void layout_frame(layout_table_t& t, QObject* client_area);

// The word that ends a family template's key.
inline const char* family_word(bool duro) {
    return duro ? "Duro" : "Pikar";
}

// The left panel's OBD group and its children in the family's arrangement.
void switch_left_panel_family(hierarhic_control_resizer_t& engine, const control_finder_t& find,
                              bool duro);
// The down panel's blocks (clips picture room, injector-time group, cylinders 1 to 4) in the
// family's arrangement.
void switch_down_panel_family(hierarhic_control_resizer_t& engine, const control_finder_t& find,
                              bool duro);

// Where the pass puts a dial meter. The registered row gives a band wider than the dial's 215:130
// shape; the dial takes that shape inside the band, nudged right as its face needs, and stays
// inside its panel (parent_width) and its band.
QRect dial_meter_rect(const QRect& band, int parent_width);
