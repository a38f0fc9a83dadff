#include "link/com_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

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
    // What came while the port was closed is the caller's to judge.
    ::tcflush(fd, TCOFLUSH);

    // The controller must see DTR off. A pseudo-terminal has no modem lines and refuses these
    // calls; any other refusal means the device is not usable.
    int dtr = TIOCM_DTR;
    return ::ioctl(fd, TIOCMBIC, &dtr) == 0 || modem_ioctl_unsupported(errno);
}

line_device_t device_of(int fd, const std::string& path) {
    struct stat st {};
    line_device_t device;
    device.path = path;
    if (::fstat(fd, &st) != 0) return device;
    device.device = st.st_dev;
    device.inode = st.st_ino;
    device.special = st.st_rdev;
    // A device node made anew (an adapter plugged in again) has a new change time.
    device.made_s = st.st_ctim.tv_sec;
    device.made_ns = st.st_ctim.tv_nsec;
    return device;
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
    device_ = device_of(fd, path);
    if (take_up_line(device_)) {
        // The replies owed may have come meanwhile, the barrier's among them.
        discard_input();
    } else {
        line_.told_at = std::chrono::steady_clock::now();
        ::tcflush(fd, TCIFLUSH);
    }
    line_.model.clear_failed_checks();
    return true;
}

bool com_port_t::take_up_line(const line_device_t& device) {
    const auto now = std::chrono::steady_clock::now();
    const auto wait = std::max(timing_.read_wait, std::chrono::milliseconds(1));
    const auto waits_since = [&](const closed_line_t& closed) {
        return static_cast<long>((now - closed.closed_at) / wait);
    };
    const auto kept =
        std::find_if(closed_lines_.begin(), closed_lines_.end(),
                     [&](const closed_line_t& closed) { return closed.device == device; });
    bool taken_up = false;
    if (kept != closed_lines_.end()) {
        line_ = std::move(kept->line);
        closed_lines_.erase(kept);
        // The time it was closed is told as any other.
        taken_up = line_now().reopened();
    }
    // The lines of other devices closed longer than a reply can be late owe nothing any more.
    std::erase_if(closed_lines_, [&](const closed_line_t& closed) {
        return !line_model_t::may_still_owe(waits_since(closed));
    });
    return taken_up;
}

void com_port_t::close() {
    if (fd_ >= 0) {
        ::close(fd_);  // also releases the lock
        fd_ = -1;
        line_now().closed();
        // A controller that fell behind still answers what was asked, and may be opened again
        // before it has.
        std::erase_if(closed_lines_,
                      [this](const closed_line_t& closed) { return closed.device == device_; });
        closed_lines_.push_back({device_, std::chrono::steady_clock::now(), std::move(line_)});
    }
    line_ = {};
    refused_ = false;
    reply_due_since_.reset();
}

bool com_port_t::read(std::size_t n) {
    return read_from_request(n, false);
}

bool com_port_t::read_reply(std::size_t n) {
    // Told the time when its request was prepared: the read's own wait is no listen.
    return read_from_request(n, line_.model.passes_over_noise());
}

line_model_t& com_port_t::line_now() {
    const auto now = std::chrono::steady_clock::now();
    const auto wait = std::max(timing_.read_wait, std::chrono::milliseconds(1));
    const auto passed = (now - line_.told_at) / wait;
    if (passed > 0) {
        line_.told_at += passed * wait;
        line_.model.read_waits_passed(static_cast<long>(passed));
    }
    return line_.model;
}

bool com_port_t::read_from_request(std::size_t n, bool pass_over_noise) {
    if (refused_) {
        // The request never went out: nothing of this read can be its reply.
        rx_count_ = 0;
        last_read_whole_ = false;
        return false;
    }
    // The wait for a request's reply counts from the moment the request went out, so that time
    // this program lost before it began to read cannot let a late reply pass for one on time.
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = (reply_due_since_ ? *reply_due_since_ : now) + timing_.read_wait;
    reply_due_since_.reset();
    noise_passed_ = 0;
    last_read_whole_ = fill(n, deadline, false, pass_over_noise);
    // Behind noise, a frame taken from within a barrier reply still owed (spoilt in its code
    // byte) is nobody's reply.
    if (last_read_whole_ &&
        line_.model.may_lie_in_barrier_reply(noise_passed_, rx_buffer_.get(), rx_count_))
        last_read_whole_ = false;
    return last_read_whole_;
}

