/*
 * Builds and sizes the read-only value panels of the OBD windows. make_obd_value_panel sets the
 * sunken frame, alignment, palette colours and a bold Arial face. fit_obd_text later starts from
 * that panel's face and picks a size and a one- or two-line layout for its current text.
 */
#include "obd_windows/obd_value_panel.h"

#include <QLabel>

#include "platform/font_height.h"

QLabel* make_obd_value_panel(QWidget* parent, const QString& name, TColor colour, bool wide,
                             TColor ground) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setAlignment(wide ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    // Without auto-fill the Window colour set below would not be painted behind the caption.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, to_qcolor(ground));
    palette.setColor(QPalette::WindowText, to_qcolor(colour));
    panel->setPalette(palette);
    // The size given here is provisional, since fit_obd_text resizes the panel's face from the
    // cell height it is given.
    panel->setFont(obd_arial(0, true));
    return panel;
}

QFont obd_arial(int cell_height, bool bold) {
    QFont font("Arial");
    font.setBold(bold);
    return font_with_cell_height(font, cell_height);
}

void fit_obd_text(QLabel* panel, int cell) {
    const QFont base = font_with_cell_height(panel->font(), cell);
    const line_fit_t fit = fit_on_one_or_two_lines(
        base, [&](const QFont& f) { return label_shows_whole(panel, f, false); },
        [&](const QFont& f) { return label_shows_whole(panel, f, true); });
    // Word wrap follows the chosen fit, so the label breaks its text only when the two-line
    // candidate was picked.
    panel->setWordWrap(fit.two_lines);
    set_widget_font_size(panel, fit.font);
}
