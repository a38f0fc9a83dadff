// The serial port through which every byte to and from the controller passes. Synchronous and
// single-threaded: a request is written, then the reply is read with a bounded wait.
//
// A reply that missed its read may still come, and must never be taken for the answer to a later
// request. The port does not sit out that time after a failed read: it remembers until when a
// late reply may arrive (the late window) and deals with it at the next request that expects a
// reply. When that request is the same as the one that failed (the live record polled again, an
// identification or an item tried again), it is sent at once; its reply stands only when the late
// one came whole before it, otherwise the reply read may be the late one: the value would be the
// same, but the line did not answer on time, and that counts as a failed reply. Another request
// waits for the late window to close, once for a run of failures, with the wait hook keeping the
// program live meanwhile; after that, while the line keeps answering late, any reply that may
// have arrived inside the window is refused, so the failures come quickly and the link is given
// up in time. Callers that must not wait (the main loop's tick) ask first and leave their turn
// while the window is open.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// How long the port waits on the line. The program always runs with these defaults; tests may
// wait longer where a busy machine must not make a reply miss its read.
struct line_timing_t {
    // A read waits as long as the controller's 61 one-millisecond read attempts used to take.
    std::chrono::milliseconds read_wait{61};
    // A reply that missed its read can still be on its way: controllers have been seen to answer
    // up to 150 ms after the request. Counted from the request, twice that.
    std::chrono::milliseconds late_reply{300};
    // The line counts as quiet after this long without a byte (a reply takes about 1 ms on the
    // wire, a long one 12 ms).
    std::chrono::milliseconds quiet_line{20};
};

// What a checked reply counts as: answered on time; valid, but maybe the late answer to the same
// request sent before (the same item's value, yet the line did not answer on time); failed.
enum class reply_verdict_t { on_time, late, failed };

