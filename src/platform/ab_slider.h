#pragma once

#include "platform/ab_scaled.h"
#include "platform/colour.h"

// A horizontal slider with a title line (SignalName and the value in ValueFormat), a groove
// with a thumb, and a scale of ScaleSteps marked steps, each cut in ScaleSubSteps, labelled in
// ScaleFormat. An outer band in BevelColor frames it so it blends with the page it sits on.
// ValueChanged is raised only when the user moves the thumb (mouse or keys); writing Value from
// code raises nothing.
class TAbHSlider : public ab_scaled_t {
    Q_OBJECT
  public:
    explicit TAbHSlider(QWidget* parent = nullptr);
    int ScaleSubSteps() const { return sub_steps_; }
    void setScaleSubSteps(int n);
    QString ValueFormat() const { return value_format_; }
    void setValueFormat(const QString& f);
    QString SignalName() const { return signal_name_; }
    void setSignalName(const QString& name);
    TColor BevelColor() const { return bevel_color_; }
    void setBevelColor(TColor c);
    int ScaleFontHeight() const { return scale_font_height_; }
    void setScaleFontHeight(int cell_height);  // 0: the control's own font size
    TColor ScaleFontColor() const { return scale_font_color_; }
    void setScaleFontColor(TColor c);

    // Geometry, for the owner's placement and for checks: the groove's run in x and its y,
    // and the thumb's rectangle.
    int groove_left() const;
    int groove_length() const;
    int groove_y() const;
    QRect thumb_rect() const;
    // The face inside the outer band and the raised edge, which the drawing stays in, and the ink
    // of scale label i (ScaleLabels()) as drawn, in the scale's font.
    QRect face_rect() const;
    QRect scale_label_rect(int i) const;
    QFont scale_font() const;

    QSize sizeHint() const override;

  signals:
    void ValueChanged(double value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QRect title_ink() const;
    QRect scale_ink() const;
    int title_baseline() const;
    int scale_baseline() const;
    int tick_top() const;
    // The height the rows need with their least gaps.
    int content_height() const;
    QPoint scale_label_origin(int i) const;
    void user_set(double v);
    int sub_steps_ = 1;
    QString value_format_ = QStringLiteral("#0.0");
    QString signal_name_;
    TColor bevel_color_ = clBtnFace;
    int scale_font_height_ = 0;
    TColor scale_font_color_ = clWindowText;
    bool dragging_ = false;
};
