/*
 * Checks the frame's layout tables as pure arithmetic. The fixture registers them over window-less
 * controls keyed by a client size the test sets, and each test evaluates at chosen sizes and
 * compares truncated rectangles with expected ones. count_region registers one region table into a
 * fresh engine and tallies what it holds, for comparison with fixed counts. A family switch is
 * always followed by an evaluation before any rectangle is read.
 */
#include "layout/frame_layout.h"

#include <gtest/gtest.h>

#include "layout_fixture.h"

using layout_test::control_pool_t;

namespace {

// Every one of these pages is expected at the tab region's rectangle at each size checked below.
const char* const tab_pages[] = {"TabParameters",  "TabAutoadaptation", "TabOscilloscopes",
                                 "TabMap2D",       "TabMap3D",          "TabDiagnostic",
                                 "TabOBDReadings", "TabAdvanced"};

using frame_t = layout_test::frame_engine_t;

// Counts for one region: layout parents, rows registered directly under them, assoc entries beyond
// those rows, named geometries, and how many of those are switched on.
struct region_size_t {
    std::size_t parents = 0, rows = 0, attached = 0, named = 0, named_on = 0;
};

// A fresh engine and pool per call keep one region's counts from mixing with another's.
region_size_t count_region(void (*builder)(layout_table_t&)) {
    hierarhic_control_resizer_t engine;
    control_pool_t pool;
    layout_table_t t(engine, pool.finder());
    builder(t);
    region_size_t r;
    r.parents = engine.parents().size();
    for (const auto& [p, resizer] : engine.parents()) {
        r.rows += resizer.children().size();
        for (const auto& [key, pair] : resizer.named_geometries().all()) {
            ++r.named;
            if (pair.on()) ++r.named_on;
        }
    }
    // Whatever the assoc list holds beyond the rows counts as attached, so the left panel's
    // expected 24 rows and 3 attached need 27 entries.
    r.attached = engine.assoc_list().size() - r.rows;
    return r;
}

}  // namespace

TEST(FrameLayout, RegistersEveryRowWithoutProblems) {
    frame_t f;
    // Each problem fails on its own line, so every bad row is named rather than only counted.
    for (const std::string& p : f.table.problems()) ADD_FAILURE() << p;
    for (const std::string& p : f.engine.problems()) ADD_FAILURE() << p;
}

// At 800 x 600 the sides are 130 wide and the down panel 80 high, leaving the tabs 800 − 2 × 130 =
// 540 wide and 600 − 80 = 520 high; at 640 x 480 every figure scales by 0.8 (104, 64, 416); by
// 1169 x 900 the sides have reached 190 and the down panel 120.
TEST(FrameLayout, TilesTheClientAreaAtTheTellingSizes) {
    const struct {
        int w, h;
        QRect left, right, down, tab;
    } cases[] = {
        {800, 600, {0, 0, 130, 520}, {670, 0, 130, 520}, {0, 520, 800, 80}, {130, 0, 540, 520}},
        {1280,
         1024,
         {0, 0, 190, 904},
         {1090, 0, 190, 904},
         {0, 904, 1280, 120},
         {190, 0, 900, 904}},
        {640, 480, {0, 0, 104, 416}, {536, 0, 104, 416}, {0, 416, 640, 64}, {104, 0, 432, 416}},
        // Between the breakpoints: side 178.78 wide, down 110.67 high at 719.33; the regions
        // meet at their truncated edges, so they still tile the client area.
        {1100, 830, {0, 0, 178, 719}, {921, 0, 179, 719}, {0, 719, 1100, 111}, {178, 0, 743, 719}},
        // Beyond the design maximum the side and down panels keep their size.
        {1600,
         1200,
         {0, 0, 190, 1080},
         {1410, 0, 190, 1080},
         {0, 1080, 1600, 120},
         {190, 0, 1220, 1080}},
        {1169, 900, {0, 0, 190, 780}, {979, 0, 190, 780}, {0, 780, 1169, 120}, {190, 0, 789, 780}},
    };
    frame_t f;
    for (const auto& c : cases) {
        f.evaluate_at(c.w, c.h);
        EXPECT_EQ(f.rect("LeftPanel"), c.left) << c.w << "x" << c.h;
        EXPECT_EQ(f.rect("RightPanel"), c.right) << c.w << "x" << c.h;
        EXPECT_EQ(f.rect("DownPanel"), c.down) << c.w << "x" << c.h;
        for (const char* tab : tab_pages) EXPECT_EQ(f.rect(tab), c.tab) << tab << " " << c.w;
    }
}

