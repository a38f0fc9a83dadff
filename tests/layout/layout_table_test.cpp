/*
 * Tests layout_table_t, which registers rows, attachments, copied streams and named geometries by
 * control name, records a problem for a bad name or key and goes on, and works with
 * use_named_geometry to switch a row's axes to a named geometry. Each test finishes the engine
 * before evaluating at a client size it chooses.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "layout_fixture.h"

using layout_test::control_pool_t;
using layout_test::sized_engine_t;

TEST(LayoutTable, RegistersRowsCopiesAndAttachmentsByName) {
    sized_engine_t s;
    control_pool_t pool;
    layout_table_t t(s.engine, pool.finder());
    t.parent("Top").use_client_size();
    t.row("A").h(100, {0, 50, 12}).v(100, {0, 10, 12});
    t.row("B").attach("B2").h_as("A").v(100, {20, 10, 12});
    t.named("CWide", 3, false).h(100, {0, 100, 0});
    t.row("C").h_as("CWide").v(100, {40, 10, 0});
    // set_min(1) flags value 1, so the horizontal result takes the smaller of the two axes'
    // values.
    t.named("Extra", 2, true).h(100, {5, 9}).v(100, {7, 11}).set_min(1);
    s.engine.finish();
    ASSERT_TRUE(t.problems().empty());
    ASSERT_TRUE(s.engine.problems().empty());
    // At width 200 against key 100, B takes A's horizontal stream and doubles to x 0, width 100,
    // while its vertical key matches the height 100 and stays 20, 10; C copies CWide and spans
    // 200.
    s.evaluate_at(200, 100);
    EXPECT_EQ(s.rect(pool.find("B")), QRect(0, 20, 100, 10));
    EXPECT_EQ(s.rect(pool.find("B2")), s.rect(pool.find("B")));
    EXPECT_EQ(s.rect(pool.find("C")), QRect(0, 40, 200, 10));
    const switch_size_stream_pair_t& extra = s.engine.parent(pool.find("Top")).named("Extra");
    EXPECT_EQ(extra.horizontal().value(1), 11);  // min(18, 11)
}

TEST(LayoutTable, NotesMissingControlsAndParentsAndGoesOn) {
    hierarhic_control_resizer_t engine;
    QWidget top;
    top.setObjectName("Top");
    auto* here = new QWidget(&top);
    here->setObjectName("Here");
    layout_table_t t(engine, find_in(&top));
    t.parent("Top").use_client_size();
    t.row("Missing").h(100, {0, 1, 0}).v(100, {0, 1, 0});
    t.row("Here").attach("AlsoMissing").h_as("NotARow").h(100, {0, 1, 0}).v(100, {0, 1, 0});
    t.parent("NoParent");
    t.row("Here").h(100, {0, 1, 0});
    t.parent("Top");
    t.row("Here").h(50, {0, 1, 0});  // a key below the row's last one
    // Problems come in registration order; restating Here under Top adds to its existing stream,
    // so the lower key is refused.
    ASSERT_EQ(t.problems().size(), 5u);
    EXPECT_NE(t.problems()[0].find("Missing: no such control"), std::string::npos);
    EXPECT_NE(t.problems()[1].find("AlsoMissing"), std::string::npos);
    EXPECT_NE(t.problems()[2].find("NotARow"), std::string::npos);
    EXPECT_NE(t.problems()[3].find("NoParent"), std::string::npos);
    EXPECT_NE(t.problems()[4].find("keys must increase"), std::string::npos);
}

// Stand-alone streams are copied into the row; evaluated at their own keys they give the
// registered values unchanged.
TEST(LayoutTable, CopiesAStandAloneTemplateStream) {
    sized_engine_t s;
    control_pool_t pool;
    layout_table_t t(s.engine, pool.finder());
    size_stream_t column(3);
    column.add(540, {164, 95, 13});
    size_stream_t line(3);
    line.add(520, {40, 21, 13});
    t.parent("Top").use_client_size();
    t.row("Field").h_as(column).v_as(line);
    s.engine.finish();
    s.evaluate_at(540, 520);
    EXPECT_EQ(s.rect(pool.find("Field")), QRect(164, 40, 95, 21));
}

TEST(UseNamedGeometry, SwitchesOnlyTheChosenAxes) {
    sized_engine_t s;
    control_pool_t pool;
    layout_table_t t(s.engine, pool.finder());
    t.parent("Top").use_client_size();
    t.named("BoxLow", 3, false).h(100, {50, 50, 0}).v(100, {50, 50, 0});
    t.row("Box").h(100, {0, 10, 0}).v(100, {0, 10, 0});
    s.engine.finish();
    // Only the vertical axis switches first, so Box keeps its own x and width; an unknown geometry
    // name throws instead of being noted as a problem.
    use_named_geometry(s.engine, pool.find("Top"), pool.find("Box"), "BoxLow",
                       layout_axes::vertical);
    s.evaluate_at(100, 100);
    EXPECT_EQ(s.rect(pool.find("Box")), QRect(0, 50, 10, 50));
    use_named_geometry(s.engine, pool.find("Top"), pool.find("Box"), "BoxLow", layout_axes::both);
    s.engine.evaluate();
    EXPECT_EQ(s.rect(pool.find("Box")), QRect(50, 50, 50, 50));
    EXPECT_THROW(use_named_geometry(s.engine, pool.find("Top"), pool.find("Box"), "BoxHigh",
                                    layout_axes::both),
                 layout_error);
}
