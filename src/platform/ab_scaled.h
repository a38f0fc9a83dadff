#pragma once

#include <QWidget>

// What the scaled instruments share: a value shown between ValueFrom and ValueTo on a scale of
// ScaleSteps marked steps, labelled in ScaleFormat. Display instruments keep any value and hold
// it at the ends only when drawing; a control the user moves keeps its value inside the range.
class ab_scaled_t : public QWidget {
    Q_OBJECT
  public:
    double ValueFrom() const { return from_; }
    void setValueFrom(double v);
    double ValueTo() const { return to_; }
    void setValueTo(double v);
    double Value() const { return value_; }
    void setValue(double v);
    int ScaleSteps() const { return steps_; }
    void setScaleSteps(int n);
    QString ScaleFormat() const { return scale_format_; }
    void setScaleFormat(const QString& f);
    // The texts of the scale's ScaleSteps + 1 marks, from ValueFrom to ValueTo.
    QStringList ScaleLabels() const;

  protected:
    ab_scaled_t(QWidget* parent, double to, int steps, bool hold_in_range);

  private:
    double held(double v) const;

    double from_ = 0;
    double to_;
    double value_ = 0;
    int steps_;
    QString scale_format_ = QStringLiteral("#0");
    bool hold_in_range_;
};