// Expected counts per region, in region_size_t order: parents, rows, attached, named, named
// switched on.
TEST(FrameLayout, HasTheRegionSizesOfItsTables) {
    const struct {
        const char* name;
        void (*builder)(layout_table_t&);
        region_size_t want;
    } cases[] = {
        {"left", layout_left_panel, {5, 24, 3, 8, 2}},
        {"right", layout_right_panel, {3, 11, 7, 0, 0}},
        {"down", layout_down_panel, {5, 24, 28, 6, 0}},
    };
    for (const auto& c : cases) {
        const region_size_t got = count_region(c.builder);
        EXPECT_EQ(got.parents, c.want.parents) << c.name;
        EXPECT_EQ(got.rows, c.want.rows) << c.name;
        EXPECT_EQ(got.attached, c.want.attached) << c.name;
        EXPECT_EQ(got.named, c.want.named) << c.name;
        EXPECT_EQ(got.named_on, c.want.named_on) << c.name;
    }
    // The main panels are registered apart from the regions, all under the one ClientArea parent.
    hierarhic_control_resizer_t engine;
    control_pool_t pool;
    layout_table_t t(engine, pool.finder());
    layout_main_panels(t, pool.get("ClientArea"));
    EXPECT_EQ(engine.parents().size(), 1u);
    EXPECT_EQ(engine.assoc_list().size(), 11u);  // 4 rows, 7 pages attached
}

// Checks single rows from each region and from nested groups and panels at the design size 800 x
// 600.
TEST(FrameLayout, PlacesTheTellingRowsAtTheDesignSize) {
    frame_t f;
    f.evaluate_at(800, 600);
    EXPECT_EQ(f.rect("ButtonLeftPanelParameters"), QRect(0, 0, 130, 35));
    EXPECT_EQ(f.rect("ButtonLeftPanelAdvanced"), QRect(0, 175, 130, 35));
    EXPECT_EQ(f.rect("GroupBoxLeftPanelOBD"), QRect(0, 224, 130, 113));
    EXPECT_EQ(f.rect("GroupBoxLeftPanelLambda2"), QRect(65, 340, 65, 180));
    EXPECT_EQ(f.rect("LabelLeftPanelOBDKind").top(), 16);
    EXPECT_EQ(f.rect("GroupBoxLeftPanelOBDCorrection").top(), 42);
    EXPECT_EQ(f.rect("PanelRightPanelPressure"), QRect(0, 165, 130, 165));
    EXPECT_EQ(f.rect("Ab180MeterRightPanelPressure"), QRect(0, 5, 215, 130));
    EXPECT_EQ(f.rect("LabelRightPanelGasTemp"), QRect(0, 12, 65, 12));
    EXPECT_EQ(f.rect("PanelDownPanelBeforeClips"), QRect(0, 2, 734, 64));
    EXPECT_EQ(f.rect("ImageDownPanelClips"), QRect(734, 3, 64, 64));
    EXPECT_EQ(f.rect("ProgressBarDownPanel"), QRect(0, 70, 800, 10));
    EXPECT_EQ(f.rect("AbLEDDownPanelError"), QRect(10, 8, 159, 25));
    EXPECT_EQ(f.rect("GroupBoxDownPanelInjectorsTimers"), QRect(176, 0, 489, 64));
    EXPECT_EQ(f.rect("PanelDownPanelInjectorsTimers1_4"), QRect(6, 16, 286, 41));
    EXPECT_EQ(f.rect("Panel3InjectorTime"), QRect(194, 0, 44, 41));
    EXPECT_EQ(f.rect("Panel8InjectorTime"), QRect(440, 16, 44, 41));
    EXPECT_EQ(f.rect("EditLPG7InjectorTime"), f.rect("EditLPG1InjectorTime"));

    // Index 3 of the lamp's horizontal stream lies beyond the font at index 2; truncated, it must
    // be 18 at this size.
    const simple_assoc_t* lamp = f.engine.entry(f.pool.find("AbLEDDownPanelError"));
    EXPECT_EQ(layout_trunc(lamp->streams->horizontal().value(3)), 18);
}

