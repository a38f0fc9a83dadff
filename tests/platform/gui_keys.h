/*
 * Synthesises key, focus and mouse events and delivers them with QApplication::sendEvent, so each
 * event is handled synchronously before the helper returns. type_keys maps each character to a Qt
 * key through key_of and sends a press and then a release, both carrying the character as text.
 */
#pragma once

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// Keyboard and mouse input delivered straight to a widget, as the window system would.

inline Qt::Key key_of(QChar c) {
    if (c == QLatin1Char('\r')) return Qt::Key_Return;
    if (c == QLatin1Char('\b')) return Qt::Key_Backspace;
    if (c == QChar(27)) return Qt::Key_Escape;
    // Upper-casing makes 'a' and 'A' give the same key, because Qt's codes for letters are the
    // upper-case ASCII values.
    const QChar u = c.toUpper();
    // Printable ASCII maps straight to its key code. Anything else gets Key_unknown but still
    // carries its text.
    if (u.unicode() >= 0x20 && u.unicode() < 0x7F) return Qt::Key(u.unicode());
    return Qt::Key_unknown;
}

inline void press_key(QWidget* w, Qt::Key key, const QString& text = QString(),
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

// Types every character of `keys`; '\r' is Enter, '\b' Backspace.
inline void type_keys(QWidget* w, const QString& keys) {
    for (const QChar c : keys) press_key(w, key_of(c), QString(c));
}

inline void focus_out(QWidget* w, Qt::FocusReason reason) {
    QFocusEvent e(QEvent::FocusOut, reason);
    QApplication::sendEvent(w, &e);
}

inline void mouse(QWidget* w, QEvent::Type type, QPoint at,
                  Qt::MouseButton button = Qt::LeftButton) {
    // Buttons still held after the event: none after a release, otherwise the pressed button.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The global position is mapped from the widget-local point. Move events report no changed
    // button.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
