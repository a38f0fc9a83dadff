// A rounded rectangle over the whole widget: a filled body, a frame, or both. The frame's line
// lies inside the widget, so nothing of it is cut off.
#pragma once

#include <QBrush>
#include <QPen>
#include <QWidget>
#include <functional>

class rounded_shape_t : public QWidget {
  public:
    // radius: the corners' radius for the widget's size.
    rounded_shape_t(QWidget* parent, QPen pen, QBrush brush, std::function<qreal(QSize)> radius);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPen pen_;
    QBrush brush_;
    std::function<qreal(QSize)> radius_;
};
