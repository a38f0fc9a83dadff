// A full disk without mounting one (which needs the superuser): while a full_disk_t lives, this
// process cannot make any file longer than a few bytes, and a write past that fails with EFBIG,
// as a write to a full disk fails with ENOSPC. The save path ignores the signal that the limit
// raises itself (a test in a child process shows that); it is ignored here as well, so that the
// test's own writes (its output sent to a file) cannot end the run. Keep it around the one step
// under test: it holds for every thread.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

class full_disk_t {
  public:
    explicit full_disk_t(rlim_t room = 16) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &before_), 0);
        previous_signal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = room;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~full_disk_t() {
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &before_), 0);
        ::signal(SIGXFSZ, previous_signal_);
    }
    full_disk_t(const full_disk_t&) = delete;
    full_disk_t& operator=(const full_disk_t&) = delete;

  private:
    rlimit before_{};
    sighandler_t previous_signal_ = SIG_DFL;
};
