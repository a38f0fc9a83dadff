// The pseudo-terminal transport of the simulator: one thread reads the master side, frames the
// requests, lets the core answer them and writes the (possibly faulted) replies back.
#include "controller_sim/controller_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "controller_sim/sim_core.h"

namespace sim {

namespace {

std::string errno_text(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

std::string hex(const bytes_t& bytes) {
    std::string out;
    char cell[4];
    for (auto b : bytes) {
        std::snprintf(cell, sizeof cell, "%s%02X", out.empty() ? "" : " ", b);
        out += cell;
    }
    return out;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Whether a fault is meant for this request: an untargeted one is meant for the next reply.
bool aims_at(const fault_t& fault, const bytes_t& request) {
    if (fault.only_code == 0) return true;
    if (request.size() < 2 || request[0] != std::uint8_t(fault.only_code)) return false;
    return fault.only_index < 0 || request[1] == fault.only_index;
}

template <typename T, std::size_t N>
T get(const std::array<T, N>& a, int i) {
    return i >= 0 && std::size_t(i) < N ? a[i] : T{};
}

template <typename T, std::size_t N, typename V>
void put(std::array<T, N>& a, int i, V v) {
    if (i >= 0 && std::size_t(i) < N) a[i] = T(v);
}

}  // namespace

struct controller_sim_t::impl_t {
    mutable std::mutex mutex;
    mutable std::condition_variable frames_changed;

    // Guarded by mutex.
    sim_core_t core;
    std::vector<frame_record_t> frames;
    std::vector<std::string> notes;
    std::deque<fault_t> faults;
    line_failure_t line_failure;
    long answered_before = 0;
    bool line_failing = false;
    std::atomic<bool> babbling{false};
    std::array<random_reply_faults_t, 2> random_faults;  // by reply_side_t
    std::array<random_fault_counts_t, 2> random_counts;
    // Requests are in hand: read from the line and not yet all taken.
    std::atomic<bool> busy{false};
    // Requests still crossing the wire and reply chunks not yet all out.
    std::atomic<std::size_t> owed{0};
    bool hang_up_pending = false;
    // The controller was unplugged: the replies it owed are dropped before any more leave.
    bool owed_lost = false;
    // The request a pending hang-up waits for (an untargeted one takes the next).
    fault_t hang_up_at;
    std::size_t discarded = 0;
    reply_jitter_t jitter = reply_jitter_t::from_environment();
    std::ofstream log;
    std::string device;
    bool running = false;
    bool serving = false;  // the serving thread has started

    const std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();

    // Owned by the serving thread while it runs.
    request_framer_t framer;
    int master = -1;
    int slave = -1;

    int wake_read = -1;
    int wake_write = -1;
    std::atomic<bool> stopping{false};
    std::atomic<bool> paced{false};
    // Paced: when the last request byte so far has crossed the wire.
    std::chrono::steady_clock::time_point line_in_free{};
    // Paced, requests whose bytes are still crossing the wire, in the order they came.
    struct incoming_t {
        std::chrono::steady_clock::time_point complete;
        framed_t piece;
    };
    std::deque<incoming_t> incoming;
    // The reply chunks in the order they leave: a controller has one serial queue, so no reply
    // overtakes another, whatever held either back.
    struct outgoing_t {
        std::chrono::steady_clock::time_point due;  // when its first byte may leave
        bytes_t bytes;
        std::size_t sent = 0;  // paced: the bytes already out
    };
    std::deque<outgoing_t> outgoing;
    // When the last chunk queued so far will have left.
    std::chrono::steady_clock::time_point line_out_free{};
    std::string link;
    std::thread thread;

    double seconds(std::chrono::steady_clock::time_point at) const {
        return std::chrono::duration<double>(at - t0).count();
    }

    void log_line(std::chrono::steady_clock::time_point at, const std::string& text) {
        if (!log.is_open()) return;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.3f ", seconds(at) * 1000.0);
        log << stamp << text << '\n';
        log.flush();
    }

    void note(std::chrono::steady_clock::time_point at, const std::string& text) {
        notes.push_back(text);
        log_line(at, "# " + text);
    }

    // Sleeps up to ms, waking early when the simulator stops; false when it stops.
    bool pause(int ms) {
        if (ms <= 0) return !stopping;
        pollfd p{wake_read, POLLIN, 0};
        ::poll(&p, 1, ms);
        return !stopping;
    }

    void write_all(const bytes_t& bytes) {
        std::size_t at = 0;
        while (at < bytes.size() && master >= 0) {
            const ssize_t n = ::write(master, bytes.data() + at, bytes.size() - at);
            if (n > 0) {
                at += std::size_t(n);
            } else if (n < 0 && errno == EAGAIN) {
                // The reader is not draining its side: wait a little, then give the reply up.
                pollfd p{master, POLLOUT, 0};
                if (::poll(&p, 1, 100) <= 0) return;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return;
            }
        }
    }

    void hang_up() {
        close_fd(master);
        close_fd(slave);
        hung_up = true;
    }
    std::atomic<bool> hung_up{false};

    void count_owed() { owed = incoming.size() + outgoing.size(); }
    // With the mutex held, on the serving thread: the replies owed by a controller unplugged
    // never leave.
    void drop_owed_if_lost() {
        if (!std::exchange(owed_lost, false)) return;
        outgoing.clear();
        line_out_free = {};
        count_owed();
    }

    // Notes and counts the random faults put on a reply; whether there were any. `sent`: the
    // reply goes out at all (an injected fault may have swallowed it).
    bool note_random_faults(std::chrono::steady_clock::time_point at, const drawn_faults_t& drawn,
                            reply_side_t side, bool sent) {
        auto& counts = random_counts[std::size_t(side)];
        const std::string whose = side == reply_side_t::obd ? " (OBD)" : "";
        if (drawn.lost) {
            ++counts.lost;
            note(at, "lost reply" + whose);
            return true;
        }
        if (!sent) return false;
        if (drawn.garbled) {
            ++counts.garbled;
            note(at, "garbled reply" + whose);
        }
        if (!drawn.noise.empty()) {
            ++counts.noise;
            note(at, "noise before reply" + whose);
        }
        if (drawn.held) {
            ++counts.held;
            note(at, "held back " + std::to_string(drawn.held_ms) + " ms" + whose);
        }
        if (drawn.cut) {
            ++counts.cut;
            note(at, "cut reply" + whose);
        }
        if (!drawn.trailer.empty()) {
            ++counts.trailer;
            note(at, "trailer after reply" + whose);
        }
        if (drawn.twice) {
            ++counts.twice;
            note(at, "reply sent twice" + whose);
        }
        if (drawn.unasked) {
            ++counts.unasked;
            note(at, "frame unasked" + whose);
        }
        if (!drawn.lead.empty()) {
            ++counts.lead;
            note(at, "lead before reply" + whose);
        }
        // A trailer or a frame behind leaves the reply whole: the controller still meant it as it
        // went out.
        return drawn.garbled || !drawn.noise.empty() || drawn.held || drawn.cut;
    }

    void serve(const framed_t& piece, std::chrono::steady_clock::time_point at) {
        std::vector<reply_chunk_t> chunks;
        bool hang = false;
        {
            std::lock_guard lock(mutex);
            if (piece.kind == framed_t::kind_t::junk) {
                discarded += piece.bytes.size();
                note(at, "skipped " + hex(piece.bytes));
                return;
            }
            // Before this request's reply joins the queue: it is the new controller's.
            drop_owed_if_lost();
            frames.push_back({at, piece.bytes});
            log_line(at, hex(piece.bytes));
            frames_changed.notify_all();
            if (line_failure.mode != line_mode_t::answering && !line_failing &&
                answered_before >= line_failure.after) {
                line_failing = true;
                static const char* const names[] = {"", "line silent", "line late", "line babbling",
                                                    "line bad sum"};
                note(at, names[int(line_failure.mode)]);
                babbling = line_failure.mode == line_mode_t::babbling;
            }
            const bool answers = !line_failing || line_failure.mode == line_mode_t::late ||
                                 line_failure.mode == line_mode_t::bad_sum;
            if (!answers) {
                // Silent or babbling: the request goes unanswered and has no effect.
            } else if (hang_up_pending && aims_at(hang_up_at, piece.bytes)) {
                hang_up_pending = false;
                hang = true;
            } else {
                handled_t handled;
                if (piece.kind == framed_t::kind_t::obd_request) {
                    obd_request_t request;
                    std::copy(piece.bytes.begin(), piece.bytes.end(), request.begin());
                    handled = core.handle_obd(request);
                } else {
                    request_t request;
                    std::copy(piece.bytes.begin(), piece.bytes.end(), request.begin());
                    handled = core.handle(request, seconds(at));
                }
                if (!handled.note.empty()) note(at, handled.note);
                if (handled.reply) {
                    fault_t fault;
                    const auto aimed =
                        std::find_if(faults.begin(), faults.end(),
                                     [&](const fault_t& f) { return aims_at(f, piece.bytes); });
                    if (aimed != faults.end()) {
                        fault = *aimed;
                        if (--aimed->count <= 0) faults.erase(aimed);
                    }
                    if (line_failing && line_failure.mode == line_mode_t::late)
                        fault = {fault_kind_t::delay, 1, line_failure.delay_ms};
                    else if (line_failing)
                        fault = {fault_kind_t::bad_sum};
                    const auto side = piece.kind == framed_t::kind_t::obd_request
                                          ? reply_side_t::obd
                                          : reply_side_t::controller;
                    const drawn_faults_t drawn =
                        random_faults[std::size_t(side)].draw(*handled.reply);
                    if (!drawn.lost)
                        chunks = shape_reply(std::move(*handled.reply), fault.kind, fault.delay_ms);
                    random_reply_faults_t::put_on(drawn, chunks);
                    const bool bent = note_random_faults(at, drawn, side, !chunks.empty());
                    // A reply the jitter holds back may miss its read: the line fails only
                    // after as many replies as asked for went out as the controller meant them.
                    const bool held_back = jitter.apply(chunks) > 0;
                    if (side == reply_side_t::controller && !held_back && !bent &&
                        piece.bytes[0] == std::uint8_t(line_failure.after_code))
                        ++answered_before;
                }
            }
        }
        if (hang) {
            hang_up();
            return;
        }
        queue_reply(chunks, at);
    }

    // A reply's chunks join the line's one queue: the first leaves its delay after the request
    // (paced, after the request was complete on the line, as a controller answers), each other
    // its delay after the chunk before it, and none before the chunk queued before it has left.
    void queue_reply(const std::vector<reply_chunk_t>& chunks,
                     std::chrono::steady_clock::time_point at) {
        auto after = at;
        for (const auto& chunk : chunks) {
            const auto due =
                std::max(after + std::chrono::milliseconds(chunk.delay_ms), line_out_free);
            line_out_free =
                paced ? due + controller_sim_t::byte_time * long(chunk.bytes.size()) : due;
            after = line_out_free;
            outgoing.push_back({due, chunk.bytes});
        }
        count_owed();
    }

    // Writes the chunks that are due, in order; paced, one byte at a time, each when it would
    // have left a UART at the line's speed. When the next byte is due, if any.
    std::optional<std::chrono::steady_clock::time_point> write_due() {
        {
            std::lock_guard lock(mutex);
            drop_owed_if_lost();
        }
        while (!outgoing.empty() && master >= 0 && !stopping) {
            auto& out = outgoing.front();
            const auto now = std::chrono::steady_clock::now();
            if (!paced) {
                if (out.due > now) return out.due;
                write_all(out.bytes);
            } else {
                for (; out.sent < out.bytes.size(); ++out.sent) {
                    const auto leaves = out.due + controller_sim_t::byte_time * long(out.sent + 1);
                    if (leaves > now) return leaves;
                    write_all(bytes_t{out.bytes[out.sent]});
                }
            }
            outgoing.pop_front();
            count_owed();
        }
        return std::nullopt;
    }

    // Paced: the moment a piece of n bytes that reached the pseudo-terminal at `at` is complete
    // on the line; it is served then.
    std::chrono::steady_clock::time_point receive_paced(std::size_t n,
                                                        std::chrono::steady_clock::time_point at) {
        line_in_free = std::max(line_in_free, at) + controller_sim_t::byte_time * n;
        return line_in_free;
    }

    // Paced: serves the requests complete on the line. When the next one is, if any.
    std::optional<std::chrono::steady_clock::time_point> serve_arrived() {
        while (!incoming.empty() && master >= 0 && !stopping) {
            const auto complete = incoming.front().complete;
            if (complete > std::chrono::steady_clock::now()) return complete;
            const framed_t piece = std::move(incoming.front().piece);
            incoming.pop_front();
            serve(piece, complete);
            count_owed();
        }
        return std::nullopt;
    }

    // A wake-up that never comes: the serving loop then waits for input alone.
    static constexpr auto never = std::chrono::steady_clock::time_point::max();

    void run() {
        // Paced bytes leave at their line times to the microsecond, not up to 50 us late.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        {
            // start() waits for this, so the first request never waits for the thread to be
            // scheduled (that can take longer than a read's wait on a loaded machine).
            std::lock_guard<std::mutex> lock(mutex);
            serving = true;
        }
        frames_changed.notify_all();
        std::uint8_t buffer[4096];
        std::uint32_t noise = 0x2545F491u;
        incoming.clear();
        outgoing.clear();
        line_in_free = line_out_free = {};
        count_owed();
        while (!stopping) {
            if (babbling && master >= 0) {
                // Garbage at about the line's speed: a dozen bytes every 2 ms.
                bytes_t junk(12);
                for (auto& b : junk) {
                    noise = noise * 1664525u + 1013904223u;
                    b = std::uint8_t(noise >> 24);
                }
                write_all(junk);
            }
            // The loop wakes at the first moment something is due, or at input.
            auto wake = serve_arrived().value_or(never);
            wake = std::min(wake, write_due().value_or(never));
            if (master < 0) {
                // The device went away and took whatever was owed with it.
                incoming.clear();
                outgoing.clear();
                count_owed();
                wake = never;
            }
            if (babbling) {
                wake =
                    std::min(wake, std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
            }
            timespec timeout{};
            if (wake != never) {
                const auto left =
                    std::max(std::chrono::nanoseconds(0),
                             std::chrono::nanoseconds(wake - std::chrono::steady_clock::now()));
                timeout.tv_sec = time_t(left.count() / 1'000'000'000);
                timeout.tv_nsec = long(left.count() % 1'000'000'000);
            }
            pollfd fds[2] = {{wake_read, POLLIN, 0}, {master, POLLIN, 0}};
            const int n =
                ::ppoll(fds, master >= 0 ? 2 : 1, wake != never ? &timeout : nullptr, nullptr);
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (stopping) break;
            if (fds[0].revents & POLLIN) {
                std::uint8_t drain[64];
                while (::read(wake_read, drain, sizeof drain) > 0) {
                }
            }
            if (master < 0 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            busy = true;
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) {
                busy = false;
                // Nothing to read although poll said so (the other side hung up): do not spin.
                if (got < 0 && errno != EAGAIN && errno != EINTR) pause(10);
                continue;
            }
            const auto at = std::chrono::steady_clock::now();
            for (auto& piece : framer.feed(buffer, std::size_t(got))) {
                if (paced)
                    incoming.push_back({receive_paced(piece.bytes.size(), at), std::move(piece)});
                else
                    serve(piece, at);
                if (master < 0 || stopping) break;
            }
            count_owed();
            busy = false;
        }
    }

    bool open_pty(std::string* error) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0) {
            if (error) *error = errno_text("posix_openpt");
            return false;
        }
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        char name[128];
        if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0) {
            if (error) *error = errno_text("pseudo-terminal set-up");
            close_fd(master);
            return false;
        }
        // Keeping a slave descriptor of our own open means the master never sees a hang-up when
        // the program closes its side, and lets us put the line into raw mode before anyone
        // opens it (no echo, no line editing, no character translation).
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
            if (error) *error = errno_text("pseudo-terminal slave");
            close_fd(slave);
            close_fd(master);
            return false;
        }
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B57600);
        ::cfsetospeed(&tio, B57600);
        ::tcsetattr(slave, TCSANOW, &tio);
        std::lock_guard lock(mutex);
        device = name;
        return true;
    }

