// A controller simulator for tests and for running the program without a car: it opens a
// pseudo-terminal, answers the controller's request frames and the requests of its OBD interface
// from a thread of its own, keeps a parameter image, produces the live record of a running engine
// and the OBD data of a car, and injects line faults.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controller_sim/calibration_car.h"
#include "controller_sim/obd_sim.h"

namespace sim {

// Replies leave in the order of their requests, as from a controller's one serial queue: a reply
// held back (by a delay, split or late-line fault, the jitter or a random hold) holds back every
// reply after it, the controller's and its OBD interface's alike, and one due earlier than the
// reply before it goes out right after that one. The requests that come meanwhile are still taken
// as they come (logged with the time they came, and acted on).
enum class fault_kind_t {
    none,
    no_reply,          // the request is swallowed
    bad_sum,           // the reply's checksum byte is off by one
    wrong_code,        // the reply's first byte is the code of another kind of reply
    wrong_terminator,  // the reply ends with something other than ';'
    delay,             // the reply comes after delay_ms
    split,             // the reply is written in pieces with delay_ms between them
    surplus,           // extra bytes follow the reply
    hang_up,           // the device goes away (the pseudo-terminal master is closed), and the
                       // replies still owed with it
    truncated,         // only the first half of the reply is sent
};

// Applies to the next `count` replies (hang_up applies at once, at the next request it aims at,
// which is not answered or acted on). A fault aimed at one request (only_code, and only_index when
// not -1: the request's first parameter) waits for that request and lets every other one through:
// 'd' 20 aims at parameter word 20, 'R' 0x0C at the OBD interface's reads of PID 0x0C.
struct fault_t {
    fault_kind_t kind = fault_kind_t::none;
    int count = 1;
    int delay_ms = 0;
    char only_code = 0;
    int only_index = -1;
};

// How the whole line fails, from the moment `after` requests of code after_code were answered
// (0: from the start; a reply held back by LANTERA_SIM_JITTER_MS or bent by a random fault does not
// count): the controller stops answering (silent), answers every request delay_ms after it came
// (late; the requests that come meanwhile are taken as they come, each answered its delay after
// itself or right after the reply before it), sends garbage bytes without end and answers nothing
// (babbling), or answers every request whole and on time with a sum off by one (bad_sum).
enum class line_mode_t { answering, silent, late, babbling, bad_sum };
struct line_failure_t {
    line_mode_t mode = line_mode_t::answering;
    int delay_ms = 0;
    long after = 0;
    char after_code = 'V';
};

// Faults of a noisy line or a struggling controller, put on replies at random. Each reply, with
// its probability (0 to 1), is lost (never sent, as if lost on the wire: its request still takes
// effect), garbled (1 to 3 of its data bytes changed so that its check fails; its length and
// terminator stay), preceded by noise (1 to 6 bytes, none of them a terminator, so never a whole
// frame) or held back by held_min_ms to held_max_ms (which holds back every reply after it). It
// may also be cut short (only its first 1 to n-1 bytes sent) or followed by a trailer (1 to 3
// bytes none of which starts a reply of either side, in the reply's own write or trailer_gap_ms
// after it). The far end may also send frames nobody asked for, right behind a reply in its
// burst: the reply once more (twice), or unasked_frame (unasked). A reply may also be led by 1 to
// 3 bytes none of which starts a reply of either side, in its own burst (lead). The draws come from
// a std::mt19937 seeded with `seed`, the same number of them for every reply: a seed gives the same
// faults to the same run of replies.
struct random_faults_t {
    std::uint32_t seed = 1;
    double lost = 0;
    double garbled = 0;
    double noise = 0;
    double held = 0;
    int held_min_ms = 0;
    int held_max_ms = 0;
    double cut = 0;
    double trailer = 0;
    int trailer_gap_ms = 0;
    double twice = 0;
    double unasked = 0;
    std::vector<std::uint8_t> unasked_frame{};
    double lead = 0;
};

// The controller answers its own requests and passes its OBD interface's replies on; each side
// draws its random faults on its own.
enum class reply_side_t { controller, obd };

struct random_fault_counts_t {
    long lost = 0;
    long garbled = 0;
    long noise = 0;
    long held = 0;
    long cut = 0;
    long trailer = 0;
    long twice = 0;
    long unasked = 0;
    long lead = 0;
};

struct frame_record_t {
    std::chrono::steady_clock::time_point at;
    std::vector<std::uint8_t> bytes;
};

// Identification type bytes: low nibble family (below 4 Duro, 4 Pikar), high nibble injectors.
constexpr std::uint8_t type_duro = 0x83;
constexpr std::uint8_t type_pikar = 0x44;

class controller_sim_t {
  public:
    controller_sim_t();
    ~controller_sim_t();
    controller_sim_t(const controller_sim_t&) = delete;
    controller_sim_t& operator=(const controller_sim_t&) = delete;

