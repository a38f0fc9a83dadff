/*
 * Paints the widget as one antialiased rounded rectangle whose corner radius is recomputed from
 * its size on every paint.
 */
#include "platform/rounded_shape.h"

#include <QPainter>

rounded_shape_t::rounded_shape_t(QWidget* parent, QPen pen, QBrush brush,
                                 std::function<qreal(QSize)> radius)
    : QWidget(parent), pen_(std::move(pen)), brush_(std::move(brush)), radius_(std::move(radius)) {}

void rounded_shape_t::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen_);
    p.setBrush(brush_);
    // A stroke is centred on its path, so insetting by half the pen width keeps all of it inside.
    const qreal inset = pen_.style() == Qt::NoPen ? 0 : pen_.widthF() / 2;
    const qreal r = radius_(size());
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), r, r);
}
