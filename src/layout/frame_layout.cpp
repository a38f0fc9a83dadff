#include "layout/frame_layout.h"

#include <algorithm>
#include <cmath>

void layout_main_panels(layout_table_t& t, QObject* client_area) {
    // Side panels 130 wide at 800 and 190 from 1169 on, the down panel 80 high at 600 and 120
    // from 900 on; the tab area takes what lies between, so the four regions tile the client
    // area at every size.
    t.parent(client_area).use_client_size();
    t.row("LeftPanel")
        .h(800, {0, 130, 0})
        .h(1169, {0, 190, 0})
        .h(1280, {0, 190, 0})
        .v(600, {0, 520, 0})
        .v(900, {0, 780, 0})
        .v(1024, {0, 904, 0});
    t.row("RightPanel")
        .h(800, {670, 130, 0})
        .h(1169, {979, 190, 0})
        .h(1280, {1090, 190, 0})
        .v_as("LeftPanel");
    t.row("DownPanel")
        .h(800, {0, 800, 0})
        .h(1280, {0, 1280, 0})
        .v(600, {520, 80, 0})
        .v(900, {780, 120, 0})
        .v(1024, {904, 120, 0});
    t.row("TabParameters")
        .attach("TabAutoadaptation")
        .attach("TabOscilloscopes")
        .attach("TabMap2D")
        .attach("TabMap3D")
        .attach("TabDiagnostic")
        .attach("TabOBDReadings")
        .attach("TabAdvanced")
        .h(800, {130, 540, 0})
        .h(1169, {190, 789, 0})
        .h(1280, {190, 900, 0})
        .v_as("LeftPanel");
}

