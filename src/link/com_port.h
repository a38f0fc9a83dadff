// The serial port through which every byte to and from the controller passes. Synchronous and
// single-threaded: a request is written, then the reply is read with a bounded wait.
//
// The port does the I/O; whether a side of the line is in step, and whether the controller's link
// is lost, are the line model's (link/line_model.h), told of every read and of every byte that
// no read asked for. Before a request whose side is out of step the port sends that side's
// barrier and looks for its reply; a request whose side cannot be brought in step does not go
// out, and its read fails at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/line_model.h"

// Which device an opened port reached: a device made again under the same name (an adapter
// plugged in anew, another pseudo-terminal) is another one.
struct line_device_t {
    std::string path;
    unsigned long long device = 0, inode = 0, special = 0;
    long long made_s = 0, made_ns = 0;
    bool operator==(const line_device_t&) const = default;
};

// How long the port waits on the line.
struct line_timing_t {
    // A read waits as long as the controller's 61 one-millisecond read attempts take, counted
    // from its request.
    std::chrono::milliseconds read_wait{61};
};

class com_port_t {
  public:
    // Size of the receive buffer every read fills from its start.
    static constexpr std::size_t rx_buffer_size = 1u << 20;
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
    // port stays closed and port_number keeps its previous value. Opening a device closed not
    // long ago takes up its line where it was left (link/line_model.h): what came meanwhile is
    // taken in as bytes no read asked for.
    bool open(int n);
    // Safe when already closed; port_number is kept. The line's state stays with the device.
    void close();
    bool is_open() const { return fd_ >= 0; }

    // Reads into the receive buffer from offset 0 until at least n bytes are there or the wait
    // has run out; takes everything already queued (surplus bytes stay in the buffer, unused).
    // Once part of a reply is in, it waits about the wire time of the rest before looking again,
    // so a reply arriving a byte at a time costs a few wake-ups, not one per byte.
    bool read(std::size_t n);
    // Reads a reply of n bytes from its first byte on, as read does; while the line model lets
    // it (both sides in step, or one owing only its barrier's reply), bytes ahead of it that can
    // start no reply (noise, a trailer of the reply before that came after this request went
    // out) are passed over. A frame behind them that may lie inside the barrier reply still owed
    // fails the read.
    bool read_reply(std::size_t n);
    // Sends all n bytes and waits until they left; true only when every byte was written.
    bool write(const std::uint8_t* data, std::size_t n);

    // Before a data request that expects a reply of this side: takes in what is queued as bytes
    // no read asked for (while the side's barrier reply is listened for, only when its listens
    // are over: the queue may hold that reply, or its head) and, when the side is out of step,
    // sends its barrier (or listens for the one out) and looks for its reply. False when the side
    // could not be brought in step, or when another controller answered that barrier: the
    // request must not go out, and the next read fails at once (a failed check is already
    // counted, or the link is lost).
    // Who the controller is must be known before anything but an identification goes to it
    // (the OBD interface's requests too, which it passes on): when it is not, the identification
    // goes first, and the request is refused unless it was answered by the controller known. A
    // request started by an event an exchange lets through is refused at once (link/line_use.h).
    bool prepare_for_reply(line_side_t side);
    // Before a request that expects no reply (a write, a command): whether it may go out. With
    // the controller not known the identification goes first, as before a read; false with the
    // port closed, the controller not answering it, another controller there, or the request
    // started by an event an exchange lets through.
    bool prepare_for_write();
    // After every checked data reply (valid: it arrived whole and passed its check): whether it
    // holds its request's reply. reply_length, when known, is the reply's length: bytes read
    // beyond it came unasked.
    bool note_reply(line_side_t side, bool valid, std::size_t reply_length = 0);
    // Before a barrier request (the identification, the OBD interface query), whoever asks for
    // it: true when `request` is to be written now; false when a barrier of the side is out whose
    // reply is still listened for, and this attempt listens for that reply instead of sending
    // another, or when the OBD interface's query is refused because the controller it passes
    // through is not known (its read then fails at once).
    bool prepare_barrier(line_side_t side, std::string request);
    // Reads the reply to the side's barrier request (sent or listened for). Sent on a line in
    // step, or before any is known, a reply of `length` bytes that passes `check`, read as a
    // reply is (passing over noise ahead of it where read_reply does), becomes the side's
    // barrier, with its request and shape: the bytes that bring the side back in step from then
    // on. Listened for, or sent on a line out of step, the barrier's reply is looked for whole
    // among whatever comes: the known one, or with tells_who any whole reply of its code and
    // length, which is then taken as the barrier from here on (another controller answered). On
    // success the reply is at the start of the receive buffer; otherwise a failed check.
    using reply_check_t = bool (*)(const std::uint8_t* bytes, std::size_t n);
    bool read_barrier_reply(line_side_t side, std::size_t length, reply_check_t check,
                            reply_shape_t shape, bool tells_who = false);
    // The side was switched off or forgotten: its barrier is not known any longer, unless the
    // side still owes a reply.
    void forget(line_side_t side) { line_.model.forget(side); }
    const line_model_t& model() const { return line_.model; }
    line_model_t& model() { return line_.model; }

