// A stand-in controller on a pseudo-terminal for unit tests of the link: it logs every 6-byte
// request with the time it arrived and answers requests with scripted byte sequences, in order,
// while the script lasts (requests beyond it stay unanswered).
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "support/pty_pair.h"

namespace test_support {

struct logged_frame_t {
    std::chrono::steady_clock::time_point at;
    bytes_t bytes;
};

class scripted_controller_t {
  public:
    explicit scripted_controller_t(int port) {
        pty_.publish_as_port(port);
        worker_ = std::thread([this] { run(); });
    }
    ~scripted_controller_t() {
        stop_ = true;
        worker_.join();
    }

    // The answer to the next request that arrives.
    void answer_next(bytes_t reply) {
        std::lock_guard lock(mutex_);
        script_.push_back(std::move(reply));
    }

    std::vector<logged_frame_t> frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }

    // Waits (briefly) until count requests arrived.
    std::vector<logged_frame_t> wait_for_frames(std::size_t count, int timeout_ms = 2000) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                if (frames_.size() >= count) return frames_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames();
    }

    pty_pair_t& line() { return pty_; }

  private:
    void run() {
        bytes_t pending;
        while (!stop_) {
            pollfd pfd{pty_.master(), POLLIN, 0};
            if (::poll(&pfd, 1, 5) <= 0 || (pfd.revents & POLLIN) == 0) continue;
            std::uint8_t chunk[256];
            const ssize_t n = ::read(pty_.master(), chunk, sizeof chunk);
            if (n <= 0) continue;
            pending.insert(pending.end(), chunk, chunk + n);
            while (pending.size() >= 6) {
                logged_frame_t frame{std::chrono::steady_clock::now(),
                                     bytes_t(pending.begin(), pending.begin() + 6)};
                pending.erase(pending.begin(), pending.begin() + 6);
                bytes_t reply;
                {
                    std::lock_guard lock(mutex_);
                    frames_.push_back(frame);
                    if (script_.empty()) continue;
                    reply = std::move(script_.front());
                    script_.pop_front();
                }
                pty_.send(reply);
            }
        }
    }

    pty_pair_t pty_;
    mutable std::mutex mutex_;
    std::deque<bytes_t> script_;
    std::vector<logged_frame_t> frames_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

// A well-formed reply: code, data, sum of the data, ';'.
inline bytes_t reply_frame(std::uint8_t code, const bytes_t& data) {
    bytes_t reply{code};
    unsigned sum = 0;
    for (std::uint8_t b : data) {
        reply.push_back(b);
        sum += b;
    }
    reply.push_back(static_cast<std::uint8_t>(sum));
    reply.push_back(';');
    return reply;
}

}  // namespace test_support
