#pragma once

#include <QLineEdit>

class QFontMetrics;

// The one-line numeric entry field. Typing is filtered so that only a number can be entered;
// Enter and leaving the field hold the number inside the enabled limits, show it in
// ValueFormat and raise OnValueChange. Writing Value or ValueAsInt from code raises
// OnValueChange only when the value had to be clamped. Leaving the field because another window
// or a popup took the focus does not count as leaving it.
class TNumEdit : public QLineEdit {
    Q_OBJECT
  public:
    static const QString DefFormat;  // "#0"

    explicit TNumEdit(QWidget* parent = nullptr);

    // The width of a field, frame included, that shows `widest` whole in the face `fm` measures.
    static int WidthFor(const QFontMetrics& fm, const QString& widest);

    long double ValueMin() const { return min_; }
    void setValueMin(long double x);
    long double ValueMax() const { return max_; }
    void setValueMax(long double x);
    bool AllowSign() const { return allow_sign_; }
    void setAllowSign(bool on) { allow_sign_ = on; }
    bool AllowDouble() const { return allow_double_; }
    void setAllowDouble(bool on);
    bool LimitMin() const { return limit_min_; }
    void setLimitMin(bool on);
    bool LimitMax() const { return limit_max_; }
    void setLimitMax(bool on);
    QString ValueFormat() const { return format_; }
    void setValueFormat(const QString& format);

    long double Value() const;
    void setValue(long double x) { prot_limit(false, x); }
    int ValueAsInt() const;
    void setValueAsInt(int n) { prot_limit(false, n); }

    // What leaving the field does: limit, reformat and raise OnValueChange.
    void OnExitEvent();
    // Filters one typed character; returns false when it is dropped. Enter limits the value.
    bool OnKeyEvent(QChar& key);

  signals:
    void OnValueChange(TNumEdit* sender);

  protected:
    long double prot_limit(bool forced, long double x);
    void relimit() { prot_limit(false, Value()); }

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    long double min_;
    long double max_;
    bool allow_sign_ = false;
    bool allow_double_ = false;
    bool limit_min_ = false;
    bool limit_max_ = false;
    QString format_ = DefFormat;
};