    // How many reads have failed since the port was made, a barrier's included (it only counts
    // up).
    unsigned failed_reads() const { return failed_reads_; }
    // How many requests went out (barriers included) since the port was made.
    unsigned requests_sent() const { return requests_sent_; }
    // How many reads ran to the end of their wait without all they asked for (it only counts up).
    unsigned waits_run_out() const { return waits_run_out_; }
    // How many requests got no try of their own: not sent, their side out of step and its barrier
    // not answered, or read behind the reply of a barrier sent before them.
    unsigned refusals() const { return refusals_; }
    // Waits until everything written has left the port.
    void flush();
    // Throws away whatever is queued on the input side, as bytes no read asked for; returns how
    // many bytes that was.
    std::size_t discard_input();

    const line_timing_t& timing() const { return timing_; }
    void set_timing(const line_timing_t& timing) { timing_ = timing; }

    int port_number() const { return port_number_; }
    int rx_count() const { return static_cast<int>(rx_count_); }
    const std::uint8_t* rx_buffer() const { return rx_buffer_.get(); }
    std::size_t capacity() const { return capacity_; }

  private:
    // The read of a request's reply, from the moment the request went out.
    bool read_from_request(std::size_t n, bool pass_over_noise);
    // The read itself: true when n bytes are in the buffer by the deadline (keep: after those
    // already there; pass_over_noise: bytes that can start no reply are dropped until one that
    // can is first).
    bool fill(std::size_t n, std::chrono::steady_clock::time_point deadline, bool keep,
              bool pass_over_noise = false);
    // Drops the bytes at the start of the buffer that can start no reply.
    void drop_noise_ahead_of_reply();
    // Sends the side's barrier (or listens for the one out) and looks for its reply; whether the
    // side is in step after it.
    bool bring_in_step(line_side_t side);
    // Looks for the side's known barrier reply among what comes before the read's deadline.
    bool await_barrier(line_side_t side);
    // A barrier failed: a failed check and a failed read. Always false.
    bool fail_barrier(line_side_t side);
    // The line's model, told the read waits that passed since it was told last: the one place
    // where time enters it, before each decision.
    line_model_t& line_now();
    // Whether the controller is known, asking who it is when it is not (an identification sent,
    // or the one out listened for); false when another controller answered.
    bool controller_known();
    // The request prepared is refused: its read fails at once. Always false.
    bool refuse();

    // What the line of one device owes and knows: the model, the request that brings each side
    // back in step (empty: none known), and the one asked for last, which becomes it once its
    // reply is read.
    struct line_state_t {
        line_model_t model;
        std::string barrier_request[2];
        std::string pending_barrier_request[2];
        // Up to when the model was told the read waits that passed.
        std::chrono::steady_clock::time_point told_at{};
    };
    // The line of a device closed, kept for when it is opened again.
    struct closed_line_t {
        line_device_t device;
        std::chrono::steady_clock::time_point closed_at;
        line_state_t line;
    };
    // Takes up the line of the device just opened, if it was closed not long ago.
    bool take_up_line(const line_device_t& device);

    line_state_t line_;
    std::vector<closed_line_t> closed_lines_;
    line_device_t device_;
    line_timing_t timing_;
    // The request prepared last was refused: its read fails without waiting, and its check is
    // not counted again.
    bool refused_ = false;
    int port_number_ = 0;
    std::size_t rx_count_ = 0;
    // Whether the last read got all it asked for.
    bool last_read_whole_ = true;
    // Bytes the last read passed over ahead of its reply.
    std::size_t noise_passed_ = 0;
    // When the request whose reply the next read takes went out.
    std::optional<std::chrono::steady_clock::time_point> reply_due_since_;
    unsigned failed_reads_ = 0;
    unsigned requests_sent_ = 0;
    unsigned refusals_ = 0;
    unsigned waits_run_out_ = 0;
    int fd_ = -1;
    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> rx_buffer_;
};

// The program's one serial port, closed until a connection opens it.
com_port_t& com_port();
