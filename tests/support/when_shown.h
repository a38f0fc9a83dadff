#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

// Runs `action` from inside a dialog's modal loop once the dialog is really on screen. A zero
// timer can fire before the dialog is visible on a loaded machine, and a dialog that is not
// visible ignores being ended, which would hang the test; the watchdog ends the loop with
// `fallback` instead so a missed action fails the test rather than blocking it.
inline void when_shown(QDialog* dialog, std::function<void()> action, int fallback = -99,
                       int watchdog_ms = 10000) {
    auto* poll = new QTimer(dialog);
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, action] {
        if (!dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
    QTimer::singleShot(watchdog_ms, dialog, [dialog, fallback] {
        if (dialog->isVisible()) dialog->done(fallback);
    });
}
