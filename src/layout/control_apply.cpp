// The one place where the engine touches widgets.
#include <QComboBox>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <array>
#include <memory>

#include "layout/control_resizer.h"
#include "platform/font_height.h"

// A combo box's own height (its sizeHint's) for the fonts it had lately. Qt forgets the hint
// on every font change, its parent's included, and recomputes it by measuring every entry,
// though the height depends only on the font, the style, the frame, editability and whether any
// entry has an icon; a pass that alternates between a few sizes would measure every list each
// time.
struct apply_memo_t {
    struct combo_height_t {
        QFont font;
        const QStyle* style = nullptr;
        QSize icon_size;
        int policy = 0;
        bool editable = false;
        bool frame = false;
        bool icons = false;
        int height = 0;
        bool same(const combo_height_t& o) const {
            return style == o.style && icon_size == o.icon_size && policy == o.policy &&
                   editable == o.editable && frame == o.frame && icons == o.icons && font == o.font;
        }
    };
    std::array<combo_height_t, 4> heights;
    std::size_t used = 0;
    std::size_t next = 0;
    // The font the list had at the last apply: while it stands, Qt's kept hint is the answer.
    QFont seen;
    bool seen_any = false;
};

namespace {

int own_height(QComboBox* combo, std::shared_ptr<apply_memo_t>& memo) {
    const QFont font = combo->font();
    if (!memo) memo = std::make_shared<apply_memo_t>();
    // A font changed since the last apply means Qt measures afresh now; an unchanged one, that
    // Qt's kept hint stands and costs nothing. A font sized in points measures by the screen it
    // is on: never remembered.
    const bool refont = memo->seen_any && !(memo->seen == font);
    memo->seen = font;
    memo->seen_any = true;
    if (!refont || font.pixelSize() <= 0) return combo->sizeHint().height();
    apply_memo_t::combo_height_t now;
    now.font = font;
    now.style = combo->style();
    now.icon_size = combo->iconSize();
    now.policy = int(combo->sizeAdjustPolicy());
    now.editable = combo->isEditable();
    now.frame = combo->hasFrame();
    for (int i = 0, n = combo->count(); i < n && !now.icons; ++i)
        now.icons = !combo->itemIcon(i).isNull();
    for (std::size_t i = 0; i < memo->used; ++i)
        if (memo->heights[i].same(now)) return memo->heights[i].height;
    now.height = combo->sizeHint().height();
    memo->heights[memo->next] = now;
    memo->next = (memo->next + 1) % memo->heights.size();
    memo->used = std::max(memo->used, memo->next == 0 ? memo->heights.size() : memo->next);
    return now.height;
}

void set_cell_height(QWidget* w, int cell) {
    const QFont& current = w->font();
    const int pixels = font_pixel_size(current, cell);
    // An unchanged font would still make Qt re-polish the widget and its children; the font is
    // set only when it changes, or when the size may be the parent's: the parent may change it
    // later in this pass, and the control must keep the size it is given here. (Set again, an
    // own size changes nothing and Qt stops at once.)
    if (pixels == current.pixelSize()) {
        const QWidget* parent = w->parentWidget();
        if (!parent || parent->font().pixelSize() != pixels) return;
    }
    QFont wanted(current);
    wanted.setPixelSize(pixels);
    set_widget_font(w, wanted, QFont::SizeResolved);
}

}  // namespace

void hierarhic_control_resizer_t::apply() const {
    for (const simple_assoc_t& e : registry_.list) {
        QWidget* w = qobject_cast<QWidget*>(e.alive.data());
        if (w == nullptr) continue;
        const size_stream_t& h = e.streams->horizontal();
        const size_stream_t& v = e.streams->vertical();
        const int font = layout_trunc(h.value(2));
        if (font != 0) set_cell_height(w, font);
        const QRect r = layout_rect(*e.streams);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A combo box keeps the height its font gives it, centred in its vertical band.
            const int own = own_height(combo, e.memo);
            const int top = layout_trunc((v.value(1) - own) * 0.5L + v.value(0));
            combo->setGeometry(r.left(), top, r.width(), own);
        } else {
            w->setGeometry(r);
        }
    }
}
