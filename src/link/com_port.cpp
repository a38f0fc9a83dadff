#include "link/com_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>

namespace {

// One read call never asks for more than this, as the controller link always did.
constexpr std::size_t max_read_chunk = 65000;
// How long one write attempt waits for room in a full output queue.
constexpr int write_wait_ms = 2;

// Sleeps until t on the monotonic clock; signals cannot shorten it.
void sleep_until(std::chrono::steady_clock::time_point t) {
    const auto since_epoch = t.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    timespec at{};
    at.tv_sec = static_cast<time_t>(seconds.count());
    at.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

bool modem_ioctl_unsupported(int error) {
    return error == ENOTTY || error == EINVAL;
}

bool set_up_line(int fd) {
    termios tio{};
    // Only a terminal device can be a serial line; a plain file would read as endless EOF.
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN 1 keeps "nothing queued" (EAGAIN) apart from "line gone" (0 or EIO) on a
    // non-blocking descriptor.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIOFLUSH);

    // The controller must see DTR off. A pseudo-terminal has no modem lines and refuses these
    // calls; any other refusal means the device is not usable.
    int dtr = TIOCM_DTR;
    return ::ioctl(fd, TIOCMBIC, &dtr) == 0 || modem_ioctl_unsupported(errno);
}

}  // namespace

com_port_t::com_port_t(std::size_t capacity)
    : capacity_(capacity), rx_buffer_(new std::uint8_t[capacity]()) {}

com_port_t::~com_port_t() {
    close();
}

std::string com_port_t::device_path(int n) {
    const std::string variable = "LANTERA_COM" + std::to_string(n);
    if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0') {
        return value;
    }
    if (n < 1) return {};
    return "/dev/ttyUSB" + std::to_string(n - 1);
}

bool com_port_t::open(int n) {
    close();
    const std::string path = device_path(n);
    if (path.empty()) return false;

    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // The thread that talks to the controller sleeps through its pauses and the rest of each
    // reply several times a frame; the system's default slack of 50 us on each wake-up would
    // add up over the hundreds of frames of an image transfer.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Another program (or another copy of this one) talking to the same controller would mix
    // its frames with ours.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (!set_up_line(fd)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    port_number_ = n;
    return true;
}

void com_port_t::close() {
    if (fd_ >= 0) {
        ::close(fd_);  // also releases the lock
        fd_ = -1;
    }
    // Nothing sent before can answer on the next line opened.
    late_until_ = {};
    due_until_ = {};
    late_request_.clear();
    late_reply_due_ = false;
    current_suspect_ = false;
    same_in_window_ = false;
    on_time_ = true;
    waits_in_run_ = 0;
    waited_in_run_ = {};
}

bool com_port_t::read(std::size_t n) {
    // In the late window of the same request, whatever comes may be the late reply unless that
    // came whole before the request went out.
    if (same_in_window_ && drained_ < n) on_time_ = false;
    last_read_whole_ = fill(n);
    return last_read_whole_;
}

bool com_port_t::fill(std::size_t n) {
    rx_count_ = 0;
    if (n == 0) return true;
    if (fd_ < 0 || n > capacity_) return false;

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timing_.read_wait;
    // When the line was last seen empty: a byte found later may have arrived at any time since.
    auto seen_empty = last_write_;
    for (;;) {
        const std::size_t before = rx_count_;
        // Take everything queued, bounded by the room left in the buffer.
        while (rx_count_ < capacity_) {
            const std::size_t room = std::min(max_read_chunk, capacity_ - rx_count_);
            const ssize_t got = ::read(fd_, rx_buffer_.get() + rx_count_, room);
            if (got > 0) {
                rx_count_ += static_cast<std::size_t>(got);
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) break;
            return rx_count_ >= n;  // hung up or unplugged: nothing more will come
        }
        // Sent inside another request's late window, this read refuses whatever may have arrived
        // before the window closed: it could be that request's reply.
        if (current_suspect_ && before == 0 && rx_count_ > 0) {
            current_suspect_ = false;
            if (seen_empty < late_until_) return false;
        }
        if (rx_count_ >= n) return true;

        const auto now = clock::now();
        if (rx_count_ == 0) seen_empty = now;
        const auto left = deadline - now;
        if (left <= clock::duration::zero()) return false;
        if (rx_count_ > 0) {
            // The rest of the reply is on its way: let it arrive rather than wake for every byte.
            // Never past the deadline, where the read ends after one last look.
            const auto rest = byte_time * static_cast<long long>(n - rx_count_);
            sleep_until(
                std::min(now + std::chrono::duration_cast<clock::duration>(rest), deadline));
            continue;
        }
        const auto wait_ms =
            std::chrono::ceil<std::chrono::milliseconds>(left).count();  // never short of the end
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(wait_ms));
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && (pfd.revents & POLLIN) == 0 &&
            (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return false;
        }
    }
}

bool com_port_t::write(const std::uint8_t* data, std::size_t n) {
    if (n == 0) return true;
    if (fd_ < 0) return false;
    std::size_t left = n;
    for (int attempt = 0; attempt < write_attempts && left > 0; ++attempt) {
        const ssize_t put = ::write(fd_, data, left);
        if (put > 0) {
            data += put;
            left -= static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) break;
        // The output queue is full: give it a moment before the next attempt.
        pollfd pfd{fd_, POLLOUT, 0};
        ::poll(&pfd, 1, write_wait_ms);
    }
    flush();
    last_write_ = std::chrono::steady_clock::now();
    return left == 0;
}

