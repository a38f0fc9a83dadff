// A stand-in OBD interface on a pseudo-terminal for unit tests of the OBD side: it logs every
// 4-byte OBD request and answers the ones that expect a reply from a script, in order; a request
// that finds the script empty (or a silent entry) stays unanswered.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "support/pty_pair.h"

namespace test_support {

// Reply frames of the OBD interface.
inline bytes_t obd_fixed(std::uint8_t code, const bytes_t& data) {
    bytes_t reply{code};
    reply.insert(reply.end(), data.begin(), data.end());
    unsigned sum = 26;
    for (std::uint8_t b : reply) sum += b;
    reply.push_back(static_cast<std::uint8_t>(sum));
    reply.push_back('%');
    return reply;
}

inline bytes_t obd_var(const bytes_t& data, std::uint8_t code = 'R') {
    bytes_t body{static_cast<std::uint8_t>(data.size())};
    body.insert(body.end(), data.begin(), data.end());
    return obd_fixed(code, body);
}

inline bytes_t obd_status(std::uint8_t state, std::uint32_t new_data, std::uint32_t enabled) {
    bytes_t data{state};
    for (std::uint32_t mask : {new_data, enabled}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            data.push_back(static_cast<std::uint8_t>(mask >> shift));
        }
    }
    return obd_fixed('S', data);
}

inline bytes_t obd_request_bytes(char code, std::uint8_t parameter) {
    const auto c = static_cast<std::uint8_t>(code);
    return {c, parameter, static_cast<std::uint8_t>(26 + c + parameter), '%'};
}

class scripted_obd_t {
  public:
    explicit scripted_obd_t(int port) {
        pty_.publish_as_port(port);
        worker_ = std::thread([this] { run(); });
    }
    ~scripted_obd_t() {
        stop_ = true;
        worker_.join();
    }

    // The answer to the next request that expects one, sent in `pieces` parts gap_ms apart.
    void answer(bytes_t reply, int pieces = 1, int gap_ms = 0) {
        std::lock_guard lock(mutex_);
        script_.push_back({std::move(reply), pieces, gap_ms, false});
    }
    // The next `count` requests that expect an answer get none.
    void stay_silent(int count = 1) {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < count; ++i) script_.push_back({{}, 1, 0, true});
    }

    std::vector<bytes_t> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Waits (briefly) until count requests arrived.
    std::vector<bytes_t> wait_for_requests(std::size_t count, int timeout_ms = 2000) const {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                          [&] { return requests_.size() >= count; });
        return requests_;
    }
    void clear_requests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

  private:
    struct entry_t {
        bytes_t bytes;
        int pieces;
        int gap_ms;
        bool silent;
    };

    static bool expects_reply(const bytes_t& r) {
        return r[0] == 'R' || (r[0] == 'P' && r[1] >= 0x20);
    }

    void run() {
        bytes_t pending;
        while (!stop_) {
            const bytes_t got = pty_.receive(1, 5);
            pending.insert(pending.end(), got.begin(), got.end());
            for (; pending.size() >= 4; pending.erase(pending.begin(), pending.begin() + 4)) {
                serve(bytes_t(pending.begin(), pending.begin() + 4));
            }
        }
    }

    void serve(const bytes_t& request) {
        entry_t entry{{}, 1, 0, true};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            arrived_.notify_all();
            if (!expects_reply(request) || script_.empty()) return;
            entry = std::move(script_.front());
            script_.pop_front();
        }
        if (!entry.silent) send_in_pieces(entry);
    }

    void send_in_pieces(const entry_t& entry) {
        const std::size_t n = entry.bytes.size();
        const std::size_t piece = std::max<std::size_t>(1, (n + entry.pieces - 1) / entry.pieces);
        for (std::size_t at = 0; at < n; at += piece) {
            if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(entry.gap_ms));
            const std::size_t end = std::min(n, at + piece);
            pty_.send(bytes_t(entry.bytes.begin() + at, entry.bytes.begin() + end));
        }
    }

    pty_pair_t pty_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::deque<entry_t> script_;
    std::vector<bytes_t> requests_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace test_support