    void remove_link() {
        if (link.empty()) return;
        char target[256];
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n >= 0) {
            target[n] = 0;
            if (device == target) ::unlink(link.c_str());
        }
        link.clear();
    }
};

controller_sim_t::controller_sim_t() : impl_(std::make_unique<impl_t>()) {}

controller_sim_t::~controller_sim_t() {
    stop();
}

bool controller_sim_t::start(const std::string& link_path, std::string* error) {
    impl_t& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        if (d.running) {
            if (error) *error = "the simulator is already running";
            return false;
        }
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = errno_text("pipe");
        return false;
    }
    d.wake_read = wake[0];
    d.wake_write = wake[1];
    if (!d.open_pty(error)) {
        close_fd(d.wake_read);
        close_fd(d.wake_write);
        return false;
    }
    if (!link_path.empty()) {
        struct stat st {};
        if (::lstat(link_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(link_path.c_str());
        if (::symlink(d.device.c_str(), link_path.c_str()) != 0) {
            if (error) *error = errno_text(("symlink " + link_path).c_str());
            d.hang_up();
            close_fd(d.wake_read);
            close_fd(d.wake_write);
            return false;
        }
        d.link = link_path;
    }
    d.framer = {};
    d.stopping = false;
    {
        std::lock_guard lock(d.mutex);
        d.hang_up_pending = false;
        d.running = true;
    }
    d.hung_up = false;
    d.serving = false;
    d.thread = std::thread([&d] { d.run(); });
    std::unique_lock<std::mutex> lock(d.mutex);
    d.frames_changed.wait_for(lock, std::chrono::seconds(10), [&d] { return d.serving; });
    return true;
}

void controller_sim_t::stop() {
    impl_t& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        if (!d.running) return;
        d.running = false;
    }
    d.stopping = true;
    const std::uint8_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(d.wake_write, &one, 1);
    if (d.thread.joinable()) d.thread.join();
    d.hang_up();
    d.owed = 0;
    close_fd(d.wake_read);
    close_fd(d.wake_write);
    d.remove_link();
}