void layout_left_panel(layout_table_t& t) {
    t.parent("LeftPanel");  // 130 x 520
    t.row("ButtonLeftPanelParameters").h(130, {0, 130, 15}).v(520, {0, 35, 15});
    const char* const buttons[] = {"ButtonLeftPanelAutoadaptation", "ButtonLeftPanelMixtEnr",
                                   "ButtonLeftPanelOscilloscopes", "ButtonLeftPanelDiagnostic",
                                   "ButtonLeftPanelAdvanced"};
    int top = 35;
    for (const char* b : buttons) {
        t.row(b).h_as("ButtonLeftPanelParameters").v(520, {top, 35, 15});
        top += 35;
    }
    t.row("EditLeftPanelDebug").h(130, {4, 122, 0}).v(520, {211, 12, 0});
    // Family Duro: the OBD group over the two probe groups; family Pikar: down to the bottom,
    // with the OBD oxygen sensors inside.
    t.named("GroupBoxLeftPanelOBDDuro", 3, false).v(520, {224, 113, 14});
    t.named("GroupBoxLeftPanelOBDPikar", 3, false).v(520, {248, 272, 14});
    t.row("GroupBoxLeftPanelOBD").h(130, {0, 130, 14}).v_as("GroupBoxLeftPanelOBDDuro");
    t.row("GroupBoxLeftPanelLambda1").h(130, {0, 65, 0}).v(520, {340, 180, 0});
    t.row("GroupBoxLeftPanelLambda2").h(130, {65, 65, 0}).v(520, {340, 180, 0});

    t.parent("GroupBoxLeftPanelOBD");  // 130 x 113 (Duro) or 272 (Pikar)
    t.named("LabelLeftPanelOBDKindDuro", 3, false).v(113, {16, 25, 16});
    t.named("LabelLeftPanelOBDKindPikar", 3, false).v(272, {16, 25, 16});
    t.row("LabelLeftPanelOBDKind").h(130, {4, 122, 16}).v_as("LabelLeftPanelOBDKindDuro");
    t.named("GroupBoxLeftPanelOBDCorrectionDuro", 3, false).v(113, {42, 67, 14});
    t.named("GroupBoxLeftPanelOBDCorrectionPikar", 3, false).v(272, {42, 67, 14});
    t.row("GroupBoxLeftPanelOBDCorrection")
        .h(130, {4, 121, 14})
        .v_as("GroupBoxLeftPanelOBDCorrectionDuro");
    t.row("GroupBoxLeftPanelOBDLambda").h(130, {4, 121, 14}).v(272, {112, 153, 14});

    // Two readouts under the group's title, each a caption over its value (the value at the
    // right), so long captions keep the full width. The first caption is two pixels taller than
    // its font's cell: its Thai text stacks two marks over a letter and stands 12 pixels high even
    // in the smallest font, and the whole window at 800 x 600 gives this row 13.
    t.parent("GroupBoxLeftPanelOBDCorrection");  // 121 x 67
    t.row("LabelLeftPanelOBDShortTermCorrection").h(121, {4, 113, 12}).v(67, {14, 14, 12});
    t.row("EditLeftPanelOBDShortTermCorrection").h(121, {62, 55, 12}).v(67, {28, 13, 12});
    t.row("LabelLeftPanelOBDLongTermCorrection").h(121, {4, 113, 12}).v(67, {41, 12, 12});
    t.row("EditLeftPanelOBDLongTermCorrection").h(121, {62, 55, 12}).v(67, {53, 13, 12});

    t.parent("GroupBoxLeftPanelOBDLambda");  // 121 x 153
    t.row("AbVBarLeftPanelOBDLambda1").h(121, {8, 48, 0}).v(153, {18, 104, 0});
    t.row("AbVBarLeftPanelOBDLambda2").h(121, {65, 48, 0}).v(153, {18, 104, 0});
    t.named("AbVBarLeftPanelOBDLambda", 2, true).h(121, {14, 5}).v(153, {0, 0});
    t.row("EditLeftPanelOBDLambda1").h(121, {5, 54, 14}).v(153, {126, 20, 14});
    t.row("EditLeftPanelOBDLambda2").h(121, {62, 54, 14}).v(153, {126, 20, 14});

    // The twin probe groups share every row.
    t.parent("GroupBoxLeftPanelLambda1");  // 65 x 180
    t.row("LabelGroupBoxLambda1")
        .attach("LabelGroupBoxLambda2")
        .h(65, {2, 61, 14})
        .v(180, {8, 17, 14});
    t.row("AbVBarLeftPanelLambda1")
        .attach("AbVBarLeftPanelLambda2")
        .h(65, {8, 49, 0})
        .v(180, {28, 122, 0});
    t.named("AbVBarLeftPanelLambda", 2, true).h(65, {14, 5}).v(180, {0, 0});
    t.row("EditLeftPanelLambda1")
        .attach("EditLeftPanelLambda2")
        .h(65, {4, 57, 14})
        .v(180, {154, 20, 14});
}

void layout_right_panel(layout_table_t& t) {
    t.parent("RightPanel");  // 130 x 520
    t.row("PanelRightPanelRPM").h(130, {0, 130, 0}).v(520, {0, 165, 0});
    t.row("PanelRightPanelPressure").h(130, {0, 130, 0}).v(520, {165, 165, 0});
    t.row("GroupBoxRightPanelRedTemp").h(130, {0, 65, 0}).v(520, {340, 180, 0});
    t.row("GroupBoxRightPanelGasTemp").h(130, {65, 65, 0}).v(520, {340, 180, 0});

    // The two meter panels share every row. The meter's band is wider than the panel; the
    // resize pass gives the dial its shape inside it.
    t.parent("PanelRightPanelRPM");  // 130 x 165
    t.row("Ab180MeterRightPanelRPM")
        .attach("Ab180MeterRightPanelPressure")
        .h(130, {0, 215, 0})
        .v(165, {5, 130, 0});
    t.row("PanelRightPanelHideUglyAb180MeterRPMEnd")
        .attach("PanelRightPanelHideUglyAb180MeterPressureEnd")
        .h(130, {4, 122, 0})
        .v(165, {136, 2, 0});
    t.row("EditRightPanelRPM")
        .attach("EditRightPanelPressure")
        .h(130, {78, 48, 15})
        .v(165, {140, 21, 15});
    t.row("LabelRightPanelRPM")
        .attach("LabelRightPanelPressure")
        .h(130, {3, 74, 12})
        .v(165, {140, 21, 12});

    t.parent("GroupBoxRightPanelRedTemp");  // 65 x 180, the gas group's twin
    t.row("LabelRightPanelRedTemp")
        .attach("LabelRightPanelGasTemp")
        .h(65, {0, 65, 12})
        .v(180, {12, 12, 12});
    t.row("AbThermometerRightPanelRedTemp")
        .attach("AbThermometerRightPanelGasTemp")
        .h(65, {4, 57, 12})
        .v(180, {27, 123, 12});
    t.row("EditRightPanelRedTemp")
        .attach("EditRightPanelGasTemp")
        .h(65, {4, 57, 14})
        .v(180, {154, 20, 14});
}

