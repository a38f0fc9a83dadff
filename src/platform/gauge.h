#pragma once

#include <QProgressBar>
#include <QWidget>

#include "platform/colour.h"

// A progress gauge: a bar in ForeColor over BackColor showing Progress between MinValue and
// MaxValue, optionally with the percentage written across it. Progress is held inside the range.
class TCGauge : public QWidget {
    Q_OBJECT
  public:
    explicit TCGauge(QWidget* parent = nullptr);

    int MinValue() const { return min_; }
    void setMinValue(int v);
    int MaxValue() const { return max_; }
    void setMaxValue(int v);
    int Progress() const { return progress_; }
    void setProgress(int v);
    void AddProgress(int v) { setProgress(progress_ + v); }
    int PercentDone() const;
    TColor ForeColor() const { return fore_; }
    void setForeColor(TColor c);
    TColor BackColor() const { return back_; }
    void setBackColor(TColor c);
    bool ShowText() const { return show_text_; }
    void setShowText(bool on);
    bool Border() const { return border_; }
    void setBorder(bool on);

    // The part of the control the bar covers.
    QRect bar_rect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
    TColor fore_ = clNavy;
    TColor back_ = clWhite;
    bool show_text_ = true;
    bool border_ = true;
};

// The progress bar of the windows. Unlike QProgressBar, a position outside the range is held at
// the nearer end instead of being ignored, and StepIt advances by Step.
class TProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit TProgressBar(QWidget* parent = nullptr);

    int Position() const { return value(); }
    void setPosition(int v);
    int Max() const { return maximum(); }
    void setMax(int v);
    int Min() const { return minimum(); }
    void setMin(int v);
    int Step() const { return step_; }
    void setStep(int v) { step_ = v; }
    void StepIt() { setPosition(value() + step_); }
    void StepBy(int delta) { setPosition(value() + delta); }

  private:
    int step_ = 1;
};