bool controller_sim_t::hung_up() const {
    return impl_->hung_up;
}

std::string controller_sim_t::device_path() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->device;
}

void controller_sim_t::set_identity(std::uint8_t type, std::uint8_t version) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.type = type;
    impl_->core.version = version;
}

void controller_sim_t::inject(fault_t fault) {
    std::lock_guard lock(impl_->mutex);
    if (fault.kind == fault_kind_t::hang_up) {
        impl_->hang_up_pending = true;
        impl_->hang_up_at = fault;
    } else if (fault.kind != fault_kind_t::none && fault.count > 0)
        impl_->faults.push_back(fault);
}

void controller_sim_t::set_line_failure(line_failure_t failure) {
    std::lock_guard lock(impl_->mutex);
    impl_->line_failure = failure;
    impl_->answered_before = 0;
    impl_->line_failing = false;
    impl_->babbling = false;
}

void controller_sim_t::set_random_faults(random_faults_t controller, random_faults_t obd) {
    std::lock_guard lock(impl_->mutex);
    impl_->random_faults = {random_reply_faults_t(controller), random_reply_faults_t(obd)};
    impl_->random_counts = {};
}

random_fault_counts_t controller_sim_t::random_fault_counts(reply_side_t side) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->random_counts[std::size_t(side)];
}

