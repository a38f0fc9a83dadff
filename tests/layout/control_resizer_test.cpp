/*
 * Tests of the hierarchic control resizer. Controls are registered through
 * engine.parent(p).control(c), and rows are added to the horizontal and vertical streams of the
 * stream pair that comes back. Each row is keyed by a breakpoint, and a three-value row reads as
 * position, size and font value. finish() closes registration and gathers problems. After that,
 * the fixture's evaluate_at sizes the top parent and the rectangles are read back. Parents that
 * use the client size take the evaluated size directly, and the other parents take theirs from
 * their own placement.
 */
#include "layout/control_resizer.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <vector>

#include "layout_fixture.h"
#include "platform/ab_led.h"
#include "platform/string_grid.h"

using layout_test::rect_of;
using layout_test::sized_engine_t;

namespace {

// A top-level parent with one child placed at 10% of the client size.
struct one_child_t : sized_engine_t {
    // Plain QObjects are enough, since the engine only keys by pointer and nothing here is applied
    // to a widget.
    QObject top, child;
    one_child_t() {
        // The child row {10, 50, 0} at breakpoint 100 scales with the size, so at 300 x 200 it
        // gives 30, 20, 150, 100.
        child_control_resizer_t& r = engine.parent(&top);
        r.set_use_client_size(true);
        size_stream_pair_t& p = r.control(&child).streams();
        p.horizontal().add(100, {10, 50, 0});
        p.vertical().add(100, {10, 50, 0});
    }
};

}  // namespace

TEST(ChildControlResizer, ChoosesCountAndFlagsByControlClass) {
    TAbLED led;
    TStringGrid grid;
    QLabel label;
    QFrame panel;
    const struct {
        QObject* control;
        unsigned count;
        std::vector<unsigned> flags;
    } cases[] = {{&led, 4, {2, 3}}, {&grid, 5, {2, 4}}, {&label, 3, {2}}, {&panel, 3, {2}}};
    hierarhic_control_resizer_t engine;
    QObject parent;
    for (const auto& c : cases) {
        size_stream_pair_t& p = engine.parent(&parent).control(c.control).streams();
        ASSERT_EQ(p.count(), c.count);
        for (unsigned i = 0; i < c.count; ++i) {
            // An index should carry a nonzero flag exactly when it is listed for that class.
            const bool want = std::find(c.flags.begin(), c.flags.end(), i) != c.flags.end();
            EXPECT_EQ(p.min_flag(i) != 0, want) << layout_name(c.control) << " flag " << i;
        }
    }
}

// Registering the same control twice under one parent must not create a second entry, or the two
// handles would drift apart.
TEST(ChildControlResizer, ReturnsTheSameHandleForTheSameControl) {
    hierarhic_control_resizer_t engine;
    QObject parent, c;
    controls_assoc_t& a = engine.parent(&parent).control(&c);
    controls_assoc_t& b = engine.parent(&parent).control(&c);
    EXPECT_EQ(&a.streams(), &b.streams());
    EXPECT_EQ(engine.assoc_list().size(), 1u);
}

// c is registered first under top and later under second. Only the first pair drives c's
// rectangle, which is the unscaled 1, 3, 2, 4 at 100 x 100. The second pair is still evaluated
// against second's own 100 x 100.
TEST(ChildControlResizer, KeepsAControlOnThePairOfItsFirstRegistration) {
    sized_engine_t s;
    QObject top, second, c;
    s.engine.parent(&top).set_use_client_size(true);
    size_stream_pair_t& first = s.engine.parent(&top).control(&c).streams();
    first.horizontal().add(100, {1, 2, 0});
    first.vertical().add(100, {3, 4, 0});
    // Registered again under another parent, with breakpoints of its own.
    s.engine.parent(&top).control(&second).streams().horizontal().add(100, {0, 100, 0});
    s.engine.parent(&top).control(&second).streams().vertical().add(100, {0, 100, 0});
    size_stream_pair_t& other = s.engine.parent(&second).control(&c).streams();
    other.horizontal().add(100, {50, 50, 0});
    other.vertical().add(100, {50, 50, 0});
    s.engine.finish();
    s.evaluate_at(100, 100);
    EXPECT_EQ(s.engine.entry(&c)->streams, &first);
    EXPECT_EQ(s.rect(&c), QRect(1, 3, 2, 4));
    EXPECT_EQ(rect_of(other), QRect(50, 50, 50, 50));  // evaluated, never applied
}

