/*
 * Keeps a number as a line edit's text: Value and ValueAsInt parse the text on every call, and
 * prot_limit is the one place that clamps a value, writes it back as text in the current format
 * and raises OnValueChange. Every limit or format setter runs it again on the current value. Typed
 * characters pass through num_key_filter, while Enter and a real loss of focus force a clamp and
 * the signal.
 */
#include "platform/num_edit.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <limits>

#include "platform/format_float.h"
#include "platform/num_text.h"

const QString TNumEdit::DefFormat = QStringLiteral("#0");

TNumEdit::TNumEdit(QWidget* parent)
    : QLineEdit(parent),
      min_(-std::numeric_limits<long double>::max()),
      max_(std::numeric_limits<long double>::max()) {
    // Starts the text at 0 in the default format; both limits are still off, so nothing is clamped
    // and no signal is raised.
    prot_limit(false, 0);
}

int TNumEdit::WidthFor(const QFontMetrics& fm, const QString& widest) {
    // The frame and the text margins on both sides, with room for the cursor after the text.
    constexpr int around_text = 12;
    // Example: a text 40 pixels wide gives a field 52 pixels wide.
    return fm.horizontalAdvance(widest) + around_text;
}

void TNumEdit::setValueMin(long double x) {
    // Keeps min_ <= max_: with max_ 10, setValueMin(20) stores 10.
    if (x > max_) x = max_;
    min_ = x;
    relimit();
}

void TNumEdit::setValueMax(long double x) {
    if (x < min_) x = min_;
    max_ = x;
    relimit();
}

void TNumEdit::setAllowDouble(bool on) {
    allow_double_ = on;
    // Without decimals, the format falls back to whole numbers.
    if (!on) setValueFormat(QStringLiteral("#0"));
}

void TNumEdit::setLimitMin(bool on) {
    limit_min_ = on;
    // Turning a limit off leaves the text as it is; only turning it on clamps.
    if (on) relimit();
}

void TNumEdit::setLimitMax(bool on) {
    limit_max_ = on;
    if (on) relimit();
}

void TNumEdit::setValueFormat(const QString& format) {
    format_ = format;
    relimit();
}

long double TNumEdit::Value() const {
    return num_text_value(text());
}

int TNumEdit::ValueAsInt() const {
    return num_text_int(text());
}

long double TNumEdit::prot_limit(bool forced, long double x) {
    bool changed = forced;
    if (limit_min_ && x < min_) {
        x = min_;
        changed = true;
    }
    // Written as !(x <= max_) so that a NaN also fails the test and becomes max_.
    if (limit_max_ && !(x <= max_)) {
        x = max_;
        changed = true;
    }
    // The text is rewritten even when nothing was clamped, so the format is always applied.
    setText(format_float(format_, x));
    // Raised when forced (Enter, leaving the field) or when the value had to be clamped.
    if (changed) emit OnValueChange(this);
    return x;
}

void TNumEdit::OnExitEvent() {
    prot_limit(true, Value());
}

bool TNumEdit::OnKeyEvent(QChar& key) {
    const long double v = Value();
    // The typed character lands at the start of the selection, or at the cursor when nothing is
    // selected.
    const int sel_start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int sel_len = hasSelectedText() ? int(selectedText().size()) : 0;
    switch (num_key_filter(key, text(), sel_start, sel_len, allow_sign_, allow_double_)) {
        case num_key_t::enter:
            prot_limit(true, v);
            return true;
        case num_key_t::accept:
            return true;
        case num_key_t::drop:
            return false;
    }
    return false;
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    QChar key;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter becomes character 13, which num_key_filter reports as enter and which runs the
            // forced clamp.
            key = QChar(13);
            OnKeyEvent(key);
            // Passed on, so that a dialog's default button still answers Enter.
            QLineEdit::keyPressEvent(e);
            return;
        case Qt::Key_Escape:  // left to the dialog, whose Cancel answers it
        case Qt::Key_Backspace:
            QLineEdit::keyPressEvent(e);
            return;
        default:
            break;
    }
    const QString t = e->text();
    const bool control = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (t.isEmpty()) {
        // Navigation and editing keys (arrows, Home, End, Delete) are not characters.
        if (control && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return;
        QLineEdit::keyPressEvent(e);
        return;
    }
    key = t.front();
    // Control characters, the clipboard shortcuts among them, do nothing here.
    if (key.unicode() < 0x20 || key.unicode() == 0x7F || control) return;
    if (!OnKeyEvent(key)) return;
    // Inserts the character as num_key_filter may have changed it: "." or "," becomes the locale's
    // separator.
    insert(QString(key));
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Only a loss of focus inside the window counts as leaving the field.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    OnExitEvent();
}
