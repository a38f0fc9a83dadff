/*
 * Tests size_stream_t, a piecewise-linear map from a key to a fixed count of values: breakpoints
 * are added with rising keys above 0, finish prepares the segments, and evaluate stores the
 * results that value reads. The segment before the first breakpoint runs through the origin and
 * the last one extends past the final breakpoint. Also covers size_stream_pair_t's min flag, the
 * switchable pair and layout_trunc.
 */
#include "layout/size_stream.h"

#include <gtest/gtest.h>

namespace {

// Slope 670 / 800 from the origin, 309 / 369 up to 1169, then 111 / 111 = 1, so 1600 gives 1090 +
// 320 = 1410 and 1000 gives 670 + 200 × 309 / 369 ≈ 837.48.
size_stream_t worked_example() {
    size_stream_t s(1);
    s.add(800, {670}).add(1169, {979}).add(1280, {1090});
    s.finish();
    return s;
}

// Evaluates at the key, then reads value i of that result.
long double at(size_stream_t& s, long double key, unsigned i = 0) {
    s.evaluate(key);
    return s.value(i);
}

}  // namespace

TEST(SizeStream, EvaluatesTheWorkedExample) {
    size_stream_t s = worked_example();
    const struct {
        long double key;
        long double value;
    } cases[] = {{0, 0}, {400, 335}, {800, 670}, {1169, 979}, {1280, 1090}, {1600, 1410}};
    for (const auto& c : cases)
        EXPECT_NEAR(double(at(s, c.key)), double(c.value), 1e-9) << "key " << double(c.key);
    EXPECT_NEAR(double(at(s, 1000)), 837.4797, 1e-4);
    EXPECT_EQ(layout_trunc(at(s, 1000)), 837);
}

// The origin segment sends key 0 to 0, even with negative or large registered values.
TEST(SizeStream, KeyZeroGivesZeroWhateverTheBreakpoints) {
    size_stream_t s(3);
    s.add(50, {7, -3, 12}).add(90, {100, 5, 13});
    s.finish();
    s.evaluate(0);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(s.value(i), 0);
}

TEST(SizeStream, ScalesInProportionBelowTheFirstBreakpoint) {
    size_stream_t s(1);
    s.add(130, {65}).add(190, {80});
    s.finish();
    EXPECT_NEAR(double(at(s, 104)), 52, 1e-9);  // 104 / 130 x 65
}

TEST(SizeStream, GivesExactlyTheRegisteredValueOnEveryBreakpoint) {
    // Slopes such as 489 / 734 are not exact in binary; anchoring each segment at its start
    // keeps a key on a breakpoint from landing a hair below the value.
    size_stream_t s(2);
    const struct {
        int key, a, b;
    } points[] = {{67, 1, 3}, {297, 256, 489}, {734, 489, 297}, {800, 734, 1}, {1169, 979, 1169}};
    for (const auto& p : points) s.add(p.key, {p.a, p.b});
    s.finish();
    for (const auto& p : points) {
        s.evaluate(p.key);
        EXPECT_EQ(s.value(0), p.a) << p.key;
        EXPECT_EQ(s.value(1), p.b) << p.key;
        EXPECT_EQ(layout_trunc(s.value(0)), p.a);
    }
    // And the origin segment, whose slope is v / k.
    size_stream_t t(1);
    t.add(41, {489});
    t.finish();
    EXPECT_EQ(at(t, 41), 489);
}

TEST(SizeStream, ExtendsTheLastSegmentBeyondTheLastBreakpoint) {
    size_stream_t constant(1);
    constant.add(1169, {190}).add(1280, {190});
    constant.finish();
    EXPECT_EQ(at(constant, 1920), 190);

    size_stream_t growing(1);
    growing.add(800, {540}).add(1280, {900});
    growing.finish();
    EXPECT_EQ(at(growing, 1600), 1140);  // 900 + 320 x 0.75
}

// 195 / 130 = 1.5 multiplies each value: 4 → 6, 122 → 183, 16 → 24.
TEST(SizeStream, WithOneBreakpointScalesEveryValueInProportion) {
    size_stream_t s(3);
    s.add(130, {4, 122, 16});
    s.finish();
    s.evaluate(195);
    EXPECT_NEAR(double(s.value(0)), 6, 1e-9);
    EXPECT_NEAR(double(s.value(1)), 183, 1e-9);
    EXPECT_NEAR(double(s.value(2)), 24, 1e-9);
}

TEST(SizeStream, AssignedCopyEvaluatesLikeItsSourceAndStaysIndependent) {
    size_stream_t source = worked_example();
    size_stream_t target(1);
    target.add(10, {10});
    target = source;
    EXPECT_EQ(at(target, 1280), 1090);
    // Changing the source afterwards leaves the copy alone.
    source = size_stream_t(1);
    EXPECT_EQ(at(target, 1600), 1410);
}

// The copy reads 670 without being evaluated itself, so assignment carries the results as well as
// the segments.
TEST(SizeStream, AssignmentCarriesTheLastResults) {
    size_stream_t source = worked_example();
    source.evaluate(800);
    size_stream_t target(1);
    target = source;
    EXPECT_EQ(target.value(0), 670);
}

