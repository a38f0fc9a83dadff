#pragma once

#include "platform/ab_scaled.h"
#include "platform/colour.h"

// A thermometer: a tube over a bulb, filled up to Value between ValueFrom and ValueTo, with a
// scale of ScaleSteps steps (labels in ScaleFormat) on its left.
class TAbThermometer : public ab_scaled_t {
    Q_OBJECT
  public:
    explicit TAbThermometer(QWidget* parent = nullptr);
    TColor FillColor() const { return fill_; }
    void setFillColor(TColor c);

    // The tube's inside (the part that fills) and its filled part.
    QRect tube_rect() const;
    QRect fill_rect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int bulb_diameter() const;
    TColor fill_ = clRed;
};