    // Opens the pseudo-terminal and starts answering. When link_path is given, a symlink to the
    // device is created there (replacing an old link). False with *error set when it fails.
    bool start(const std::string& link_path = {}, std::string* error = nullptr);
    void stop();
    std::string device_path() const;
    // The device went away through a hang_up fault (until the next start).
    bool hung_up() const;

    void set_identity(std::uint8_t type, std::uint8_t version);
    // The controller is unplugged from the line: the replies it still owes (held back by a
    // delay, a late line or the jitter) never come. Requests that come later are answered as
    // ever.
    void lose_owed_replies();
    void inject(fault_t fault);
    void clear_faults();
    // The failure is noted ("line silent", "line late", "line babbling", "line bad sum") when it
    // begins.
    void set_line_failure(line_failure_t failure);
    // Random faults on the controller's replies and on the OBD interface's, from the next reply
    // on; the counts start again. Each fault put on a reply is noted ("lost reply", "garbled
    // reply", "noise before reply", "held back N ms", "cut reply", "trailer after reply", "reply
    // sent twice", "frame unasked", "lead before reply"; an OBD reply's with " (OBD)" after it).
    void set_random_faults(random_faults_t controller, random_faults_t obd = {});
    random_fault_counts_t random_fault_counts(reply_side_t side) const;

