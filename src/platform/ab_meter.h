#pragma once

#include "platform/ab_scaled.h"
#include "platform/colour.h"

// A half-circle dial: ScaleSteps marked steps from ValueFrom (left) to ValueTo (right),
// labelled in ScaleFormat, and a pointer at Value (held at the ends).
class TAb180Meter : public ab_scaled_t {
    Q_OBJECT
  public:
    explicit TAb180Meter(QWidget* parent = nullptr);
    TColor PointerColor() const { return pointer_; }
    void setPointerColor(TColor c);

    // The dial's centre and radius of its scale arc.
    QPointF centre() const;
    double radius() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int widest_label() const;
    TColor pointer_ = clRed;
};