// Attaching a control that already has its own pair is a no-op, even when repeated, so a keeps its
// streams and the list keeps two entries.
TEST(ControlsAssoc, AttachingAControlThatHasAPairChangesNothing) {
    hierarhic_control_resizer_t engine;
    QObject parent, a, b;
    controls_assoc_t& ha = engine.parent(&parent).control(&a);
    controls_assoc_t& hb = engine.parent(&parent).control(&b);
    hb.attach(&a).attach(&a);
    EXPECT_EQ(engine.assoc_list().size(), 2u);
    EXPECT_EQ(engine.entry(&a)->streams, &ha.streams());
}

// The twins share the child's pair, so both get 30, 20, 150, 100 at 300 x 200.
TEST(ControlsAssoc, AttachedControlsGetTheSameRectangle) {
    one_child_t s;
    QObject twin1, twin2;
    s.engine.parent(&s.top).control(&s.child).attach(&twin1).attach(&twin2);
    s.engine.finish();
    s.evaluate_at(300, 200);
    EXPECT_EQ(s.rect(&twin1), QRect(30, 20, 150, 100));
    EXPECT_EQ(s.rect(&twin2), s.rect(&s.child));
}

// The second add_named call returns the first geometry unchanged, with count 2 and still off.
// Lookups by name match case exactly, so "key" is not found.
TEST(ChildAnonymousResizer, RegisteringAKeyTwiceReturnsTheFirstGeometry) {
    hierarhic_control_resizer_t engine;
    QObject parent;
    switch_size_stream_pair_t& first = engine.parent(&parent).add_named("Key", 2, false);
    switch_size_stream_pair_t& again = engine.parent(&parent).add_named("Key", 5, true);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(again.count(), 2u);
    EXPECT_FALSE(again.on());
    EXPECT_THROW(engine.parent(&parent).named("key"), layout_error);  // keys are case-sensitive
}

// Off templates are skipped during evaluation, so after three passes at 200 the size value is
// still 0 instead of 200.
TEST(HierarhicControlResizer, LeavesSwitchedOffGeometriesAloneWhenEvaluating) {
    one_child_t s;
    switch_size_stream_pair_t& t = s.engine.parent(&s.top).add_named("ChildWide", 3, false);
    t.horizontal().add(100, {0, 100, 0});
    s.engine.finish();
    for (int i = 0; i < 3; ++i) s.evaluate_at(200, 200);
    EXPECT_EQ(t.horizontal().value(1), 0);
}

// The copied stream holds the template's unevaluated zeros until evaluate() runs. The next
// evaluation then gives width 200 (100 of 100 at 200), while the vertical keeps the child's own
// row: 20 and 100.
TEST(HierarhicControlResizer, AppliesACopiedOffTemplateOnlyAfterTheNextEvaluation) {
    one_child_t s;
    switch_size_stream_pair_t& t = s.engine.parent(&s.top).add_named("ChildWide", 3, false);
    t.horizontal().add(100, {0, 100, 0});
    s.engine.finish();
    s.evaluate_at(200, 200);
    size_stream_pair_t& p = s.engine.parent(&s.top).control(&s.child).streams();
    p.horizontal() = t.horizontal();
    EXPECT_EQ(s.rect(&s.child).width(), 0);  // the template was never evaluated
    s.engine.evaluate();
    EXPECT_EQ(s.rect(&s.child), QRect(0, 20, 200, 100));
}

// An on template was evaluated at 100, so copying both streams carries 20, 60, 30, 30 straight
// into the child with no new pass.
TEST(HierarhicControlResizer, ACopiedOnTemplateCarriesItsCurrentValues) {
    one_child_t s;
    switch_size_stream_pair_t& t = s.engine.parent(&s.top).add_named("ChildLow", 3, true);
    t.horizontal().add(100, {20, 30, 0});
    t.vertical().add(100, {60, 30, 0});
    s.engine.finish();
    s.evaluate_at(100, 100);
    size_stream_pair_t& p = s.engine.parent(&s.top).control(&s.child).streams();
    p.horizontal() = t.horizontal();
    p.vertical() = t.vertical();
    EXPECT_EQ(s.rect(&s.child), QRect(20, 60, 30, 30));
}

