// Coalesces a window's size changes into few resize passes. A lone change (maximising, a switch
// to full screen, the first showing) is served at the next turn of the event loop; a burst of
// changes (dragging the frame sends one per step) is served once, for the final size, when the
// changes stop for a moment. Nothing runs while the window suppresses passes (a full-screen
// switch, destruction); the change stays pending and is served by the next settle.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class resize_coalescer_t : public QObject {
  public:
    // Watches `watched` for size changes; `suppressed` and `pending` are the window's flags and
    // must outlive this object (keep it beside them, not as a child of the watched widget).
    resize_coalescer_t(QObject* watched, const bool& suppressed, bool& pending,
                       std::function<void()> pass, int settle_ms = 60);
    ~resize_coalescer_t() override;

    // Runs the pass now if a change is pending and passes are allowed.
    void settle();
    // Whether a settle is scheduled, and in how many milliseconds from its scheduling.
    bool scheduled() const { return timer_.isActive(); }
    int scheduled_in() const { return timer_.interval(); }
    // Forgets any scheduled settle (the window is going away).
    void stop() { timer_.stop(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QObject* watched_;
    const bool& suppressed_;
    bool& pending_;
    std::function<void()> pass_;
    int settle_ms_;
    QTimer timer_;
    QElapsedTimer last_change_;
};
