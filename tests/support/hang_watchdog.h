// A step that blocks for good would hang the whole test run; while a watchdog lives, such a
// step ends the run after a minute (or the time given) with a message that says what blocked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class hang_watchdog_t {
  public:
    explicit hang_watchdog_t(const char* what, std::chrono::seconds limit = std::chrono::minutes(1))
        : thread_([this, what, limit] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "blocked for %lld s: %s\n",
                               static_cast<long long>(limit.count()), what);
                  std::abort();
              }
          }) {}
    ~hang_watchdog_t() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        thread_.join();
    }
    hang_watchdog_t(const hang_watchdog_t&) = delete;
    hang_watchdog_t& operator=(const hang_watchdog_t&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the members it waits on exist
};
