#include "obd_windows/obd_value_panel.h"

#include <QLabel>

QLabel* make_obd_value_panel(QWidget* parent, const QString& name, TColor colour, bool wide,
                             TColor ground) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setAlignment(wide ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, to_qcolor(ground));
    palette.setColor(QPalette::WindowText, to_qcolor(colour));
    panel->setPalette(palette);
    QFont font("Arial");
    font.setBold(true);
    panel->setFont(font);
    return panel;
}