// As the height grows at width 1000, the clips picture stays 64 x 64 with 2 pixels to its right,
// the strip stays 10 high on the panel's bottom edge, and the before-clips panel ends where the
// picture's gap begins.
TEST(FrameLayout, KeepsTheDownPanelsFixedPartsAboveTheSmallestKeys) {
    frame_t f;
    for (int h : {600, 750, 900, 1024, 1200}) {
        f.evaluate_at(1000, h);
        const QRect down = f.rect("DownPanel");
        const QRect clips = f.rect("ImageDownPanelClips");
        const QRect strip = f.rect("ProgressBarDownPanel");
        EXPECT_EQ(clips.size(), QSize(64, 64)) << h;
        EXPECT_EQ(clips.left(), down.width() - 66) << h;
        EXPECT_EQ(strip.height(), 10) << h;
        EXPECT_EQ(strip.top() + strip.height(), down.height()) << h;
        EXPECT_EQ(f.rect("PanelDownPanelBeforeClips").width(), down.width() - 66) << h;
    }
}

// The fixture starts in the Duro arrangement; switching to Pikar and back must restore the Duro
// rectangles exactly, so a switch leaves nothing behind from the other family.
TEST(FrameLayout, StartsInTheDuroArrangementAndSwitchesByFamily) {
    frame_t f;
    f.evaluate_at(800, 600);
    EXPECT_EQ(f.rect("GroupBoxLeftPanelOBD"), QRect(0, 224, 130, 113));
    EXPECT_EQ(f.rect("GroupBoxDownPanelInjectorsTimers").width(), 489);

    f.family(false);
    // Rectangles are read only after a fresh evaluation, not straight after the switch.
    f.engine.evaluate();
    EXPECT_EQ(f.rect("GroupBoxLeftPanelOBD"), QRect(0, 248, 130, 272));
    EXPECT_EQ(f.rect("LabelLeftPanelOBDKind").top(), 16);
    EXPECT_EQ(f.rect("GroupBoxLeftPanelOBDCorrection"), QRect(4, 42, 121, 67));
    EXPECT_EQ(f.rect("GroupBoxLeftPanelOBDLambda"), QRect(4, 112, 121, 153));
    // The before-clips panel spans the whole width for family Pikar, so the injector-time
    // group, keyed by that panel, sits at 279 and is 323 wide; its block of four still fits.
    EXPECT_EQ(f.rect("PanelDownPanelBeforeClips").width(), 800);
    const QRect group = f.rect("GroupBoxDownPanelInjectorsTimers");
    EXPECT_EQ(group, QRect(279, 0, 323, 64));
    const QRect block = f.rect("PanelDownPanelInjectorsTimers1_4");
    EXPECT_LE(block.left() + block.width(), group.width());

    f.family(true);
    f.engine.evaluate();
    EXPECT_EQ(f.rect("GroupBoxLeftPanelOBD"), QRect(0, 224, 130, 113));
    EXPECT_EQ(f.rect("GroupBoxDownPanelInjectorsTimers"), QRect(176, 0, 489, 64));
    EXPECT_EQ(f.rect("PanelDownPanelInjectorsTimers1_4"), QRect(6, 16, 286, 41));
}

// The named bar geometry lives on the Lambda1 group and is evaluated with it: 14 and 5 at the
// design size, and its first value rises to 20 once the group is 95 wide.
TEST(FrameLayout, EvaluatesTheBarGeometriesWithTheirGroups) {
    frame_t f;
    f.evaluate_at(800, 600);
    const switch_size_stream_pair_t& probes =
        f.engine.parent(f.pool.find("GroupBoxLeftPanelLambda1")).named("AbVBarLeftPanelLambda");
    EXPECT_EQ(layout_trunc(probes.horizontal().value(0)), 14);
    EXPECT_EQ(layout_trunc(probes.horizontal().value(1)), 5);
    f.evaluate_at(1280, 1024);  // the group is 95 wide
    EXPECT_EQ(layout_trunc(probes.horizontal().value(0)), 20);
}

// The predicate skips every control whose name starts with Ab180Meter; both families are checked
// at 800 x 600.
TEST(FrameLayout, KeepsEveryChildInsideItsParentAtTheDesignSizeButTheDials) {
    frame_t f;
    const auto dial = [](const QObject* c) { return layout_name(c).rfind("Ab180Meter", 0) == 0; };
    for (bool duro : {true, false}) {
        f.family(duro);
        for (const std::string& p : f.engine.controls_outside(800, 600, dial)) ADD_FAILURE() << p;
    }
    // The dials' rows are the registered ones, wider than their panels.
    const std::vector<std::string> unskipped = f.engine.controls_outside(800, 600);
    // Without the predicate exactly two controls fall outside, the first a right-panel dial.
    ASSERT_EQ(unskipped.size(), 2u);
    EXPECT_EQ(unskipped[0].rfind("Ab180MeterRightPanel", 0), 0u);
}