bool com_port_t::fill(std::size_t n, std::chrono::steady_clock::time_point deadline, bool keep,
                      bool pass_over_noise) {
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
                if (pass_over_noise) drop_noise_ahead_of_reply();
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) break;
            return rx_count_ >= n;  // hung up or unplugged: nothing more will come
        }
        if (rx_count_ >= n) return true;

        const auto now = clock::now();
        const auto left = deadline - now;
        if (left <= clock::duration::zero()) {
            ++waits_run_out_;
            return false;
        }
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
        if (ready == 0) {
            ++waits_run_out_;
            return false;
        }
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && (pfd.revents & POLLIN) == 0 &&
            (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return false;
        }
    }
}

void com_port_t::drop_noise_ahead_of_reply() {
    std::uint8_t* const buffer = rx_buffer_.get();
    std::uint8_t* const end = buffer + rx_count_;
    std::uint8_t* const first = std::find_if(buffer, end, line_model_t::starts_any_reply);
    if (first == buffer) return;
    noise_passed_ += static_cast<std::size_t>(first - buffer);
    std::copy(first, end, buffer);
    rx_count_ = static_cast<std::size_t>(end - first);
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
    ++requests_sent_;
    reply_due_since_ = started;
    return left == 0;
}

bool com_port_t::refuse() {
    refused_ = true;
    ++refusals_;
    return false;
}

bool com_port_t::controller_known() {
    if (line_.model.another_controller()) return false;
    if (line_.model.knows_controller()) return true;
    // The controller's barrier is its identification: its reply found, the controller is known.
    return bring_in_step(line_side_t::controller) && !line_.model.another_controller();
}

bool com_port_t::prepare_for_reply(line_side_t side) {
    refused_ = false;
    // An exchange that lets the program take its events is the line's only user meanwhile.
    if (line_taking_events()) return refuse();
    const line_model_t& model = line_now();
    // While the side's barrier reply is listened for, what came meanwhile may hold it, or its head.
    if (model.in_step(side) || model.sends_barrier(side)) discard_input();
    if (!controller_known() || (!model.in_step(side) && !bring_in_step(side)) ||
        model.another_controller())
        return refuse();
    line_.model.request_sent(side);
    return true;
}

bool com_port_t::prepare_for_write() {
    refused_ = false;
    // Who the controller is does not pass with time: the identification, if one goes, is told it.
    if (fd_ < 0 || line_taking_events()) return false;
    return controller_known();
}

bool com_port_t::prepare_barrier(line_side_t side, std::string request) {
    refused_ = false;
    if (line_taking_events()) return refuse();
    line_.pending_barrier_request[static_cast<int>(side)] = std::move(request);
    line_model_t& model = line_now();
    // The interface answers through the controller: it is asked only with the controller known.
    if (side == line_side_t::obd && !controller_known()) return refuse();
    if (!model.sends_barrier(side)) {
        // What is queued may be the reply listened for: the read takes it.
        model.listened(side);
        reply_due_since_.reset();
        return false;
    }
    discard_input();
    model.barrier_sent(side);
    return true;
}

bool com_port_t::fail_barrier(line_side_t side) {
    line_.model.barrier_failed(side);
    ++failed_reads_;
    return false;
}

