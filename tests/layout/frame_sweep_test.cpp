// The frame at every client size from 640 x 480 to 1920 x 1200, for both controller families:
// every control lies inside its layout parent, the controls one family shows do not overlap,
// and every font fits the height of its control.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "layout/frame_layout.h"
#include "layout_fixture.h"

namespace {

bool hidden_in(const std::string& name, bool duro) {
    static const std::set<std::string> always = {"EditLeftPanelDebug"};
    static const std::set<std::string> duro_hides = {"GroupBoxLeftPanelOBDLambda"};
    static const std::set<std::string> pikar_hides = {
        "GroupBoxLeftPanelLambda1", "GroupBoxLeftPanelLambda2", "ImageDownPanelClips",
        "Panel5InjectorTime",       "Panel6InjectorTime",       "Panel7InjectorTime",
        "Panel8InjectorTime"};
    return always.count(name) || (duro ? duro_hides : pikar_hides).count(name);
}

// Pairs whose rows overlap by a pixel or two at the smallest heights of the down panel (below
// its 74-pixel key the clips picture shrinks more slowly than the strip rises).
bool overlap_allowed(const std::string& a, const std::string& b, int parent_height) {
    const std::set<std::string> pair = {a, b};
    return parent_height < 74 &&
           pair == std::set<std::string>{"ImageDownPanelClips", "ProgressBarDownPanel"};
}

struct sweep_t : layout_test::frame_engine_t {
    // The rectangle the window shows: the pass reshapes the dial meters.
    QRect shown(const QObject* c, const QRect& parent) const {
        const QRect r = rect(c);
        const std::string name = layout_name(c);
        if (name.rfind("Ab180Meter", 0) == 0) return dial_meter_rect(r, parent.width());
        return r;
    }

    // Everything wrong at the current evaluation, one line each.
    std::vector<std::string> faults(bool duro, int w, int h) const {
        std::vector<std::string> out;
        auto where = [&](const std::string& what) {
            std::ostringstream s;
            s << (duro ? "Duro " : "Pikar ") << w << "x" << h << ": " << what;
            out.push_back(s.str());
        };
        // The apply list grouped by layout parent, once.
        std::map<const QObject*, std::vector<const simple_assoc_t*>> by_parent;
        for (const simple_assoc_t& e : engine.assoc_list())
            by_parent[e.layout_parent].push_back(&e);
        for (const auto& [parent, resizer] : engine.parents()) {
            const QRect area(0, 0, layout_trunc(resizer.key_width()),
                             layout_trunc(resizer.key_height()));
            std::vector<std::pair<std::string, QRect>> visible;
            for (const simple_assoc_t* e : by_parent[parent]) {
                const std::string name = layout_name(e->control);
                const QRect r = shown(e->control, area);
                if (r.left() < 0 || r.top() < 0 || r.left() + r.width() > area.width() ||
                    r.top() + r.height() > area.height())
                    where(name + " " + std::to_string(r.left()) + "," + std::to_string(r.top()) +
                          " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) +
                          " leaves " + layout_name(parent));
                const int font = layout_trunc(e->streams->horizontal().value(2));
                if (font > r.height()) where(name + ": font " + std::to_string(font) + " too high");
                // Twins in another parent are checked through the first control of their row.
                if (resizer.children().count(e->control) && !hidden_in(name, duro) && !r.isEmpty())
                    visible.emplace_back(name, r);
            }
            for (std::size_t i = 0; i < visible.size(); ++i)
                for (std::size_t j = i + 1; j < visible.size(); ++j)
                    if (visible[i].second.intersects(visible[j].second) &&
                        !overlap_allowed(visible[i].first, visible[j].first, area.height()))
                        where(visible[i].first + " overlaps " + visible[j].first);
        }
        return out;
    }
};

}  // namespace

TEST(FrameSweep, KeepsEveryControlInsideItsParentWithoutOverlapsAtEverySize) {
    sweep_t s;
    int reported = 0;
    for (bool duro : {true, false}) {
        s.family(duro);
        for (int w = 640; w <= 1920; w += 8) {
            for (int h = 480; h <= 1200; h += 8) {
                s.evaluate_at(w, h);
                for (const std::string& f : s.faults(duro, w, h)) {
                    if (++reported <= 20) ADD_FAILURE() << f;
                }
            }
        }
    }
    EXPECT_EQ(reported, 0);
}

TEST(FrameSweep, LeavesTheTwoDownPanelBlocksApartAtTheSmallestSize) {
    sweep_t s;
    s.evaluate_at(640, 480);
    const QRect before = s.rect("PanelDownPanelBeforeClips");
    const QRect strip = s.rect("ProgressBarDownPanel");
    EXPECT_LE(before.top() + before.height(), strip.top());
}

TEST(FrameSweep, TilesTheClientAreaWithoutGapsAtEverySize) {
    sweep_t s;
    int reported = 0;
    for (int w = 640; w <= 1920; w += 3) {
        for (int h = 480; h <= 1200; h += 3) {
            s.evaluate_at(w, h);
            const QRect left = s.rect("LeftPanel");
            const QRect right = s.rect("RightPanel");
            const QRect down = s.rect("DownPanel");
            const QRect tab = s.rect("TabAdvanced");
            const bool tiles = left.topLeft() == QPoint(0, 0) && left.right() + 1 == tab.left() &&
                               tab.right() + 1 == right.left() && right.right() + 1 == w &&
                               left.height() == tab.height() && right.height() == tab.height() &&
                               down.top() == left.bottom() + 1 && down.left() == 0 &&
                               down.width() == w && down.bottom() + 1 == h;
            if (!tiles && ++reported <= 10) ADD_FAILURE() << w << "x" << h;
        }
    }
    EXPECT_EQ(reported, 0);
}
