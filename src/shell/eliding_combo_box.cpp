/*
 * Draws the closed box with the chosen text elided on the right to fit the style's edit-field
 * rectangle. Before opening, it widens the popup list to its longest entry. ShownText, ShowsWhole
 * and paintEvent all measure against the same TextRect.
 */
#include "shell/eliding_combo_box.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

QRect TElidingComboBox::TextRect() const {
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
}

QString TElidingComboBox::ShownText() const {
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, TextRect().width());
}

bool TElidingComboBox::ShowsWhole(int index) const {
    return fontMetrics().horizontalAdvance(itemText(index)) <= TextRect().width();
}

void TElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    // The label is drawn in a second pass so that it carries the elided text instead of the full
    // one.
    opt.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void TElidingComboBox::showPopup() {
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
    // Room for the item margins and a scroll bar.
    view()->setMinimumWidth(widest + 32);
    QComboBox::showPopup();
}