void controller_sim_t::lose_owed_replies() {
    std::lock_guard lock(impl_->mutex);
    impl_->owed_lost = true;
}

void controller_sim_t::clear_faults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
    impl_->hang_up_pending = false;
}

std::vector<frame_record_t> controller_sim_t::frames() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->frames;
}

void controller_sim_t::clear_frames() {
    std::lock_guard lock(impl_->mutex);
    impl_->frames.clear();
}

bool controller_sim_t::wait_for_frames(std::size_t count, int timeout_ms) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->frames_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                          [&] { return impl_->frames.size() >= count; });
}

bool controller_sim_t::wait_until_idle(int timeout_ms) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // In the order the serving thread passes a request on: from the line into its hands,
        // and from there to the replies it owes.
        int queued = 0;
        const int master = impl_->master;
        if (master >= 0) ::ioctl(master, FIONREAD, &queued);
        if (queued == 0 && !impl_->busy && impl_->owed == 0) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void controller_sim_t::set_paced(bool paced) {
    impl_->paced = paced;
}

void controller_sim_t::set_log_file(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->log.close();
    if (!path.empty()) impl_->log.open(path, std::ios::out | std::ios::trunc);
}

std::vector<std::string> controller_sim_t::notes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->notes;
}

std::size_t controller_sim_t::discarded_bytes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->discarded;
}

