#pragma once

#include "platform/ab_scaled.h"
#include "platform/colour.h"

// A bar graph: a sunken frame BevelSpacing pixels inside the control's edge, holding a bar that
// fills in proportion to Value between ValueFrom and ValueTo (held at the ends). BarMinSize is
// the bar's thickness across its run (0: the whole inside of the frame); beside a thinner bar
// the frame shows a tick at every scale step.
class ab_bar_t : public ab_scaled_t {
    Q_OBJECT
  public:
    int BarMinSize() const { return bar_min_; }
    void setBarMinSize(int pixels);
    int BevelSpacing() const { return spacing_; }
    void setBevelSpacing(int pixels);
    TColor BarColor() const { return bar_color_; }
    void setBarColor(TColor c);

    // The area the bar runs in, and the part of it that is filled.
    QRect track_rect() const;
    QRect fill_rect() const;

  protected:
    ab_bar_t(Qt::Orientation orientation, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::Orientation orientation_;
    int bar_min_ = 0;
    int spacing_ = 0;
    TColor bar_color_ = clLime;
};

// Fills from the bottom up.
class TAbVBar : public ab_bar_t {
    Q_OBJECT
  public:
    explicit TAbVBar(QWidget* parent = nullptr) : ab_bar_t(Qt::Vertical, parent) {}
};

// Fills from left to right.
class TAbHBar : public ab_bar_t {
    Q_OBJECT
  public:
    explicit TAbHBar(QWidget* parent = nullptr) : ab_bar_t(Qt::Horizontal, parent) {}
};