class com_port_t {
  public:
    // Size of the receive buffer every read fills from its start.
    static constexpr std::size_t rx_buffer_size = 1u << 20;
    // However much keeps arriving, discarding it never holds the program longer than this.
    static constexpr std::chrono::milliseconds max_discard{1000};
    // How often the late window is waited out in a run of failures: an item tried three times
    // gets two retries that cannot meet a late reply. Then the line counts as answering late.
    static constexpr int waits_per_run = 2;
    static constexpr int write_attempts = 4;
    // One byte's time on the wire at 57600 baud, 10 bits with start and stop bit.
    static constexpr std::chrono::nanoseconds byte_time{1'000'000'000LL * 10 / 57600};

    // capacity is the receive buffer's size; only tests choose anything but the default.
    explicit com_port_t(std::size_t capacity = rx_buffer_size);
    ~com_port_t();
    com_port_t(const com_port_t&) = delete;
    com_port_t& operator=(const com_port_t&) = delete;

    // Port n is the device named by the environment variable LANTERA_COM<n> when it is set,
    // otherwise /dev/ttyUSB<n-1>. Empty when n names no device.
    static std::string device_path(int n);

    // Closes the port, then opens port n exclusively, raw 57600 8N1 with DTR off. On failure the
    // port stays closed and port_number keeps its previous value.
    bool open(int n);
    // Safe when already closed; port_number is kept.
    void close();
    bool is_open() const { return fd_ >= 0; }

    // Reads into the receive buffer from offset 0 until at least n bytes are there or the wait
    // has run out; takes everything already queued (surplus bytes stay in the buffer, unused).
    // Once part of a reply is in, it waits about the wire time of the rest before looking again,
    // so a reply arriving a byte at a time costs a few wake-ups, not one per byte.
    bool read(std::size_t n);
    // Sends all n bytes and waits until they left; true only when every byte was written.
    bool write(const std::uint8_t* data, std::size_t n);
    // Before a request that expects a reply (the request's bytes): throws away stale input and,
    // where a late reply to an earlier, different request could be taken for this one's, waits
    // for the late window to close or marks this read so that it refuses such a reply.
    void prepare_for_reply(const std::uint8_t* request, std::size_t n);
    // Waits out an open late window unless that was done waits_per_run times already in this
    // run of failures; false when the window stays open. A retry that should not catch the late
    // reply of the attempt before calls this first.
    bool wait_out_late_window();
    // After every checked reply (valid: it arrived whole and passed its check). A valid reply
    // read while the same request's failed reply may still come is on time only when that late
    // reply came whole before the request went out; otherwise it may be the late one. A failed
    // or maybe late reply opens the late window: until a late reply would have arrived after a
    // short read or a reply that may have been the late one, for a moment of quiet after a
    // whole but bad one.
    reply_verdict_t note_reply(bool valid);
    // Throws away what still comes of a failed reply, or of a reply on its way, until the late
    // window has closed and the line has been quiet for a moment. Bounded by max_discard. The
    // wait hook runs at least every wait_hook_period meanwhile.
    void discard_late_reply();
    // Whether a late reply may still arrive.
    bool late_window_open() const;
    // Whether a request of these bytes, sent now, would first wait for the late window to close.
    bool would_wait(const std::uint8_t* request, std::size_t n) const;
    // Runs the wait hook once, with the port marked busy, so the program can take its events
    // between the steps of a long exchange.
    void let_events_in();

    // Runs while the port waits out a late window, so the program can take its events; the
    // port is busy meanwhile and the hook must not talk to the controller.
    static constexpr std::chrono::milliseconds wait_hook_period{10};
    void set_wait_hook(std::function<void()> hook) { wait_hook_ = std::move(hook); }
    // True while the port waits out a late window (the wait hook runs inside it).
    bool waiting() const { return waiting_; }
    // Takes what is already queued, up to max bytes, without waiting.
    std::size_t read_queued(std::uint8_t* buffer, std::size_t max);
    // Waits until everything written has left the port.
    void flush();
    // Throws away whatever is queued on the input side; returns how many bytes that was.
    std::size_t discard_input();

    const line_timing_t& timing() const { return timing_; }
    void set_timing(const line_timing_t& timing) { timing_ = timing; }

    int port_number() const { return port_number_; }
    int rx_count() const { return static_cast<int>(rx_count_); }
    const std::uint8_t* rx_buffer() const { return rx_buffer_.get(); }
    std::size_t capacity() const { return capacity_; }

    // The port's own count of failed replies, kept by callers with checks of their own (the OBD
    // exchanges); the controller link keeps a separate count.
    int count_bad_reply();
    void clear_bad_replies() { bad_replies_ = 0; }
    int bad_replies() const { return bad_replies_; }

  private:
    // The read itself: true when n bytes arrived in time.
    bool fill(std::size_t n);

    line_timing_t timing_;
    int port_number_ = 0;
    std::size_t rx_count_ = 0;
    // Whether the last read got all it asked for, and when the last request went out.
    bool last_read_whole_ = true;
    std::chrono::steady_clock::time_point last_write_{};
    // The late window: until when a reply to a failed request may still arrive, and that
    // request's bytes (empty when several different requests failed in it).
    std::chrono::steady_clock::time_point late_until_{};
    std::string late_request_;
    // A reply may still be on its way in the window (not only the line's settling after a whole
    // but bad one).
    bool late_reply_due_ = false;
    // Until when the failed request's own reply may come (a reply that may have been it does
    // not make this later, or a lost reply would leave every later one in doubt).
    std::chrono::steady_clock::time_point due_until_{};
    // The request the current read answers, and whether it was sent inside the late window of a
    // different request (its reply is then refused if it may have arrived inside the window).
    std::string current_request_;
    bool current_suspect_ = false;
    bool suspect_sent_ = false;
    // The current request is the one whose late window is open, and how many bytes were thrown
    // away before it went out; whether the reply read stands as on time.
    bool same_in_window_ = false;
    std::size_t drained_ = 0;
    bool on_time_ = true;
    // How often the late window was waited out in this run of failures, and how long in all. A
    // request that failed inside another's window earns another wait, until the run has waited
    // four late windows in all: a line answering on time again is found, while one that keeps
    // answering late then fails at the pace of its reads and is given up in time.
    int waits_in_run_ = 0;
    std::chrono::steady_clock::duration waited_in_run_{};
    bool waiting_ = false;
    std::function<void()> wait_hook_;
    int fd_ = -1;
    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> rx_buffer_;
    int bad_replies_ = 0;
};

// The program's one serial port, closed until a connection opens it.
com_port_t& com_port();
