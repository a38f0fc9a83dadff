// The frame at every client size from 640 x 480 to 1920 x 1200, for both controller families:
// every control lies inside its layout parent, the controls one family shows do not overlap,
// and every font fits the height of its control.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "layout/frame_layout.h"
#include "layout_fixture.h"
#include "support/layout_faults.h"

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
    // What the sweep asks of a control at each of its sizes, found once.
    struct control_t {
        QString name;
        bool dial;       // the pass reshapes the dial meters
        bool hidden[2];  // by family: Pikar, Duro
    };
    const control_t& control(const QObject* o) const {
        auto [it, added] = controls.try_emplace(o);
        if (added) {
            const std::string name = layout_name(o);
            it->second = {QString::fromStdString(name),
                          name.rfind("Ab180Meter", 0) == 0,
                          {hidden_in(name, false), hidden_in(name, true)}};
        }
        return it->second;
    }
    mutable std::map<const QObject*, control_t> controls;
    mutable std::vector<test_support::layout_item_t> items;

    // The rectangle the window shows.
    QRect shown(const QObject* c, const QRect& parent) const {
        const QRect r = rect(c);
        return control(c).dial ? dial_meter_rect(r, parent.width()) : r;
    }

    // Everything wrong at the current evaluation, one line each.
    std::vector<std::string> faults(bool duro, int w, int h) const {
        // The font is the text here: it must fit the control's height.
        static const QString font_text = "font";
        items.clear();  // its room is kept for the next of the sweep's many sizes
        for (const simple_assoc_t& e : engine.assoc_list()) {
            const auto parent = engine.parents().find(e.layout_parent);
            if (parent == engine.parents().end()) continue;
            const child_control_resizer_t& resizer = parent->second;
            const QSize area(layout_trunc(resizer.key_width()), layout_trunc(resizer.key_height()));
            const control_t& c = control(e.control);
            test_support::layout_item_t item;
            item.name = c.name;
            item.parent = e.layout_parent;
            item.parent_name = control(e.layout_parent).name;
            item.parent_size = area;
            item.rect = shown(e.control, QRect(QPoint(), area));
            const int font = layout_trunc(e.streams->horizontal().value(2));
            item.text = font_text;
            item.text_room = item.rect.size();
            item.text_need = [font](int) { return QSize(0, font); };
            // Twins in another parent are checked through the first control of their row.
            item.checks_overlaps = resizer.children().count(e.control) && !c.hidden[duro];
            items.push_back(std::move(item));
        }
        const auto allowed = [](const test_support::layout_item_t& a,
                                const test_support::layout_item_t& b) {
            return overlap_allowed(a.name.toStdString(), b.name.toStdString(),
                                   a.parent_size.height())
                       ? test_support::overlap_t::allowed
                       : test_support::overlap_t::fault;
        };
        return test_support::layout_faults(
            items, QString("%1 %2x%3:").arg(duro ? "Duro" : "Pikar").arg(w).arg(h), allowed);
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