#define SIM_ACCESSORS(getter, setter, type, member)        \
    type controller_sim_t::getter(int index) const {       \
        std::lock_guard lock(impl_->mutex);                \
        return get(impl_->core.member, index);             \
    }                                                      \
    void controller_sim_t::setter(int index, type value) { \
        std::lock_guard lock(impl_->mutex);                \
        put(impl_->core.member, index, value);             \
    }

SIM_ACCESSORS(param, set_param, std::uint16_t, params)
SIM_ACCESSORS(extra, set_extra, std::uint16_t, extras)
SIM_ACCESSORS(axis, set_axis, std::uint16_t, axes)
SIM_ACCESSORS(map2d, set_map2d, std::uint8_t, map2d)
SIM_ACCESSORS(gas_value, set_gas_value, std::uint8_t, gas_values)
SIM_ACCESSORS(gas_point, set_gas_point, std::uint8_t, gas_points)
SIM_ACCESSORS(work_time, set_work_time, std::uint16_t, work_time)
#undef SIM_ACCESSORS

std::uint16_t controller_sim_t::stored_param(int index) const {
    std::lock_guard lock(impl_->mutex);
    return get(impl_->core.stored_params, index);
}

std::uint8_t controller_sim_t::map3d(int row, int column) const {
    if (row < 0 || row >= map3d_rows || column < 0 || column >= map3d_columns) return 0;
    std::lock_guard lock(impl_->mutex);
    return impl_->core.map3d[row * map3d_columns + column];
}

