/*
 * Keeps an off-screen image the widget's size, which canvas_ draws into. fit_picture matches the
 * image to the widget, keeping the old pixels at the top left and filling new area with the
 * background colour. A paint raises Paint so owners draw, then copies the image to the screen.
 * Mouse events are passed on as signals, with Click and DblClick derived from them.
 */
#include "platform/paint_box.h"

#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent), canvas_(&picture_) {
    // The copied image covers the whole widget, so Qt does not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // MouseMove is raised even with no button held.
    setMouseTracking(true);
}

void TPaintBox::fit_picture() {
    if (picture_.size() == size()) return;
    // The canvas's painter is closed before the image it paints on is replaced.
    canvas_.release();
    // At least 1x1, so a widget of zero size still has an image to paint on.
    QImage next(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    next.fill(palette().color(backgroundRole()));
    if (!picture_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, picture_);
    }
    picture_ = next;
}

TCanvas& TPaintBox::Canvas() {
    fit_picture();
    // Drawing from outside a paint shows at the next paint; inside one it shows at its end.
    if (!painting_) update();
    return canvas_;
}

QImage& TPaintBox::Picture() {
    fit_picture();
    canvas_.release();
    if (!painting_) update();
    return picture_;
}

const QImage& TPaintBox::picture() {
    // Closing the painter finishes any pending drawing in the image that is returned.
    canvas_.release();
    return picture_;
}

void TPaintBox::paintEvent(QPaintEvent*) {
    fit_picture();
    // While Paint runs, Canvas() schedules no further update, so drawing in a Paint handler does
    // not cause another paint.
    painting_ = true;
    emit Paint(this);
    painting_ = false;
    canvas_.release();
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void TPaintBox::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    const QPoint pt = e->position().toPoint();
    emit MouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    emit MouseMove(e->modifiers(), pt.x(), pt.y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    emit MouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
    // Click needs a left press and a left release, with the release inside the widget.
    if (pressed_ && e->button() == Qt::LeftButton && rect().contains(pt)) emit Click();
    pressed_ = false;
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click also counts as a press, so the release that follows can raise Click.
    mousePressEvent(e);
    emit DblClick();
}