bool com_port_t::bring_in_step(line_side_t side) {
    const std::string& request = line_.barrier_request[static_cast<int>(side)];
    if (line_.model.barrier(side).empty() || request.empty() || fd_ < 0) return fail_barrier(side);
    if (prepare_barrier(side, request))
        write(reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
    // What came after the barrier's reply may stand before the request's own reply.
    return await_barrier(side) && (line_.model.in_step(side) || fail_barrier(side));
}

bool com_port_t::await_barrier(line_side_t side) {
    const auto deadline =
        (reply_due_since_ ? *reply_due_since_ : std::chrono::steady_clock::now()) +
        timing_.read_wait;
    reply_due_since_.reset();
    // Everything up to the barrier's reply is dropped.
    rx_count_ = 0;
    for (;;) {
        if (line_.model.barrier_reply_in(side, rx_buffer_.get(), rx_count_)) return true;
        if (!fill(rx_count_ + 1, deadline, true)) break;
    }
    const bool spoilt = line_.model.holds_spoilt_barrier_reply(side, rx_buffer_.get(), rx_count_);
    line_.model.bytes_unasked(rx_buffer_.get(), rx_count_);
    rx_count_ = 0;
    fail_barrier(side);
    if (spoilt) line_.model.barrier_spoilt(side);
    return false;
}

bool com_port_t::read_barrier_reply(line_side_t side, std::size_t length, reply_check_t check,
                                    reply_shape_t shape, bool tells_who) {
    // Not asked, and not listened for: its failed check was counted where it was refused.
    if (std::exchange(refused_, false)) {
        rx_count_ = 0;
        last_read_whole_ = false;
        return false;
    }
    const int s = static_cast<int>(side);
    line_.model.expect_barrier_reply_length(side, length);
    // Sent on a line in step, the request's reply is the next reply to come (read as any reply
    // is, past noise ahead of it); otherwise the barrier's reply is looked for, whole, among
    // whatever comes.
    if (!line_.model.barrier(side).empty() &&
        (line_.model.listening(side) || !line_.model.in_step(side))) {
        if (!await_barrier(side)) return false;
        // Whoever answered, the one asking takes the reply found as the barrier from here on.
        const std::string frame = line_.model.barrier(side);
        std::copy(frame.begin(), frame.end(), rx_buffer_.get());
        rx_count_ = frame.size();
        last_read_whole_ = true;
        line_.barrier_request[s] = line_.pending_barrier_request[s];
        line_.model.set_barrier(side, frame, shape, tells_who);
        return true;
    }
    last_read_whole_ = read_reply(length);
    if (last_read_whole_ && check(rx_buffer_.get(), rx_count_)) {
        // Its reply has a code no data reply shares, so whatever came before it cannot be taken
        // for a data reply after it: the side is in step from here, and may tell of another
        // controller.
        line_.barrier_request[s] = line_.pending_barrier_request[s];
        line_.model.set_barrier(side, std::string(rx_buffer_.get(), rx_buffer_.get() + length),
                                shape, tells_who);
        // Bytes after it may stand before the next reply of this side.
        line_.model.bytes_unasked(rx_buffer_.get() + length, rx_count_ - length);
        return true;
    }
    // Not its reply whole: a reply of the side begun there was the barrier's, spoilt, and
    // cannot come again; with nothing of it there, it is still listened for.
    const bool spoilt =
        std::any_of(rx_buffer_.get(), rx_buffer_.get() + rx_count_,
                    [side](std::uint8_t b) { return line_model_t::starts_reply(side, b); });
    line_.model.failed_read_bytes(rx_buffer_.get(), rx_count_);
    fail_barrier(side);
    if (spoilt) line_.model.barrier_spoilt(side);
    return false;
}

bool com_port_t::note_reply(line_side_t side, bool valid, std::size_t reply_length) {
    // The refused request's failed check was counted when its barrier failed.
    if (refused_) {
        refused_ = false;
        return false;
    }
    const read_end_t how = !last_read_whole_ ? read_end_t::short_read
                           : valid           ? read_end_t::valid
                                             : read_end_t::bad;
    const bool good = line_.model.data_read_ended(side, how);
    const std::uint8_t* bytes = rx_buffer_.get();
    if (!good) {
        ++failed_reads_;
        // A read that met the reply of a barrier sent before its request (one held back with the
        // rest of the side's queue) gave that request no try of its own.
        if (line_model_t::starts_with(bytes, rx_count_, line_.model.barrier(side))) ++refusals_;
        line_.model.failed_read_bytes(bytes, rx_count_);
        return false;
    }
    // What came after a whole reply was not asked for: the reply itself is this request's, but
    // what follows may stand before the next one.
    if (reply_length > 0 && rx_count_ > reply_length)
        line_.model.bytes_unasked(bytes + reply_length, rx_count_ - reply_length);
    return true;
}

void com_port_t::flush() {
    if (fd_ >= 0) ::tcdrain(fd_);
}

std::size_t com_port_t::discard_input() {
    if (fd_ < 0) return 0;
    line_now();
    // Read rather than flushed: the model hears what came unasked, and whose it may be.
    std::string taken;
    std::uint8_t scratch[512];
    for (;;) {
        const ssize_t got = ::read(fd_, scratch, sizeof scratch);
        if (got > 0) {
            taken.append(scratch, scratch + got);
            if (taken.size() >= max_read_chunk) break;  // a babbling line: the rest goes unread
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    ::tcflush(fd_, TCIFLUSH);
    // The reply of a barrier out may have come between two requests of the other side.
    line_.model.bytes_unasked(reinterpret_cast<const std::uint8_t*>(taken.data()), taken.size());
    return taken.size();
}

com_port_t& com_port() {
    static com_port_t port;
    return port;
}
