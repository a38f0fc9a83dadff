#include "shell/input_probe.h"

#include <qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

// Marks the probe's key releases among real ones; the sequence number rides in the virtual key
// and the moment it was queued in the time stamp.
constexpr quint32 probe_scan_code = 0x4C50524Fu;
constexpr auto probe_period = std::chrono::milliseconds(10);

std::uint64_t monotonic_us() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
}

double as_ms(std::uint64_t us) {
    return static_cast<double>(us) / 1e3;
}

class input_probe_t : public QObject {
  public:
    explicit input_probe_t(std::FILE* log) : log_(log) {
        // The keyboard the queued events name is made here, on the window's thread, before
        // the probe's thread needs it.
        QInputDevice::primaryKeyboard();
        QCoreApplication::instance()->installEventFilter(this);
        thread_ = std::thread([this] { queue_events(); });
    }

    ~input_probe_t() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        QCoreApplication::instance()->removeEventFilter(this);
        std::fclose(log_);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyRelease) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->nativeScanCode() != probe_scan_code) return false;
        // The window system hands it to the focus window first; taken there, no widget sees it.
        std::fprintf(log_, "%u %.3f %.3f\n", key->nativeVirtualKey(), as_ms(key->timestamp()),
                     as_ms(monotonic_us()));
        std::fflush(log_);
        return true;
    }

  private:
    void queue_events() {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        for (quint32 seq = 0;; ++seq) {
            next += probe_period;
            if (wake_.wait_until(lock, next, [this] { return stopping_; })) return;
            const std::uint64_t queued = monotonic_us();
            std::fprintf(log_, "%u %.3f\n", seq, as_ms(queued));
            std::fflush(log_);
            // A release of a key no keyboard has, with no window named: delivered to whichever
            // window has the focus when it comes out of the queue. Not a press: a press would
            // look for shortcuts here, off the window's thread.
            QWindowSystemInterface::handleExtendedKeyEvent(
                nullptr, static_cast<ulong>(queued), QEvent::KeyRelease, Qt::Key_F35,
                Qt::NoModifier, probe_scan_code, seq, 0, QString(), false, 1, false);
        }
    }

    std::FILE* log_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<QObject> start_input_probe() {
    const char* path = std::getenv("LANTERA_INPUT_PROBE");
    if (path == nullptr || *path == '\0') return nullptr;
    std::FILE* log = std::fopen(path, "w");
    if (log == nullptr) return nullptr;
    return std::make_unique<input_probe_t>(log);
}