// At a width of 3200 the halves run 1600, 800, 400, 200 and 100 down the chain. If a child were
// evaluated before its parent in this pass, it would get a stale size.
TEST(HierarhicControlResizer, EvaluatesEveryParentBeforeItsChildren) {
    // A chain five deep: with a single evaluation the innermost control must already have
    // the sizes of this pass, whatever order the parents are stored in.
    sized_engine_t s;
    std::vector<std::unique_ptr<QObject>> chain;
    for (int i = 0; i < 6; ++i) chain.push_back(std::make_unique<QObject>());
    s.engine.parent(chain[0].get()).set_use_client_size(true);
    for (int i = 1; i < 6; ++i) {
        size_stream_pair_t& p =
            s.engine.parent(chain[i - 1].get()).control(chain[i].get()).streams();
        p.horizontal().add(100, {0, 50, 0});  // half of the parent
        p.vertical().add(100, {0, 100, 0});
    }
    s.engine.finish();
    EXPECT_TRUE(s.engine.problems().empty());
    s.evaluate_at(3200, 100);
    EXPECT_EQ(s.rect(chain[5].get()), QRect(0, 0, 100, 100));
    const std::vector<QObject*> order = s.engine.evaluation_order();
    // The five parents must come first in the order, outermost first.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i], chain[i].get());
}

// The box's row at breakpoint 8 gives 3 / 8 of 100, which is 37.5, and its rectangle is truncated
// to 37. The inner row at breakpoint 1 doubles the box's 37.5 to give 75, not 74.
TEST(HierarhicControlResizer, KeysNestedParentsByTheirFractionalSizes) {
    sized_engine_t s;
    QObject top, box, inner;
    s.engine.parent(&top).set_use_client_size(true);
    size_stream_pair_t& b = s.engine.parent(&top).control(&box).streams();
    b.horizontal().add(8, {0, 3, 0});  // 37.5 at 100
    b.vertical().add(8, {0, 3, 0});
    size_stream_pair_t& i = s.engine.parent(&box).control(&inner).streams();
    i.horizontal().add(1, {0, 2, 0});  // twice the parent's width
    i.vertical().add(1, {0, 2, 0});
    s.engine.finish();
    s.evaluate_at(100, 100);
    EXPECT_EQ(s.rect(&box).width(), 37);    // the box is sized to the truncation
    EXPECT_EQ(s.rect(&inner).width(), 75);  // but keys its children by 37.5
}

// Three problems are expected. c has no vertical rows, loose is neither placed nor uses the client
// size, and the named "On" geometry has no vertical rows, so it is reported by its key.
TEST(HierarhicControlResizer, ReportsRowsWithoutBreakpointsAndUnplacedParents) {
    hierarhic_control_resizer_t engine;
    QObject top, c, loose, loose_child;
    engine.parent(&top).set_use_client_size(true);
    engine.parent(&top).control(&c).streams().horizontal().add(10, {1, 1, 0});
    engine.parent(&loose).control(&loose_child).streams().horizontal().add(10, {1, 1, 0});
    engine.parent(&loose).control(&loose_child).streams().vertical().add(10, {1, 1, 0});
    engine.parent(&top).add_named("On", 1, true).horizontal().add(10, {1});
    engine.finish();
    const std::vector<std::string>& p = engine.problems();
    ASSERT_EQ(p.size(), 3u);
    std::string all;
    for (const std::string& s : p) all += s + "\n";
    EXPECT_NE(all.find("no vertical breakpoints"), std::string::npos) << all;
    EXPECT_NE(all.find("neither placed nor the window"), std::string::npos) << all;
    EXPECT_NE(all.find("\"On\""), std::string::npos) << all;
}

// Once finish() has run, any new parent, control or attachment throws, but handles registered
// earlier can still be looked up.
TEST(HierarhicControlResizer, RefusesRegistrationsAfterFinishing) {
    one_child_t s;
    s.engine.finish();
    QObject other;
    EXPECT_THROW(s.engine.parent(&other), layout_error);
    EXPECT_THROW(s.engine.parent(&s.top).control(&other), layout_error);
    EXPECT_THROW(s.engine.parent(&s.top).control(&s.child).attach(&other), layout_error);
    // What was registered before is still given.
    EXPECT_NO_THROW(s.engine.parent(&s.top).control(&s.child));
}

// Twenty controls sit at left positions 0 to 19, and each must be found with its own rectangle.
// top was registered only as a parent, so it has no entry.
TEST(HierarhicControlResizer, FindsEntriesInTheSortedApplyList) {
    sized_engine_t s;
    QObject top;
    std::vector<std::unique_ptr<QObject>> controls;
    s.engine.parent(&top).set_use_client_size(true);
    for (int i = 0; i < 20; ++i) {
        controls.push_back(std::make_unique<QObject>());
        size_stream_pair_t& p = s.engine.parent(&top).control(controls.back().get()).streams();
        p.horizontal().add(100, {i, 1, 0});
        p.vertical().add(100, {0, 1, 0});
    }
    s.engine.finish();
    s.evaluate_at(100, 100);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(s.rect(controls[i].get()).left(), i);
    EXPECT_EQ(s.engine.entry(&top), nullptr);
}
