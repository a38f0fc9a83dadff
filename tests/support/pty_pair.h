// A pseudo-terminal for tests of the serial code: the program's port opens the device side
// (through LANTERA_COM<n>), the test talks on the controller side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/port_device.h"

namespace test_support {

using bytes_t = std::vector<std::uint8_t>;

class pty_pair_t {
  public:
    pty_pair_t() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        device_ = ::ptsname(master_);
    }
    ~pty_pair_t() { hang_up(); }
    pty_pair_t(const pty_pair_t&) = delete;
    pty_pair_t& operator=(const pty_pair_t&) = delete;

    const std::string& device() const { return device_; }
    int master() const { return master_; }

    // Waits until at least n bytes wait on the device's side for a reader (a pseudo-terminal
    // hands written bytes on a moment later); false on time-out. Looked at through a descriptor of
    // its own, which takes nothing from the queue.
    bool wait_until_queued(std::size_t n, int timeout_ms = 2000) const {
        const int fd = ::open(device_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int queued = 0;
        for (int waited = 0; waited <= timeout_ms; ++waited) {
            if (::ioctl(fd, FIONREAD, &queued) == 0 && std::size_t(queued) >= n) break;
            ::usleep(1000);
        }
        ::close(fd);
        return std::size_t(queued) >= n;
    }

    // Makes the device reachable as COM port n.
    void publish_as_port(int n) const { publish_port(n, device_); }

    void send(const bytes_t& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (put <= 0) throw std::runtime_error("pseudo-terminal write failed");
            done += static_cast<std::size_t>(put);
        }
    }

    // What the program sent, until count bytes are there or timeout_ms passed.
    bytes_t receive(std::size_t count, int timeout_ms = 1000) const {
        bytes_t got;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd pfd{master_, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
            std::uint8_t chunk[4096];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) break;
            got.insert(got.end(), chunk, chunk + n);
        }
        return got;
    }

    // The controller side goes away, as when a cable is pulled.
    void hang_up() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string device_;
};

}  // namespace test_support
