/*
 * Builds a fixed-size dialog that asks for one number: a label, a numeric field, a Save button
 * that ends the dialog with mrOk and a Cancel button that the base form answers with mrCancel.
 * Saving first runs the field's own exit handling, so the returned text is clamped and
 * reformatted. When the dialog shows, the field takes the focus with its whole text selected, so
 * the first digit typed replaces the start value.
 */
#include "platform/modify_value_form.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <limits>

#include "platform/num_edit.h"

namespace {

// Small button pictures, drawn here: a green tick and a red cross.
QIcon tick_icon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 140, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return QIcon(pm);
}

QIcon cross_icon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return QIcon(pm);
}

}  // namespace

TModifyValueForm::TModifyValueForm(QWidget* parent) : TModalForm(parent) {
    setObjectName(QStringLiteral("ModifyValueForm"));
    setFixedSize(233, 74);

    LabelValue = new QLabel(QStringLiteral("Wartosc : "), this);
    LabelValue->setObjectName(QStringLiteral("LabelValue"));
    LabelValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = LabelValue->font();
    bold.setBold(true);
    LabelValue->setFont(bold);
    LabelValue->setGeometry(8, 10, 104, 23);

    NumEditValue = new TNumEdit(this);
    NumEditValue->setObjectName(QStringLiteral("NumEditValue"));
    NumEditValue->setGeometry(116, 10, 105, 23);
    // The widest long double range, with both limits on, only stops overflow; callers narrow it
    // afterwards. Each of these setters rewrites the field's text through its clamping.
    NumEditValue->setValueMin(-std::numeric_limits<long double>::max());
    NumEditValue->setValueMax(std::numeric_limits<long double>::max());
    NumEditValue->setLimitMin(true);
    NumEditValue->setLimitMax(true);
    NumEditValue->setAllowSign(true);
    // "#0" shows whole numbers, as the dialog is read through ValueAsInt.
    NumEditValue->setValueFormat(QStringLiteral("#0"));

    ButtonSave = new QPushButton(tick_icon(), QStringLiteral("Wprowadź"), this);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setGeometry(12, 41, 100, 27);
    // Enter pressed in the field is passed on by it, so this default button answers it.
    ButtonSave->setDefault(true);
    ButtonSave->setAutoDefault(true);
    connect(ButtonSave, &QPushButton::clicked, this, &TModifyValueForm::ButtonSaveClick);

    ButtonCancel = new QPushButton(cross_icon(), QStringLiteral("Anuluj"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(121, 41, 100, 27);
    // Cancel never becomes the default button when it has the focus, so Enter does not cancel.
    ButtonCancel->setAutoDefault(false);
    set_cancel_button(ButtonCancel);
    set_modal_result(ButtonCancel, mrCancel);
}

void TModifyValueForm::ButtonSaveClick() {
    // Enter ends the dialog without the field losing the focus, so the clamp and OnValueChange are
    // run here explicitly before the result is set.
    NumEditValue->OnExitEvent();
    EndModal(mrOk);
}

void TModifyValueForm::showEvent(QShowEvent* event) {
    TModalForm::showEvent(event);
    // Done after the base class has shown the form, so the focus and the selection are not reset
    // by the showing.
    NumEditValue->setFocus(Qt::OtherFocusReason);
    NumEditValue->selectAll();
}