void controller_sim_t::set_map3d(int row, int column, std::uint8_t value) {
    if (row < 0 || row >= map3d_rows || column < 0 || column >= map3d_columns) return;
    std::lock_guard lock(impl_->mutex);
    impl_->core.map3d[row * map3d_columns + column] = value;
}

std::uint16_t controller_sim_t::car_word(int index) const {
    if (index < 0 || index >= car_word_count) return 0;
    std::lock_guard lock(impl_->mutex);
    return impl_->core.car_word(index);
}

void controller_sim_t::set_car_word(int index, std::uint16_t value) {
    if (index < 0 || index >= car_word_count) return;
    std::lock_guard lock(impl_->mutex);
    impl_->core.set_car_word(index, value);
}

std::uint16_t controller_sim_t::live_word(int index) const {
    if (index < 0 || index >= live_word_count) return 0;
    std::lock_guard lock(impl_->mutex);
    return impl_->core.live(impl_->seconds(std::chrono::steady_clock::now()))[index];
}

void controller_sim_t::set_live_word(int index, std::uint16_t value) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.set_live_word(index, value);
}

void controller_sim_t::unpin_live_words() {
    std::lock_guard lock(impl_->mutex);
    impl_->core.unpin_live_words();
}

std::uint16_t controller_sim_t::table_slot(int slot) const {
    std::lock_guard lock(impl_->mutex);
    return get(impl_->core.table_slots, slot);
}