    // Every request frame received, with the time it was complete.
    std::vector<frame_record_t> frames() const;
    void clear_frames();
    // Waits until at least `count` frames were logged; false on time-out.
    bool wait_for_frames(std::size_t count, int timeout_ms) const;
    // Waits until the simulator has no request in hand and none waiting on its side of the line
    // (every reply it owes is out); false on time-out.
    bool wait_until_idle(int timeout_ms) const;
    // Frames are also written, one line each with a timestamp, to this file when set.
    void set_log_file(const std::string& path);
    // Paced, the simulator moves bytes at the line's speed (57600 baud, 10 bits a byte) as a real
    // controller on a serial line would: a request counts as received only once its bytes could
    // have crossed the wire, and replies go out one byte at a time, each at its wire time. A
    // pseudo-terminal alone delivers everything at once. Off by default.
    void set_paced(bool paced);
    // The wire time of one byte at the line's speed.
    static constexpr std::chrono::nanoseconds byte_time{1'000'000'000LL * 10 / 57600};
    // Why requests were ignored (a store step out of sequence, an index out of range, an
    // unknown code) and which bytes were skipped to find the next request, in order.
    std::vector<std::string> notes() const;
    // Bytes skipped while resynchronising on a bad frame.
    std::size_t discarded_bytes() const;

    // The working values the read requests answer with and the write requests change.
    std::uint16_t param(int index) const;  // 0-63
    void set_param(int index, std::uint16_t value);
    // The permanent copy a "D" step stored (0xFFFF until one did).
    std::uint16_t stored_param(int index) const;
    std::uint16_t extra(int index) const;  // 0-15
    void set_extra(int index, std::uint16_t value);
    std::uint16_t axis(int index) const;  // 0-16
    void set_axis(int index, std::uint16_t value);
    std::uint8_t map3d(int row, int column) const;  // 12 x 7
    void set_map3d(int row, int column, std::uint8_t value);
    std::uint8_t map2d(int entry) const;  // 0-11
    void set_map2d(int entry, std::uint8_t value);
    std::uint8_t gas_value(int entry) const;  // 0-5
    void set_gas_value(int entry, std::uint8_t value);
    std::uint8_t gas_point(int entry) const;  // 0-4
    void set_gas_point(int entry, std::uint8_t value);
    std::uint16_t car_word(int index) const;  // 0-63
    void set_car_word(int index, std::uint16_t value);
    std::uint16_t work_time(int index) const;  // by the "t" request's counter index, 0-255
    void set_work_time(int index, std::uint16_t value);
    std::uint16_t live_word(int index) const;  // 0-31
    // Pins a live word to a value; unpinned words follow the simulated engine. Words 0, 4, 9
    // (errors) and 3 (injector mask) are set as controller state instead, so "X" and "O" still
    // change them.
    void set_live_word(int index, std::uint16_t value);
    void unpin_live_words();

    // The persistent store areas ("4"/"7" table slots, ">"/"_" word slots), kept apart from the
    // working values so tests can see what was stored (0xFFFF: never stored).
    std::uint16_t table_slot(int slot) const;  // 0-42
    std::uint16_t word_slot(int slot) const;   // 0-59

    // The OBD interface in the controller. Absent, it answers the interface query with a
    // presence byte other than a space and ignores every other OBD request.
    void set_obd_interface(bool present, std::uint8_t sw_version = 36, char sw_revision = 'C',
                           std::uint8_t hw_version = 2);
    // The protocol the car answers on (0: no car on any protocol) and the number of status polls
    // answered "searching" after each protocol change.
    void set_obd_car_protocol(std::uint8_t protocol, int search_polls = 2);
    // A PID's J1979 data bytes (0x01-0x1B); empty: the car does not support it. PID 0x00 is
    // always made from the others.
    void set_obd_pid(std::uint8_t pid, std::vector<std::uint8_t> data);
    std::vector<std::uint8_t> obd_pid(std::uint8_t pid) const;
    // Stored trouble codes, two bytes each as the car sends them (P0300 = 0x0300).
    void set_obd_trouble_codes(std::vector<std::uint16_t> codes);
    std::vector<std::uint16_t> obd_trouble_codes() const;
    // Pending codes, stored after `polls` status polls with the link found (a fault that
    // returns after a clear, or one the car confirms while the program watches).
    void set_obd_pending_codes(std::vector<std::uint16_t> codes, int polls);
    // Stored freeze frames of 47 bytes; obd_freeze_frame builds one from the current car data.
    void set_obd_freeze_frames(std::vector<std::vector<std::uint8_t>> frames);
    std::vector<std::uint8_t> obd_freeze_frame(std::uint16_t dtc) const;
    // Frame `index` is sent with a broken check byte the next `times` times it is read.
    void fail_obd_freeze_frame(int index, int times);
    // The data of the vehicle-identification item, leading bytes and all.
    void set_obd_vin(std::vector<std::uint8_t> bytes);
    // The two analog pressure samples, in bar.
    void set_obd_pressures(double bar0, double bar1);
    void set_obd_loss(obd_loss_t loss);
    // What the program made the interface do.
    std::uint8_t obd_protocol() const;
    std::vector<std::uint8_t> obd_protocols_tried() const;
    std::uint32_t obd_enabled_mask() const;
    int obd_clear_count() const;

    // Plays a car through an autoadaptation from the next live record on (see calibration_car.h);
    // the number of live records it has served so far.
    void set_calibration_car(const calibration_car_t& car);
    long calibration_records() const;

    // The 463-byte parameter-file layout: loads into / dumps from the working values.
    bool load_image(const std::vector<std::uint8_t>& bytes);
    bool load_image_file(const std::string& path, std::string* error = nullptr);
    std::vector<std::uint8_t> image() const;

  private:
    struct impl_t;
    std::unique_ptr<impl_t> impl_;
};

}  // namespace sim
