// The serial port through which every byte to and from the controller passes. Synchronous and
// single-threaded: a request is written, then the reply is read with a bounded wait.
//
// The port does the I/O; when a request may go out and what a reply read counts as are the line
// model's (link/line_model.h) answers, told the time and every event on the line. Where the
// model asks for a wait, the port throws away what arrives meanwhile and lets the program take
// its events (the idle hook of link/line_use.h), never longer than one late window.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "link/line_model.h"

class com_port_t {
  public:
    // Size of the receive buffer every read fills from its start.
    static constexpr std::size_t rx_buffer_size = 1u << 20;
    static constexpr int write_attempts = 4;
    // One byte's time on the wire at 57600 baud, 10 bits with start and stop bit.
    static constexpr std::chrono::nanoseconds byte_time{1'000'000'000LL * 10 / 57600};
    // While the port waits on the line, the program takes its events this often.
    static constexpr std::chrono::milliseconds idle_period{10};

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

    // Before a request that expects a reply starting with reply_code, reply_size bytes long (0:
    // of varying length): throws away stale input and does what the line model answers for the
    // caller of the current line use (link/line_use.h). False when the request must not go out
    // now (a turn of the main loop in the shadow of another request); otherwise the request is
    // to be written next.
    bool prepare_for_reply(const std::uint8_t* request, std::size_t n, std::uint8_t reply_code,
                           std::size_t reply_size);
    // After every checked reply (valid: it arrived whole and passed its check): what it counts
    // as. reply_length, when known, is the reply's length: bytes read beyond it came after it.
    reply_verdict_t note_reply(bool valid, std::size_t reply_length = 0);
    // Whether a request of these bytes would go out now for a caller that never waits.
    bool may_send_now(const std::uint8_t* request, std::size_t n, std::uint8_t reply_code,
                      line_caller_t caller = line_caller_t::tick);
    // Whether the request sent last went out where a valid reply to it may hold another
    // request's data (it must be confirmed by a second read).
    bool sent_in_foreign_shadow() const { return model_.sent_in_foreign_shadow(); }
    bool sent_in_window_shadow() const { return model_.sent_in_window_shadow(); }
    // Whether a reply may still arrive, or the line has not been quiet since a bad one.
    bool unsettled();
    // The line answers this reply code on time again: forget its replies taken as lost.
    void forget_owed(std::uint8_t reply_code) { model_.forget_owed(reply_code); }
    // How often the line delivered bytes no read asked for.
    unsigned strays() const { return model_.strays(); }

    // How many reads have failed since the port was made (it only counts up).
    unsigned failed_reads() const { return failed_reads_; }
    // True while the port waits on the line (the program's events run inside the wait).
    bool waiting() const { return waiting_; }
    // Takes what is already queued, up to max bytes, without waiting.
    std::size_t read_queued(std::uint8_t* buffer, std::size_t max);
    // Waits until everything written has left the port.
    void flush();
    // Throws away whatever is queued on the input side; returns how many bytes that was.
    std::size_t discard_input();

    const line_timing_t& timing() const { return model_.timing(); }
    void set_timing(const line_timing_t& timing) { model_.set_timing(timing); }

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
    // The read itself: true when n bytes are in the buffer by the deadline (keep: after those
    // already there).
    bool fill(std::size_t n, std::chrono::steady_clock::time_point deadline, bool keep);
    // Throws away what arrives until the time or until the model lets the request go, taking
    // the program's events meanwhile.
    void wait_on_line(std::chrono::steady_clock::time_point until, const std::string& request,
                      std::uint8_t reply_code, line_caller_t caller);

    line_model_t model_;
    int port_number_ = 0;
    std::size_t rx_count_ = 0;
    // Whether the last read got all it asked for.
    bool last_read_whole_ = true;
    // The request prepared and not yet written.
    struct pending_t {
        std::string request;
        std::uint8_t code = 0;
        std::size_t size = 0;
        line_caller_t caller = line_caller_t::command;
        bool set = false;
    } pending_;
    // When the request whose reply the next read takes went out.
    std::optional<std::chrono::steady_clock::time_point> reply_due_since_;
    bool waiting_ = false;
    unsigned failed_reads_ = 0;
    int fd_ = -1;
    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> rx_buffer_;
    int bad_replies_ = 0;
};

// The program's one serial port, closed until a connection opens it.
com_port_t& com_port();