void layout_down_panel(layout_table_t& t) {
    // Below the smallest key a block scales; above it a fixed size or margin holds: the clips
    // picture stays 64 x 64 at the right end, the progress strip 10 high at the bottom.
    t.parent("DownPanel");  // 800 x 80
    t.named("PanelDownPanelBeforeClipsDuro", 3, false).h(67, {0, 1, 0}).h(800, {0, 734, 0});
    t.named("PanelDownPanelBeforeClipsPikar", 3, false).h(800, {0, 800, 0});
    t.row("PanelDownPanelBeforeClips")
        .h_as("PanelDownPanelBeforeClipsDuro")
        .v(17, {2, 1, 0})
        .v(80, {2, 64, 0});
    t.row("ImageDownPanelClips")
        .h(67, {1, 64, 0})
        .h(800, {734, 64, 0})
        .v(74, {0, 64, 0})
        .v(80, {3, 64, 0});
    t.row("ProgressBarDownPanel").h(800, {0, 800, 0}).v(13, {3, 10, 0}).v(80, {70, 10, 0});

    t.parent("PanelDownPanelBeforeClips");  // 734 x 64
    t.row("AbLEDDownPanelError").h(734, {10, 159, 17, 18}).v(64, {8, 25, 17, 18});
    t.row("LabelDownPanelStatus").h(734, {10, 159, 14}).v(64, {37, 21, 14});
    t.named("GroupBoxDownPanelInjectorsTimersDuro", 3, false).h(734, {176, 489, 15});
    t.named("GroupBoxDownPanelInjectorsTimersPikar", 3, false).h(734, {256, 297, 15});
    t.row("GroupBoxDownPanelInjectorsTimers")
        .h_as("GroupBoxDownPanelInjectorsTimersDuro")
        .v(64, {0, 64, 15});
    // The fuel-mode buttons in a column at the right end.
    t.row("ButtonDownPanelSwitchToPerol").h(734, {671, 60, 13}).v(64, {1, 20, 13});
    t.row("ButtonDownPanelSwitchToAuto").h_as("ButtonDownPanelSwitchToPerol").v(64, {22, 20, 13});
    t.row("ButtonDownPanelSwitchToLPG").h_as("ButtonDownPanelSwitchToPerol").v(64, {43, 20, 13});

    t.parent("GroupBoxDownPanelInjectorsTimers");  // 489 (Duro) or 297 (Pikar) x 64
    t.named("PanelDownPanelInjectorsTimers1_4Duro", 3, false).h(489, {6, 286, 0});
    t.named("PanelDownPanelInjectorsTimers1_4Pikar", 3, false).h(297, {6, 286, 0});
    t.row("PanelDownPanelInjectorsTimers1_4")
        .h_as("PanelDownPanelInjectorsTimers1_4Duro")
        .v(64, {16, 41, 0});
    for (int i = 5; i <= 8; ++i) {
        const std::string panel = "Panel" + std::to_string(i) + "InjectorTime";
        t.row(panel).h(489, {296 + 48 * (i - 5), 44, 0}).v(64, {16, 41, 0});
    }

    t.parent("PanelDownPanelInjectorsTimers1_4");  // 286 x 41
    t.row("LabelDownPanelInjectorTimersPetrol").h(286, {2, 94, 13}).v(41, {2, 17, 13});
    t.row("LabelDownPanelInjectorTimersGas").h(286, {2, 94, 13}).v(41, {22, 17, 13});
    for (int i = 1; i <= 4; ++i) {
        const std::string panel = "Panel" + std::to_string(i) + "InjectorTime";
        t.row(panel).h(286, {98 + 48 * (i - 1), 44, 0}).v(41, {0, 41, 0});
    }

    // Every cylinder's panel has the arrangement of cylinder 1: its number, then the petrol
    // time over the gas time.
    t.parent("Panel1InjectorTime");  // 44 x 41
    struct cell_t {
        const char* prefix;
        int left, width, top, font;
    };
    const cell_t cells[] = {
        {"LabelPetrol", 0, 10, 2, 12},
        {"LabelLPG", 0, 10, 22, 12},
        {"EditPetrol", 10, 34, 2, 13},
        {"EditLPG", 10, 34, 22, 13},
    };
    for (const cell_t& c : cells) {
        layout_row_t r = t.row(std::string(c.prefix) + "1InjectorTime");
        for (int i = 2; i <= 8; ++i)
            r.attach(std::string(c.prefix) + std::to_string(i) + "InjectorTime");
        r.h(44, {c.left, c.width, c.font}).v(41, {c.top, 17, c.font});
    }
}

