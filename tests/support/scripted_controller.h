// A stand-in on a pseudo-terminal for unit tests of the serial code, in the place of the
// controller or of its OBD interface: it cuts what the program sends into requests of a fixed
// size, logs each with the time it arrived, and answers the requests that expect a reply from a
// script, in order. A request that finds the script empty (or a silent entry) stays unanswered.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/pty_pair.h"

namespace test_support {

struct logged_frame_t {
    std::chrono::steady_clock::time_point at;
    bytes_t bytes;
};

// How the program's requests look on the line: their size, and which of them wait for a reply.
struct request_shape_t {
    std::size_t size;
    std::function<bool(const bytes_t&)> expects_reply;  // empty: every request does
};

// The controller's requests: 6 bytes, each answered.
inline const request_shape_t controller_requests{6, {}};

class scripted_controller_t {
  public:
    explicit scripted_controller_t(int port, request_shape_t shape = controller_requests)
        : shape_(std::move(shape)) {
        pty_.publish_as_port(port);
        worker_ = std::thread([this] { run(); });
    }
    ~scripted_controller_t() {
        stop_ = true;
        worker_.join();
    }
    scripted_controller_t(const scripted_controller_t&) = delete;
    scripted_controller_t& operator=(const scripted_controller_t&) = delete;

    // The answer to the next request that expects one, sent in `pieces` parts gap_ms apart.
    void answer_next(bytes_t reply, int pieces = 1, int gap_ms = 0) {
        std::lock_guard lock(mutex_);
        script_.push_back({std::move(reply), pieces, gap_ms, false});
    }
    // Every request that equals `request` is answered with `reply` at once, leaving the script
    // alone (empty reply: no standing answer). A controller's identification, which the program
    // sends to bring the line back in step, is answered so in tests of other requests.
    void answer_always(bytes_t request, bytes_t reply) {
        std::lock_guard lock(mutex_);
        standing_request_ = std::move(request);
        standing_reply_ = std::move(reply);
    }
    // The next `count` requests that expect an answer get none.
    void stay_silent(int count = 1) {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < count; ++i) script_.push_back({{}, 1, 0, true});
    }

    std::vector<logged_frame_t> frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    std::vector<bytes_t> requests() const { return bytes_of(frames()); }

    // Waits until count requests arrived, or timeout_ms passed; then the requests so far.
    std::vector<logged_frame_t> wait_for_frames(std::size_t count, int timeout_ms = 2000) const {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                          [&] { return frames_.size() >= count; });
        return frames_;
    }
    std::vector<bytes_t> wait_for_requests(std::size_t count, int timeout_ms = 2000) const {
        return bytes_of(wait_for_frames(count, timeout_ms));
    }

    void clear_requests() {
        std::lock_guard lock(mutex_);
        frames_.clear();
    }

    pty_pair_t& line() { return pty_; }

  private:
    struct entry_t {
        bytes_t bytes;
        int pieces;
        int gap_ms;
        bool silent;
    };

    static std::vector<bytes_t> bytes_of(const std::vector<logged_frame_t>& frames) {
        std::vector<bytes_t> out;
        for (const logged_frame_t& f : frames) out.push_back(f.bytes);
        return out;
    }

    void run() {
        bytes_t pending;
        while (!stop_) {
            pollfd pfd{pty_.master(), POLLIN, 0};
            if (::poll(&pfd, 1, 5) <= 0 || (pfd.revents & POLLIN) == 0) continue;
            std::uint8_t chunk[256];
            const ssize_t n = ::read(pty_.master(), chunk, sizeof chunk);
            if (n <= 0) continue;
            pending.insert(pending.end(), chunk, chunk + n);
            const std::size_t size = shape_.size;
            for (; pending.size() >= size; pending.erase(pending.begin(), pending.begin() + size))
                serve(bytes_t(pending.begin(), pending.begin() + size));
        }
    }

    void serve(const bytes_t& request) {
        entry_t entry{{}, 1, 0, true};
        {
            std::lock_guard lock(mutex_);
            frames_.push_back({std::chrono::steady_clock::now(), request});
            arrived_.notify_all();
            if (!standing_reply_.empty() && request == standing_request_) {
                entry = {standing_reply_, 1, 0, false};
            } else if (script_.empty() ||
                       (shape_.expects_reply && !shape_.expects_reply(request))) {
                return;
            } else {
                entry = std::move(script_.front());
                script_.pop_front();
            }
        }
        if (!entry.silent) send_in_pieces(entry);
    }

    void send_in_pieces(const entry_t& entry) {
        const std::size_t n = entry.bytes.size();
        const std::size_t piece =
            std::max<std::size_t>(1, (n + entry.pieces - 1) / std::max(1, entry.pieces));
        for (std::size_t at = 0; at < n; at += piece) {
            if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(entry.gap_ms));
            const std::size_t end = std::min(n, at + piece);
            pty_.send(bytes_t(entry.bytes.begin() + at, entry.bytes.begin() + end));
        }
    }

    const request_shape_t shape_;
    pty_pair_t pty_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::deque<entry_t> script_;
    bytes_t standing_request_;
    bytes_t standing_reply_;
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
