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
#include <cstring>

#include "link/line_use.h"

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
    model_.reset();
    pending_ = {};
    reply_due_since_.reset();
}

bool com_port_t::read(std::size_t n) {
    // The wait for a request's reply counts from the moment the request went out, so that time
    // this program lost before it began to read cannot let a late reply pass for one on time.
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = (reply_due_since_ ? *reply_due_since_ : now) + timing().read_wait;
    reply_due_since_.reset();
    last_read_whole_ = fill(n, deadline, false);
    // The late reply of another request, owed and of another kind, may stand before this one:
    // taken off, the read goes on for this reply. A few at most, so a babbling line cannot keep
    // the read going.
    for (int k = 0; k < 4 && rx_count_ > 0; ++k) {
        const auto at = std::chrono::steady_clock::now();
        const std::size_t stray = model_.owed_reply_before(at, rx_buffer_[0]);
        if (stray == 0) break;
        if (rx_count_ < stray && !fill(stray, deadline, true)) break;
        model_.stray_reply_taken(at, rx_buffer_[0]);
        std::memmove(rx_buffer_.get(), rx_buffer_.get() + stray, rx_count_ - stray);
        rx_count_ -= stray;
        last_read_whole_ = fill(n, deadline, true);
    }
    return last_read_whole_;
}

bool com_port_t::fill(std::size_t n, std::chrono::steady_clock::time_point deadline, bool keep) {
    if (!keep) rx_count_ = 0;
    if (n == 0) return true;
    if (fd_ < 0 || n > capacity_) return false;

    using clock = std::chrono::steady_clock;
    for (;;) {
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
        if (rx_count_ >= n) return true;

        const auto now = clock::now();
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
        // To the deadline exactly: a wait rounded up to whole milliseconds would take in a reply
        // that came after it.
        const auto wait_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait{static_cast<time_t>(wait_ns / 1'000'000'000),
                            static_cast<long>(wait_ns % 1'000'000'000)};
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::ppoll(&pfd, 1, &wait, nullptr);
        // Nothing came by the deadline: what this program finds after waking came after it.
        if (ready == 0) return false;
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
    const auto started = std::chrono::steady_clock::now();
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
    if (pending_.set) {
        model_.request_sent(started, pending_.request, pending_.code, pending_.size,
                            pending_.caller);
        pending_.set = false;
        reply_due_since_ = started;
    }
    return left == 0;
}

bool com_port_t::prepare_for_reply(const std::uint8_t* request, std::size_t n,
                                   std::uint8_t reply_code, std::size_t reply_size) {
    using clock = std::chrono::steady_clock;
    model_.bytes_thrown_away(clock::now(), discard_input());
    const std::string bytes(request, request + n);
    const line_caller_t caller = current_line_caller();
    // However the line behaves, a request waits at most one late window.
    const auto limit = clock::now() + timing().late_reply;
    bool waited = false;
    for (;;) {
        const auto now = clock::now();
        const line_action_t action = model_.before_request(now, bytes, reply_code, caller);
        if (action.kind == line_action_t::send_now) break;
        if (action.kind == line_action_t::leave_turn) return false;
        if (now >= limit || fd_ < 0) break;
        wait_on_line(std::min(action.until, limit), bytes, reply_code, caller);
        waited = true;
    }
    if (waited) model_.waited();
    pending_ = {bytes, reply_code, reply_size, caller, true};
    return true;
}

bool com_port_t::may_send_now(const std::uint8_t* request, std::size_t n, std::uint8_t reply_code,
                              line_caller_t caller) {
    const auto now = std::chrono::steady_clock::now();
    model_.bytes_thrown_away(now, discard_input());
    return model_.before_request(now, std::string(request, request + n), reply_code, caller).kind ==
           line_action_t::send_now;
}

reply_verdict_t com_port_t::note_reply(bool valid, std::size_t reply_length) {
    // What came after a whole reply is another reply that was owed (a burst of late ones): the
    // model hears of it as thrown away.
    if (reply_length > 0 && last_read_whole_ && rx_count_ > reply_length)
        model_.bytes_thrown_away(std::chrono::steady_clock::now(), rx_count_ - reply_length);
    const read_end_t how = !last_read_whole_ ? read_end_t::short_read
                           : valid           ? read_end_t::valid
                                             : read_end_t::bad;
    const reply_verdict_t verdict = model_.read_ended(std::chrono::steady_clock::now(), how);
    if (verdict == reply_verdict_t::failed) ++failed_reads_;
    return verdict;
}

bool com_port_t::unsettled() {
    const auto now = std::chrono::steady_clock::now();
    model_.bytes_thrown_away(now, discard_input());
    return model_.unsettled(now);
}

void com_port_t::wait_on_line(std::chrono::steady_clock::time_point until,
                              const std::string& request, std::uint8_t reply_code,
                              line_caller_t caller) {
    using clock = std::chrono::steady_clock;
    waiting_ = true;
    for (;;) {
        if (fd_ < 0) break;  // the idle hook closed the port
        auto now = clock::now();
        if (now >= until) break;
        const auto slice = std::min<clock::duration>(until - now, idle_period);
        const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(wait_ms));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (pfd.revents & POLLIN) == 0) break;  // hung up or gone
        now = clock::now();
        if (ready > 0) {
            model_.bytes_thrown_away(now, discard_input());
            // The owed reply came: the request may not have to wait any longer.
            if (model_.before_request(now, request, reply_code, caller).kind ==
                line_action_t::send_now)
                break;
        }
        line_idle();
    }
    waiting_ = false;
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