void com_port_t::prepare_for_reply(const std::uint8_t* request, std::size_t n) {
    drained_ = discard_input();
    current_request_.assign(request, request + n);
    current_suspect_ = false;
    same_in_window_ = false;
    suspect_sent_ = false;
    on_time_ = true;
    if (!late_window_open()) return;
    if (current_request_ == late_request_) {
        same_in_window_ = late_reply_due_ && std::chrono::steady_clock::now() < due_until_;
        return;
    }
    if (!late_reply_due_) {
        // Only the rest of a whole but bad reply may still come: the line's moment of quiet is
        // short, and always waited for.
        discard_late_reply();
        return;
    }
    // Once the window was waited out waits_per_run times in this run, the line keeps answering
    // late: waiting each time would make every failure as long as the window, so the read
    // refuses a reply that may be late instead.
    if (!wait_out_late_window()) current_suspect_ = suspect_sent_ = true;
}

bool com_port_t::wait_out_late_window() {
    if (!late_window_open()) return true;
    if (waits_in_run_ >= waits_per_run) return false;
    ++waits_in_run_;
    const auto start = std::chrono::steady_clock::now();
    discard_late_reply();
    waited_in_run_ += std::chrono::steady_clock::now() - start;
    return true;
}

bool com_port_t::would_wait(const std::uint8_t* request, std::size_t n) const {
    return late_window_open() && std::string(request, request + n) != late_request_;
}

void com_port_t::let_events_in() {
    if (!wait_hook_ || waiting_) return;
    waiting_ = true;
    wait_hook_();
    waiting_ = false;
}

reply_verdict_t com_port_t::note_reply(bool valid) {
    using clock = std::chrono::steady_clock;
    // An answer on time ends the run of failures: the next late window is worth waiting out
    // again. It leaves the window as it is: the replies that failed in it may still come.
    if (valid && on_time_) {
        waits_in_run_ = 0;
        waited_in_run_ = {};
        return reply_verdict_t::on_time;
    }
    if (valid) {
        // Maybe the late reply of the same request: this one's own may still come, and no other
        // request may take it. The same request sent again finds its answer on time once the
        // failed one's reply can no longer come, however often it is sent meanwhile.
        late_until_ = std::max(late_until_, last_write_ + timing_.late_reply);
        return reply_verdict_t::late;
    }
    // A request sent inside another's late window failed: the window is worth waiting out once
    // more before the next request, or a line answering on time again would have every reply
    // refused. A line that keeps answering late is not waited for beyond the run's allowance.
    if (suspect_sent_ && waited_in_run_ < 4 * timing_.late_reply)
        waits_in_run_ = std::min(waits_in_run_, waits_per_run - 1);
    const bool open = late_window_open();
    // After a short read the reply may still come; after a whole but bad one only its rest.
    const bool due = !last_read_whole_;
    const auto until = due ? last_write_ + timing_.late_reply : clock::now() + timing_.quiet_line;
    late_reply_due_ = open ? late_reply_due_ || due : due;
    if (!open) {
        late_request_ = current_request_;
    } else if (late_request_ != current_request_) {
        late_request_.clear();
    }
    late_until_ = std::max(late_until_, until);
    if (due) due_until_ = std::max(due_until_, until);
    return reply_verdict_t::failed;
}

bool com_port_t::late_window_open() const {
    return std::chrono::steady_clock::now() < late_until_;
}

void com_port_t::discard_late_reply() {
    if (fd_ < 0) return;
    using clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const auto start = clock::now();
    const auto limit = start + max_discard;
    auto until = std::max(start + timing_.quiet_line, late_until_);
    if (!last_read_whole_) until = std::max(until, last_write_ + timing_.late_reply);
    waiting_ = true;
    std::uint8_t scratch[512];
    for (;;) {
        if (fd_ < 0) break;  // the wait hook closed the port
        bool got_any = false;
        bool gone = false;
        for (;;) {
            const ssize_t got = ::read(fd_, scratch, sizeof scratch);
            if (got > 0) {
                got_any = true;
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) break;
            gone = true;  // hung up: nothing more will come
            break;
        }
        if (gone) break;
        const auto now = clock::now();
        if (got_any) until = std::max(until, now + timing_.quiet_line);
        const auto end = std::min(until, limit);
        if (now >= end) break;
        const auto slice = wait_hook_ ? std::min<clock::duration>(end - now, wait_hook_period)
                                      : clock::duration(end - now);
        const auto wait_ms = std::chrono::ceil<milliseconds>(slice).count();
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(wait_ms));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (pfd.revents & POLLIN) == 0) break;  // hung up or gone
        if (wait_hook_) wait_hook_();
    }
    waiting_ = false;
    late_until_ = {};
    due_until_ = {};
    late_request_.clear();
    late_reply_due_ = false;
}

std::size_t com_port_t::read_queued(std::uint8_t* buffer, std::size_t max) {
    if (fd_ < 0 || max == 0) return 0;
    ssize_t got;
    do {
        got = ::read(fd_, buffer, max);
    } while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void com_port_t::flush() {
    if (fd_ >= 0) ::tcdrain(fd_);
}

std::size_t com_port_t::discard_input() {
    if (fd_ < 0) return 0;
    // Read rather than flushed: how much was waiting tells whether a late reply came.
    std::size_t count = 0;
    std::uint8_t scratch[512];
    for (;;) {
        const ssize_t got = ::read(fd_, scratch, sizeof scratch);
        if (got > 0) {
            count += static_cast<std::size_t>(got);
            if (count >= max_read_chunk) break;  // a babbling line: the rest goes unread
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    ::tcflush(fd_, TCIFLUSH);
    return count;
}

int com_port_t::count_bad_reply() {
    if (bad_replies_ < INT_MAX) ++bad_replies_;
    return bad_replies_;
}

com_port_t& com_port() {
    static com_port_t port;
    return port;
}
