// The layout faults an installer would see on a window: a control that leaves its parent, two
// controls of one parent on top of each other, a text that does not fit its control. One
// checker for every layout test: the controls come either as widgets of a shown window or as
// the rectangles the layout engine computes without one.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "layout/frame_layout.h"
#include "platform/font_height.h"

class QWidget;

namespace test_support {

// One control as the checker sees it.
struct layout_item_t {
    QString name;
    QWidget* widget = nullptr;     // when the item is a widget
    const void* parent = nullptr;  // controls are compared with those of the same parent
    QString parent_name;
    QSize parent_size;
    QRect rect;  // in the parent's coordinates
    // The text the control shows, the room it has for it and what it needs in a given width
    // (a word-wrapped text grows in height as the width shrinks). No text: nothing to fit.
    QString text;
    QSize text_room;
    std::function<QSize(int width)> text_need;
    // The pixel size the text is drawn at (0: not known), and whether the text would show whole in
    // its room at a size, on one line or on two (null: not known).
    int text_pixels = 0;
    std::function<bool(int pixels)> shows_whole_at;
    // Where the control may lie over its siblings: none left, the pair is checked.
    bool checks_overlaps = true;
};

// No text is drawn smaller than this, in any language, but at the fit's last resort: a text that
// shows whole in its room at this size neither on one line nor on two.
constexpr int min_text_pixels = min_font_pixels;

// The smallest text size to judge on a main window: min_text_pixels from the smallest window the
// program is made for up, the whole window on an 800 x 600 screen, its frame included. A smaller
// window draws every text smaller, and none is judged.
int min_text_pixels_for(const QWidget& main_window);

enum class overlap_t {
    fault,
    allowed,
    // The upper control covers the end of the lower one's text by design (a "..." button at the
    // end of a caption): the text's room ends where the upper control begins.
    covers_text_end,
};
// How an overlap of `lower` by `upper` is judged.
using overlap_rule_t =
    std::function<overlap_t(const layout_item_t& lower, const layout_item_t& upper)>;

// The overlaps the program's windows have by design (a title laid on the column it heads);
// every other overlap is a fault. The rule used when a test gives none.
overlap_t designed_overlap(const layout_item_t& lower, const layout_item_t& upper);

// Every fault of the items, one line each, prefixed by `where`. A text under `min_pixels` is one
// unless it is the fit's last resort (0: no size is judged).
std::vector<std::string> layout_faults(const std::vector<layout_item_t>& items,
                                       const QString& where, const overlap_rule_t& rule = {},
                                       int min_pixels = min_text_pixels);

// The item of a widget: its geometry in its parent, and the text of the kinds of control that
// show one (labels, group boxes, line edits, buttons, the instrument pack's buttons and lamps).
layout_item_t widget_item(QWidget* w);

// The faults of every named child of `top` that is shown; `top` itself is the outermost parent.
std::vector<std::string> window_layout_faults(QWidget* top, const QString& where,
                                              const overlap_rule_t& rule = {},
                                              int min_pixels = min_text_pixels);

// Reports the first `limit` faults as test failures; returns how many there were.
int report_layout_faults(const std::vector<std::string>& faults, int limit = 20);

}  // namespace test_support
