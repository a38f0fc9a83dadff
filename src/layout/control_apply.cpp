// The one place where the engine touches widgets.
#include <QComboBox>
#include <QWidget>

#include "layout/control_resizer.h"
#include "platform/font_height.h"

namespace {

void set_cell_height(QWidget* w, int cell) {
    const QFont wanted = font_with_cell_height(w->font(), cell);
    // An unchanged font would still make Qt re-polish the widget and its children.
    if (wanted.pixelSize() != w->font().pixelSize()) w->setFont(wanted);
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
            const int own = combo->sizeHint().height();
            const int top = layout_trunc((v.value(1) - own) * 0.5L + v.value(0));
            combo->setGeometry(r.left(), top, r.width(), own);
        } else {
            w->setGeometry(r);
        }
    }
}
