/*
 * Shows one entry of a ';'-separated list of texts, chosen by the digit. Either setter refreshes
 * the caption at once.
 */
#include "platform/ab_label.h"

TAbLabel::TAbLabel(QWidget* parent) : QLabel(parent) {}

void TAbLabel::setDigitText(const QString& texts) {
    texts_ = texts.split(QLatin1Char(';'));
    show_digit();
}

void TAbLabel::setDigit(int digit) {
    digit_ = digit;
    show_digit();
}

void TAbLabel::show_digit() {
    setText(digit_ >= 0 && digit_ < texts_.size() ? texts_[digit_] : QString());
}
