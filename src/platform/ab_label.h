#pragma once

#include <QLabel>
#include <QStringList>

// A label that shows one of several texts: DigitText holds them separated by ';' and Digit picks
// the one shown (nothing for a digit outside the list). A single text is a list of one.
class TAbLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TAbLabel(QWidget* parent = nullptr);

    QString DigitText() const { return texts_.join(QLatin1Char(';')); }
    void setDigitText(const QString& texts);
    int Digit() const { return digit_; }
    void setDigit(int digit);
    int TextCount() const { return int(texts_.size()); }

  private:
    void show_digit();

    QStringList texts_;
    int digit_ = 0;
};
