#include "layout/resize_coalescer.h"

#include <QEvent>

// Resize events mark a change pending and schedule settle() on a single-shot timer. settle() runs
// the pass only while passes are allowed and a change is pending.
resize_coalescer_t::resize_coalescer_t(QObject* watched, const bool& suppressed, bool& pending,
                                       std::function<void()> pass, int settle_ms)
    : watched_(watched),
      suppressed_(suppressed),
      pending_(pending),
      pass_(std::move(pass)),
      settle_ms_(settle_ms) {
    setObjectName("ResizeCoalescer");
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &resize_coalescer_t::settle);
    watched->installEventFilter(this);
}

bool resize_coalescer_t::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::Resize) {
        pending_ = true;
        // A change within settle_ms of the previous one (60 by default) restarts a 60 ms wait. A
        // change after a quiet spell schedules an immediate settle unless one is already waiting.
        const bool burst = last_change_.isValid() && last_change_.elapsed() < settle_ms_;
        last_change_.start();
        if (burst) {
            timer_.start(settle_ms_);  // restarts: the pass waits until the changes stop
        } else if (!timer_.isActive()) {
            timer_.start(0);
        }
    }
    // Returning false lets the watched widget still handle its own resize event.
    return false;
}

void resize_coalescer_t::settle() {
    timer_.stop();
    if (suppressed_ || !pending_) return;
    // The flag is cleared before the pass, so a resize the pass itself causes schedules another
    // pass.
    pending_ = false;
    if (pass_) pass_();
}

resize_coalescer_t::~resize_coalescer_t() {
    timer_.stop();
}
