#pragma once

#include <QImage>
#include <QWidget>

#include "platform/canvas.h"

// A control that shows what its owner draws. Canvas() draws into an off-screen picture of the
// control's size; a paint of the control first raises Paint (where owners usually copy their own
// bitmap onto the canvas) and then shows the picture.
class TPaintBox : public QWidget {
    Q_OBJECT
  public:
    explicit TPaintBox(QWidget* parent = nullptr);

    TCanvas& Canvas();
    // The off-screen picture itself, for an owner that writes its pixels (the canvas's painter
    // is closed first and reopens at the next drawing call); shown like the canvas's drawing.
    QImage& Picture();
    // Schedules a paint / paints now.
    void Invalidate() { update(); }
    void Repaint() { repaint(); }
    // The picture as last shown.
    const QImage& picture();

  signals:
    void Paint(TPaintBox* sender);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void Click();
    void DblClick();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void fit_picture();

    QImage picture_;
    TCanvas canvas_;
    bool pressed_ = false;
    bool painting_ = false;
};