TEST(SizeStream, RejectsBrokenRegistrations) {
    size_stream_t s(2);
    EXPECT_THROW(s.add(0, {1, 2}), layout_error);  // keys start above 0
    s.add(100, {1, 2});
    EXPECT_THROW(s.add(100, {1, 2}), layout_error);  // equal key
    EXPECT_THROW(s.add(50, {1, 2}), layout_error);   // decreasing key
    EXPECT_THROW(s.add(200, {1}), layout_error);     // wrong count
    s.finish();
    EXPECT_THROW(s.add(300, {1, 2}), layout_error);  // after finishing
    size_stream_t other(3);
    EXPECT_THROW(other = s, layout_error);  // another count
}

// Without breakpoints the values stay 0; before finish the stream still evaluates, 200 + 100 × 1 =
// 250 on the extended last slope and −10 × 0.5 = −5 on the first.
TEST(SizeStream, EvaluatesSafelyWithoutBreakpointsOrBeforeFinishing) {
    size_stream_t empty(2);
    empty.evaluate(500);
    EXPECT_EQ(empty.value(1), 0);

    size_stream_t unfinished(1);
    unfinished.add(100, {50}).add(200, {150});
    EXPECT_EQ(at(unfinished, 300), 250);  // the last segment, extended
    EXPECT_EQ(at(unfinished, -10), -5);   // the first one, below 0
}

TEST(SizeStream, FinishingTwiceChangesNothing) {
    size_stream_t s = worked_example();
    s.finish();
    EXPECT_EQ(at(s, 1600), 1410);
    // Three breakpoints give four segments, origin to 800, 800 to 1169, 1169 to 1280 and beyond; a
    // second finish adds none.
    EXPECT_EQ(s.coeffs(0).size(), 4u);
}

// set_min(2) flags value 2: the horizontal result takes the smaller of the two axes, and the
// vertical keeps its own.
TEST(SizeStreamPair, TakesTheSmallerFontIntoTheHorizontalValueOnly) {
    const struct {
        int h, v, want_h, want_v;
    } cases[] = {{13, 11, 11, 11}, {11, 13, 11, 13}, {12, 12, 12, 12}};
    for (const auto& c : cases) {
        size_stream_pair_t p(3);
        p.set_min(2);
        p.horizontal().add(100, {0, 10, c.h});
        p.vertical().add(100, {0, 10, c.v});
        p.finish();
        p.evaluate(100, 100);
        EXPECT_EQ(p.horizontal().value(2), c.want_h);
        EXPECT_EQ(p.vertical().value(2), c.want_v);
    }
}

TEST(SizeStreamPair, LeavesUnflaggedValuesApart) {
    size_stream_pair_t p(3);
    p.horizontal().add(100, {5, 50, 0});
    p.vertical().add(100, {1, 10, 0});
    p.finish();
    p.evaluate(100, 100);
    EXPECT_EQ(p.horizontal().value(1), 50);
    EXPECT_EQ(p.vertical().value(1), 10);
}

// Switched off, evaluation leaves the values at 0; switched on, key 200 doubles 20 to 40 and key
// 50 halves 30 to 15.
TEST(SwitchSizeStreamPair, SwitchedOffKeepsItsValuesHoweverOftenEvaluated) {
    switch_size_stream_pair_t off(2, false);
    off.horizontal().add(100, {10, 20});
    off.vertical().add(100, {30, 40});
    off.finish();
    for (int i = 0; i < 3; ++i) off.evaluate(200, 200);
    EXPECT_EQ(off.horizontal().value(1), 0);
    EXPECT_EQ(off.vertical().value(0), 0);

    switch_size_stream_pair_t on(2, true);
    on.horizontal().add(100, {10, 20});
    on.vertical().add(100, {30, 40});
    on.finish();
    on.evaluate(200, 50);
    EXPECT_NEAR(double(on.horizontal().value(1)), 40, 1e-9);
    EXPECT_NEAR(double(on.vertical().value(0)), 15, 1e-9);
}

// Truncates toward zero, but a value within a rounding error of a whole number is taken as that
// number, and anything beyond the int range is held at its ends.
TEST(LayoutTrunc, TruncatesTowardZeroAndHoldsAtTheIntRange) {
    EXPECT_EQ(layout_trunc(13.9L), 13);
    EXPECT_EQ(layout_trunc(-0.7L), 0);
    EXPECT_EQ(layout_trunc(-3.9L), -3);
    EXPECT_EQ(layout_trunc(1099.99999999999L), 1100);  // a rounding error, not a fraction
    EXPECT_EQ(layout_trunc(1099.999L), 1099);
    EXPECT_EQ(layout_trunc(1e30L), 2147483647);
    EXPECT_EQ(layout_trunc(-1e30L), -2147483647 - 1);
    // Halves (where rounding to nearest would go the other way), values a noise either side of
    // a whole number, and the ends of the range.
    EXPECT_EQ(layout_trunc(2.5L), 2);
    EXPECT_EQ(layout_trunc(3.5L), 3);
    EXPECT_EQ(layout_trunc(-2.5L), -2);
    EXPECT_EQ(layout_trunc(7.9999999L), 7);
    EXPECT_EQ(layout_trunc(8.0000001L), 8);
    EXPECT_EQ(layout_trunc(-7.9999999L), -7);
    EXPECT_EQ(layout_trunc(-0.0L), 0);
    EXPECT_EQ(layout_trunc(2147483646.7L), 2147483646);
    EXPECT_EQ(layout_trunc(-2147483647.7L), -2147483647);
}