void layout_frame(layout_table_t& t, QObject* client_area) {
    layout_main_panels(t, client_area);
    layout_left_panel(t);
    layout_right_panel(t);
    layout_down_panel(t);
}

namespace {

void switch_one(hierarhic_control_resizer_t& engine, const control_finder_t& find,
                const char* parent, const char* control, bool duro, layout_axes axes) {
    use_named_geometry(engine, find(parent), find(control),
                       std::string(control) + family_word(duro), axes);
}

}  // namespace

void switch_left_panel_family(hierarhic_control_resizer_t& engine, const control_finder_t& find,
                              bool duro) {
    switch_one(engine, find, "LeftPanel", "GroupBoxLeftPanelOBD", duro, layout_axes::vertical);
    switch_one(engine, find, "GroupBoxLeftPanelOBD", "LabelLeftPanelOBDKind", duro,
               layout_axes::vertical);
    switch_one(engine, find, "GroupBoxLeftPanelOBD", "GroupBoxLeftPanelOBDCorrection", duro,
               layout_axes::vertical);
}

void switch_down_panel_family(hierarhic_control_resizer_t& engine, const control_finder_t& find,
                              bool duro) {
    switch_one(engine, find, "DownPanel", "PanelDownPanelBeforeClips", duro,
               layout_axes::horizontal);
    switch_one(engine, find, "PanelDownPanelBeforeClips", "GroupBoxDownPanelInjectorsTimers", duro,
               layout_axes::horizontal);
    switch_one(engine, find, "GroupBoxDownPanelInjectorsTimers", "PanelDownPanelInjectorsTimers1_4",
               duro, layout_axes::horizontal);
}

QRect dial_meter_rect(const QRect& band, int parent_width) {
    constexpr double ratio = 1.6538;  // 215 : 130, the dial's width to its height
    const int left = std::max(0, band.left());
    const int width = std::max(0, std::min(band.width(), parent_width - left));
    const int height = std::max(0, band.height());
    const int shift = layout_trunc((width - ratio * height) * 0.55);
    if (shift >= 1) {
        // Wider than the dial: full height, the dial's width, moved right.
        return QRect(left + shift, band.top(), int(std::floor(height * 215.0 / 130.0)), height);
    }
    // Taller than the dial: full width, the dial's height, centred in the band.
    const int margin = std::max(0, layout_trunc((height - width / ratio) * 0.5));
    return QRect(left, band.top() + margin, width, height - 2 * margin);
}