std::uint16_t controller_sim_t::word_slot(int slot) const {
    std::lock_guard lock(impl_->mutex);
    return get(impl_->core.word_slots, slot);
}

void controller_sim_t::set_obd_interface(bool present, std::uint8_t sw_version, char sw_revision,
                                         std::uint8_t hw_version) {
    std::lock_guard lock(impl_->mutex);
    auto& obd = impl_->core.obd;
    obd.present = present;
    obd.sw_version = sw_version;
    obd.sw_revision = std::uint8_t(sw_revision);
    obd.hw_version = hw_version;
}

void controller_sim_t::set_obd_car_protocol(std::uint8_t protocol, int search_polls) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.obd.car_protocol = protocol;
    impl_->core.obd.search_polls = std::max(0, search_polls);
}

void controller_sim_t::set_obd_pid(std::uint8_t pid, std::vector<std::uint8_t> data) {
    std::lock_guard lock(impl_->mutex);
    auto& pids = impl_->core.obd.pids;
    if (pid >= 1 && pid < pids.size()) pids[pid] = std::move(data);
}

std::vector<std::uint8_t> controller_sim_t::obd_pid(std::uint8_t pid) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.obd.pid_data(pid);
}

void controller_sim_t::set_obd_trouble_codes(std::vector<std::uint16_t> codes) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.obd.trouble_codes = std::move(codes);
}

std::vector<std::uint16_t> controller_sim_t::obd_trouble_codes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.obd.trouble_codes;
}

void controller_sim_t::set_obd_pending_codes(std::vector<std::uint16_t> codes, int polls) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.obd.pending_codes = std::move(codes);
    impl_->core.obd.pending_polls = polls;
}

void controller_sim_t::set_obd_freeze_frames(std::vector<std::vector<std::uint8_t>> frames) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.obd.freeze_frames = std::move(frames);
    impl_->core.obd.frame_failures.clear();
}

std::vector<std::uint8_t> controller_sim_t::obd_freeze_frame(std::uint16_t dtc) const {
    std::lock_guard lock(impl_->mutex);
    return pack_freeze_frame(dtc, impl_->core.obd.car_pids());
}

void controller_sim_t::fail_obd_freeze_frame(int index, int times) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.obd.frame_failures[index] = times;
}

void controller_sim_t::set_obd_vin(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.obd.vin = std::move(bytes);
}

void controller_sim_t::set_obd_pressures(double bar0, double bar1) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.obd.pressures = {obd_pressure_raw(bar0), obd_pressure_raw(bar1)};
}

void controller_sim_t::set_obd_loss(obd_loss_t loss) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.obd.loss = loss;
}

std::uint8_t controller_sim_t::obd_protocol() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.obd.protocol;
}

std::vector<std::uint8_t> controller_sim_t::obd_protocols_tried() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.obd.protocols_tried;
}

std::uint32_t controller_sim_t::obd_enabled_mask() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.obd.enabled;
}

int controller_sim_t::obd_clear_count() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.obd.clears;
}

bool controller_sim_t::load_image(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.load_image(bytes);
}

bool controller_sim_t::load_image_file(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    const bytes_t bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != image_size) {
        if (error)
            *error = path + " holds " + std::to_string(bytes.size()) + " bytes, not " +
                     std::to_string(image_size);
        return false;
    }
    return load_image(bytes);
}

std::vector<std::uint8_t> controller_sim_t::image() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.image();
}

}  // namespace sim

namespace sim {

void controller_sim_t::set_calibration_car(const calibration_car_t& car) {
    std::lock_guard lock(impl_->mutex);
    impl_->core.calibration = car;
    impl_->core.calibration_records = 0;
}

long controller_sim_t::calibration_records() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->core.calibration_records;
}

}  // namespace sim
