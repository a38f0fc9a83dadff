/*
 * Tests a scope plot in which multiscope_t keeps named axes (groups) sorted by name. Each group
 * maps values through its range onto the plot height and owns channels keyed by address. Each
 * channel keeps a sliding window of its newest samples. The fixture sets the size and sample count
 * and then calls update_x, so the plot's buffer of sample x positions matches them. The drawing
 * tests paint onto a TBitmap and count pixels of given colours in its QImage, and the last test
 * checks the silver mesh of plot_background_t.
 */
#include "plots/multiscope.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>
#include <limits>

#include "platform/canvas.h"
#include "scopes/plot_background.h"

namespace {

// Identities of channels, as the tab's check boxes give them.
std::array<int, 8> boxes;
// Each index gives a distinct, stable address inside boxes, so a key names one channel; higher
// indices have higher addresses, which lets the colour test make key order differ from creation
// order.
scope_key_t key(int i) {
    return &boxes[static_cast<std::size_t>(i)];
}

// A plot of one pixel column per sample, as the painters leave it.
struct plot_fixture_t {
    multiscope_t plot;
    // update_x runs last so the buffer of sample x positions reflects the width and sample count
    // just set; a shift of true moves only groups that already exist, and there are none yet.
    plot_fixture_t(int width, int height, int samples) {
        plot.set_size({width, height});
        plot.set_samples(samples);
        plot.set_origin({0, 0}, true);
        plot.update_x();
    }
    // Every call sets the group's range again, so a later call for the same group with another
    // range changes how all its channels are scaled.
    scope_data_t& channel(const char* group, int box, rpoint2d_t range = {0, 100}) {
        multiscope_group_t& g = plot.group(group);
        g.set_range(range);
        return g.channel(key(box));
    }
};

// Walks from newest(count - 1), the oldest stored value, down to newest(0), so the result reads
// oldest first, in the order the values were added.
std::vector<long double> window(const scope_data_t& c) {
    std::vector<long double> w;
    for (int k = c.count() - 1; k >= 0; --k) w.push_back(c.newest(k));
    return w;
}

using values_t = std::vector<long double>;

TEST(ScopeData, SlidesItsWindowOverTheNewestSamplesAndDropsDeadOnesInOneMove) {
    plot_fixture_t f(3, 10, 3);
    scope_data_t& c = f.channel("A", 0);
    struct step_t {
        int adds;
        values_t window;
        int start;
        std::size_t stored;
    };
    // With three samples the store grows to six values while start() advances past dead ones; the
    // seventh add moves the live values 5, 6, 7 to the front at once, so start() drops to 0 and
    // both stores hold three.
    const step_t steps[] = {
        {1, {1}, 0, 1},       {2, {1, 2}, 0, 2},    {3, {1, 2, 3}, 0, 3}, {4, {2, 3, 4}, 1, 4},
        {5, {3, 4, 5}, 2, 5}, {6, {4, 5, 6}, 3, 6}, {7, {5, 6, 7}, 0, 3},
    };
    int added = 0;
    for (const step_t& s : steps) {
        while (added < s.adds) c.add(++added);
        EXPECT_EQ(window(c), s.window) << s.adds;
        EXPECT_EQ(c.start(), s.start) << s.adds;
        EXPECT_EQ(c.values().size(), s.stored) << s.adds;
        EXPECT_EQ(c.positions().size(), s.stored) << s.adds;
    }
}

TEST(ScopeData, AddsWithoutAllocatingUpToTenThousandSamples) {
    plot_fixture_t f(10000, 10, 10000);
    scope_data_t& c = f.channel("A", 0);
    // Pointers taken before the first add must still match after 35000 adds, so the stores never
    // reallocate; their size never exceeds twice the sample count.
    const auto* values = c.values().data();
    const auto* positions = c.positions().data();
    for (int i = 0; i < 35000; ++i) {
        c.add(i);
        ASSERT_LE(c.values().size(), 20000u);
    }
    EXPECT_EQ(c.values().data(), values);
    EXPECT_EQ(c.positions().data(), positions);
    EXPECT_EQ(c.count(), 10000);
    EXPECT_EQ(c.newest(0), 34999);
    // The window keeps the last 10000 of 0 to 34999, so the oldest is 34999 - 9999 = 25000.
    EXPECT_EQ(c.newest(9999), 25000);
}

TEST(ScopeData, FollowsALoweredOrRaisedSampleCountAtTheNextAdd) {
    plot_fixture_t f(100, 10, 100);
    scope_data_t& c = f.channel("A", 0);
    for (int i = 1; i <= 150; ++i) c.add(i);
    // Lowering the count trims nothing by itself; the add of 151 cuts the window to the ten newest
    // values, 142 to 151.
    f.plot.set_samples(10);
    c.add(151);
    EXPECT_EQ(window(c), (values_t{142, 143, 144, 145, 146, 147, 148, 149, 150, 151}));
    // Raised again: the window grows by one value per add; dropped values stay dropped.
    f.plot.set_samples(12);
    c.add(152);
    EXPECT_EQ(c.count(), 11);
    EXPECT_EQ(c.newest(10), 142);
}

TEST(ScopeData, ReportsTheNewestOfEqualExtremesCountedFromTheNewest) {
    plot_fixture_t f(10, 10, 10);
    scope_data_t& c = f.channel("A", 0);
    c.add(4);
    scope_data_t::extremes_t e = c.extremes();
    EXPECT_EQ(e.min, 4);
    EXPECT_EQ(e.max, 4);
    EXPECT_EQ(e.min_position, 0);
    EXPECT_EQ(e.max_position, 0);

    c.clear();
    // Read newest first the values are 5, 7, 7, 2, 2, so positions 1 and 2 hold the maximum and 3
    // and 4 the minimum; the lower position, the newer value, is reported.
    for (long double v : {2, 2, 7, 7, 5}) c.add(v);
    e = c.extremes();
    EXPECT_EQ(e.max, 7);
    EXPECT_EQ(e.max_position, 1);
    EXPECT_EQ(e.min, 2);
    EXPECT_EQ(e.min_position, 3);
}

TEST(ScopeData, ShowingOrHidingEmptiesTheTraceAndHidingForgetsItsColour) {
    plot_fixture_t f(10, 10, 10);
    multiscope_group_t& g = f.plot.group("A");
    scope_data_t& c = g.channel(key(0));
    EXPECT_EQ(&g.channel(key(0)), &c);
    EXPECT_FALSE(c.visible());
    EXPECT_EQ(c.count(), 0);
    EXPECT_FALSE(g.has_visible());
    EXPECT_EQ(g.first_visible_color(), TColor());

    c.set_visible(true);
    c.set_color(clRed);
    c.add(1);
    c.add(2);
    EXPECT_TRUE(g.has_visible());
    EXPECT_EQ(g.first_visible_color(), clRed);
    // Showing an already shown channel still empties it but keeps its colour; hiding it then
    // resets the colour to the default.
    c.set_visible(true);
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(c.color(), clRed);
    c.set_visible(false);
    EXPECT_EQ(c.color(), TColor());
    // A hidden channel still stores what it is given.
    c.add(3);
    EXPECT_EQ(c.count(), 1);
}

TEST(MultiscopeGroup, NormalisesFromTheTopOfItsRangeAndHoldsValuesAtItsEnds) {
    multiscope_t plot;
    multiscope_group_t& rpm = plot.group("RPM");
    rpm.set_range({0, 8000});
    multiscope_group_t& temp = plot.group("Temperature");
    temp.set_range({-10, 90});
    multiscope_group_t& empty = plot.group("Empty");
    empty.set_range({5, 5});
    struct case_t {
        const multiscope_group_t* g;
        long double value;
        long double position;
    };
    // Position is (top - value) / (top - bottom), clamped to 0..1: 2000 gives (8000 - 2000) / 8000
    // = 0.75, and 40 on -10..90 gives 50 / 100 = 0.5; NaN and a range without height give 0.
    const case_t cases[] = {
        {&rpm, 8000, 0},     {&rpm, 0, 1},
        {&rpm, 9000, 0},     {&rpm, -100, 1},
        {&rpm, 2000, 0.75L}, {&rpm, std::numeric_limits<long double>::quiet_NaN(), 0},
        {&temp, 40, 0.5L},   {&empty, 3, 0},
        {&empty, 7, 0},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(c.g->normalize(c.value), c.position) << c.g->name() << " " << double(c.value);
}

TEST(MultiscopeGroup, PutsTickPointsAtTheValuesHeightBelowItsOffset) {
    plot_fixture_t f(300, 200, 300);
    multiscope_group_t& g = f.plot.group("A");
    g.set_range({0, 10});
    f.plot.set_origin({0, 20}, true);
    // 2.5 on 0..10 normalises to 0.75, which times the 200-pixel height is 150; the group offset
    // of 20 from the shifted origin makes 170. The other two points are the first one moved by
    // each offset: (47 + 6, 170) and (47 + 10, 170 - 7).
    const std::array<QPoint, 3> p = g.tick_points(2.5L, 47, {6, 0}, {10, -7});
    EXPECT_EQ(p[0], QPoint(47, 150 + 20));
    EXPECT_EQ(p[1], QPoint(53, 170));
    EXPECT_EQ(p[2], QPoint(57, 163));
    // Truncated toward zero: 1/3 of 200 is 66.67.
    EXPECT_EQ(g.tick_points(10.0L / 3 * 2, 0, {0, 0}, {0, 0})[0].y(), 66 + 20);
}

TEST(Multiscope, KeepsItsAxesInByteOrderOfTheirNames) {
    multiscope_t plot;
    for (const char* name :
         {"Temperature", "RPM", "Presure", "Lambda2", "Lambda", "Lambda1", "InjectorTime"})
        plot.group(name);
    // Asking again for an existing name returns that group, so the count stays at seven.
    plot.group("RPM");
    ASSERT_EQ(plot.group_count(), 7u);
    // Plain byte comparison puts a name before its longer extensions (Lambda, Lambda1, Lambda2)
    // and P before R.
    const char* order[] = {"InjectorTime", "Lambda", "Lambda1",    "Lambda2",
                           "Presure",      "RPM",    "Temperature"};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(plot.group_at(i).name(), order[i]);
}

TEST(Multiscope, SpreadsOneSamplePositionPerPixelColumnFromTheLeft) {
    plot_fixture_t f(100, 100, 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(f.plot.buffer()[i].x(), i);
    // Fewer samples than pixels: the last point a step left of the right edge.
    f.plot.set_origin({10, 0}, true);
    f.plot.set_samples(3);
    f.plot.update_x();
    ASSERT_EQ(f.plot.buffer().size(), 3u);
    EXPECT_EQ(f.plot.buffer()[0].x(), 10);
    // Three samples across 100 pixels step by 33 from the origin's x of 10, giving 10, 43 and 76.
    EXPECT_EQ(f.plot.buffer()[1].x(), 43);
    EXPECT_EQ(f.plot.buffer()[2].x(), 76);
}

TEST(Multiscope, APlotWithoutWidthKeepsOneSample) {
    plot_fixture_t f(0, 100, 0);
    // A width of 0 would allow no sample, so the count is held at 1, as it is for -5 below; the
    // window then keeps only the newest of five adds.
    EXPECT_EQ(f.plot.samples(), 1);
    ASSERT_EQ(f.plot.buffer().size(), 1u);
    scope_data_t& c = f.channel("A", 0);
    c.set_visible(true);
    for (int i = 0; i < 5; ++i) c.add(i);
    EXPECT_EQ(window(c), values_t{4});
    TBitmap bmp;
    bmp.SetSize(1, 100);
    f.plot.draw(bmp, true);
    f.plot.set_samples(-5);
    EXPECT_EQ(f.plot.samples(), 1);
}

TEST(Multiscope, MovesOnlyTheAxesThatExistedWhenTheOriginMoved) {
    plot_fixture_t f(300, 200, 300);
    scope_data_t& before = f.channel("A", 0, {0, 2});
    f.plot.set_origin({0, 20}, true);
    scope_data_t& after = f.channel("B", 1, {0, 2});
    before.add(1);
    after.add(1);
    // 1 on 0..2 is half of 200 pixels, which is 100. Only the group that existed when the origin
    // moved by 20 took that offset, giving 120; B, made afterwards, stays at 100.
    EXPECT_EQ(before.points()[0], QPoint(0, 120));
    EXPECT_EQ(after.points()[0], QPoint(0, 100));
    // Without shift only the origin changes.
    f.plot.set_origin({0, 50}, false);
    EXPECT_EQ(before.group().offset(), 20);
}

TEST(Multiscope, HandsColoursOutInCreationOrderWhateverTheKeys) {
    multiscope_t plot;
    // Keys whose addresses fall in the opposite order to their creation.
    multiscope_group_t& g = plot.group("G");
    for (int i = 7; i >= 0; --i) g.channel(key(i)).set_visible(true);
    g.channel(key(5)).set_visible(false);
    g.channel(key(5)).set_color(clYellow);
    plot.group("A").channel(key(0)).set_visible(true);
    const TColor colours[] = {clGreen, clRed, clFuchsia, clBlue};
    // Colours go out by group in name order (A before G, though A was made later), then by
    // creation order within a group, skipping hidden channels, until the list runs out.
    plot.set_colors({std::begin(colours), std::end(colours)});
    EXPECT_EQ(plot.group("A").channel(key(0)).color(), clGreen);
    EXPECT_EQ(g.channel(key(7)).color(), clRed);
    EXPECT_EQ(g.channel(key(6)).color(), clFuchsia);
    EXPECT_EQ(g.channel(key(5)).color(), clYellow);  // hidden: skipped
    EXPECT_EQ(g.channel(key(4)).color(), clBlue);
    // The list is used up: the rest keep what they had.
    EXPECT_EQ(g.channel(key(3)).color(), TColor());
    EXPECT_EQ(g.first_visible_color(), clRed);
}

TEST(Multiscope, FindsTheAxesWithShownTraces) {
    multiscope_t plot;
    for (const char* name : {"A", "B", "C", "D"}) plot.group(name).channel(key(0));
    std::size_t at = 0;
    // With nothing shown, next_visible returns false and leaves the index at the group count.
    EXPECT_FALSE(plot.next_visible(at));
    EXPECT_EQ(at, 4u);
    plot.group("B").channel(key(0)).set_visible(true);
    plot.group("D").channel(key(0)).set_visible(true);
    at = 0;
    ASSERT_TRUE(plot.next_visible(at));
    EXPECT_EQ(at, 1u);
    // The search starts at the given index itself, so the caller steps past a found group before
    // asking again.
    ++at;
    ASSERT_TRUE(plot.next_visible(at));
    EXPECT_EQ(at, 3u);
    ++at;
    EXPECT_FALSE(plot.next_visible(at));
}

TEST(Multiscope, ClearEmptiesEveryTraceButKeepsShownStatesAndColours) {
    plot_fixture_t f(10, 10, 10);
    scope_data_t& c = f.channel("A", 0);
    c.set_visible(true);
    c.set_color(clBlue);
    c.add(1);
    f.plot.clear();
    EXPECT_EQ(c.count(), 0);
    EXPECT_TRUE(c.visible());
    EXPECT_EQ(c.color(), clBlue);
}

// ---- drawing ----

int count_colour(const QImage& img, const QColor& c, QRect in = {}) {
    if (in.isNull()) in = img.rect();
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) n += img.pixelColor(x, y) == c;
    return n;
}

struct drawing_t : plot_fixture_t {
    TBitmap bmp;
    drawing_t(int w, int h) : plot_fixture_t(w, h, w) {
        bmp.SetSize(w, h);
        bmp.Canvas.Font.Height = 13;
    }
};

TEST(MultiscopeDraw, LeavesThePreparedBitmapAloneWithoutShownTraces) {
    drawing_t d(100, 100);
    scope_data_t& hidden = d.channel("A", 0);
    hidden.add(50);
    d.bmp.Canvas.Brush.Color = clYellow;
    d.bmp.Canvas.FillRect(0, 0, 100, 100);
    const QImage before = d.bmp.image();
    d.plot.draw(d.bmp, true);
    EXPECT_EQ(d.bmp.image(), before);
}

TEST(MultiscopeDraw, DrawsTheTraceNewestLeftAndMarksItsExtremes) {
    drawing_t d(200, 100);
    scope_data_t& c = d.channel("A", 0, {0, 100});
    c.set_visible(true);
    c.set_color(clBlue);
    // Oldest first: 50 ... 50, a peak of 90 and a dip of 10, then 50 again.
    for (int i = 0; i < 40; ++i) c.add(i == 10 ? 90 : i == 30 ? 10 : 50);
    // Range 0..100 on 100 pixels puts 50 at y 50, 90 at y 10 and 10 at y 90; the value added i-th
    // lands at x 39 - i.
    d.plot.draw(d.bmp, true);
    const QImage img = d.bmp.image();
    // Newest at x 0: the flat part at y 50 is blue from the left edge.
    EXPECT_EQ(img.pixelColor(3, 50), QColor(Qt::blue));
    // The peak is the 30th newest value (x 29), the dip the 10th (x 9). The squares are the
    // only red and green; their columns left of the labels show whole.
    const QRect dip_square(9 - 2, 90 - 1, 4, 4);
    // Both squares span x - 2 to x + 1; the red one around the dip runs from y - 1 to y + 2, and
    // the green one around the peak from y - 3 to y.
    const QRect peak_square(29 - 2, 10 - 3, 4, 4);
    const QColor green(0, 128, 0);
    EXPECT_EQ(count_colour(img, Qt::red), count_colour(img, Qt::red, dip_square));
    EXPECT_EQ(count_colour(img, green), count_colour(img, green, peak_square));
    // Dropping the two right columns leaves a 2 by 4 block, and all 8 of its pixels are in the
    // mark's colour.
    EXPECT_EQ(count_colour(img, Qt::red, dip_square.adjusted(0, 0, -2, 0)), 8);
    EXPECT_EQ(count_colour(img, green, peak_square.adjusted(0, 0, -2, 0)), 8);
    // Nothing beyond the oldest value between the labels.
    EXPECT_EQ(count_colour(img, Qt::blue, QRect(41, 20, 159, 60)), 0);
}

TEST(MultiscopeDraw, NarrowsTracesToALoweredSampleCountBeforeDrawing) {
    drawing_t d(300, 100);
    scope_data_t& c = d.channel("A", 0);
    c.set_visible(true);
    for (int i = 0; i < 300; ++i) c.add(50);
    d.plot.set_samples(200);
    d.plot.update_x();
    // No add happens between lowering the count and drawing, so draw itself cuts the window from
    // 300 values to 200.
    d.plot.draw(d.bmp, false);
    EXPECT_EQ(c.count(), 200);
    EXPECT_EQ(window(c).size(), 200u);
}

TEST(MultiscopeDraw, WritesTheNameOneFontHeightAboveAOnePointTrace) {
    drawing_t d(100, 100);
    scope_data_t& c = d.channel("A", 0, {0, 100});
    c.set_visible(true);
    c.set_color(clRed);
    c.set_name("Pressure");
    c.add(40);  // y 60
    d.plot.draw(d.bmp, false);
    const QImage img = d.bmp.image();
    // The text lies in the cell from y 47 to 60; one point draws no line.
    const int inked = d.bmp.Width() * d.bmp.Height() - count_colour(img, Qt::white);
    EXPECT_GT(inked, 0);
    const QRect cell(0, 47, 100, 13);
    // All ink lies within the 13 rows that end at the point's y of 60, so the name is the only
    // thing drawn: there is no line and, with marks off, no squares.
    EXPECT_EQ(cell.width() * cell.height() - count_colour(img, Qt::white, cell), inked);
}

TEST(MultiscopeDraw, PutsBothMarksOfAFlatTraceAtItsNewestPoint) {
    drawing_t d(100, 100);
    scope_data_t& c = d.channel("A", 0, {0, 100});
    c.set_visible(true);
    c.set_color(clBlue);
    for (int i = 0; i < 10; ++i) c.add(50);
    d.plot.draw(d.bmp, true);
    const QImage img = d.bmp.image();
    // Both squares at the left edge (columns -2 to 1, the green one drawn last).
    EXPECT_EQ(count_colour(img, Qt::red), count_colour(img, Qt::red, QRect(0, 51, 2, 2)));
    EXPECT_GT(count_colour(img, Qt::red), 0);
    const QColor green(0, 128, 0);
    EXPECT_EQ(count_colour(img, green), count_colour(img, green, QRect(0, 47, 2, 4)));
    EXPECT_GT(count_colour(img, green), 0);
}

}  // namespace

namespace {

// Rows (or columns) that hold a silver dot.
std::vector<int> mesh_lines(const QImage& img, bool rows) {
    std::vector<int> lines;
    const int n = rows ? img.height() : img.width();
    const int m = rows ? img.width() : img.height();
    for (int i = 0; i < n; ++i) {
        int silver = 0;
        for (int j = 0; j < m; ++j)
            silver += (rows ? img.pixelColor(j, i) : img.pixelColor(i, j)) == QColor(192, 192, 192);
        // A row counts as a mesh line when more than a quarter of it is silver, so a dotted line
        // is found while a row with a few silver pixels is not.
        if (silver > m / 4) lines.push_back(i);
    }
    return lines;
}

TEST(PlotBackground, LaysTheMeshEveryFortyPixelsOverTheWholeBitmap) {
    plot_background_t background;
    TBitmap bmp;
    bmp.SetSize(40, 200);
    bmp.Canvas.Pen = TPen{clRed, 3, psDash};
    background.paint(bmp, true);
    EXPECT_EQ(bmp.Canvas.Pen.Style, psSolid);
    EXPECT_EQ(bmp.Canvas.Pen.Width, 1);
    // Lines fall on the last pixel of each 40-pixel block: 39, 79 and so on to 199 down the 200
    // rows, and only 39 across 40 columns; at 39 wide no block completes, so there is no vertical
    // line.
    EXPECT_EQ(mesh_lines(bmp.image(), true), (std::vector<int>{39, 79, 119, 159, 199}));
    EXPECT_EQ(mesh_lines(bmp.image(), false), std::vector<int>{39});
    bmp.SetSize(39, 200);
    background.paint(bmp, true);
    EXPECT_TRUE(mesh_lines(bmp.image(), false).empty());
    // Switched off: plain white, whatever was drawn before.
    bmp.Canvas.Brush.Color = clBlack;
    bmp.Canvas.FillRect(0, 0, 39, 200);
    background.paint(bmp, false);
    EXPECT_EQ(bmp.image().pixelColor(20, 39), QColor(Qt::white));
    EXPECT_EQ(bmp.image().pixelColor(0, 0), QColor(Qt::white));
}

}  // namespace
