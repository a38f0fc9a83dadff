// The simulated controller without any transport: request framing, the controller's state and
// what each request does to it, the live record of a running engine and the shaping of replies
// by line faults. Everything here is pure and tested without a pseudo-terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "controller_sim/calibration_car.h"
#include "controller_sim/controller_sim.h"
#include "controller_sim/obd_sim.h"

namespace sim {

using bytes_t = std::vector<std::uint8_t>;
using request_t = std::array<std::uint8_t, 6>;

constexpr std::uint8_t terminator = ';';
constexpr std::size_t image_size = 463;

constexpr int param_count = 64;
constexpr int extra_count = 16;
constexpr int axis_count = 17;
constexpr int map3d_rows = 12;
constexpr int map3d_columns = 7;
constexpr int map2d_count = 12;
constexpr int gas_value_count = 6;
constexpr int gas_point_count = 5;
constexpr int car_word_count = 64;
constexpr int live_word_count = 32;
constexpr int work_time_count = 256;
constexpr int table_slot_count = 43;
constexpr int word_slot_count = 60;

// A store slot nobody has written yet reads as erased memory.
constexpr std::uint16_t erased = 0xFFFF;

std::uint8_t byte_sum(const std::uint8_t* first, std::size_t count, std::uint8_t start = 0);
request_t make_request(char code, std::uint8_t p1 = 0, std::uint8_t p2 = 0, std::uint8_t p3 = 0);

// Unit conversions of the controller's clock, as the program decodes them.
std::uint16_t ms_to_ticks(double ms, int prescaler);
std::uint16_t rpm_to_ticks(double rpm, int ignition_factor);
std::uint16_t bar_to_counts(double bar);

// One piece of the byte stream after framing: a well-formed controller request, a well-formed
// OBD request (4 bytes ending in '%') or bytes skipped while resynchronising.
struct framed_t {
    enum class kind_t { request, junk, obd_request };
    kind_t kind = kind_t::request;
    bytes_t bytes;
};

// Cuts the received byte stream into 6-byte controller requests and 4-byte OBD requests. A window
// that is neither is not a request: its first byte is skipped and the search goes on one byte
// later, so the framer finds the next good request after any garbage. A controller request is
// preferred where both readings fit.
class request_framer_t {
  public:
    std::vector<framed_t> feed(const std::uint8_t* data, std::size_t size);
    std::size_t pending() const { return buffer_.size(); }

  private:
    bytes_t buffer_;
};

enum class fuel_mode_t { petrol, automatic, gas };

struct handled_t {
    std::optional<bytes_t> reply;  // absent for writes and ignored requests
    std::string note;              // why a request was ignored; empty when it was served
};

struct reply_chunk_t {
    int delay_ms = 0;  // pause before this chunk is written
    bytes_t bytes;
};

// Turns a reply into what goes on the wire under a fault (nothing at all for no_reply).
std::vector<reply_chunk_t> shape_reply(bytes_t reply, fault_kind_t kind, int delay_ms);

// A loaded machine delivers some replies late: one reply in ten, chosen at random, is held back
// by a random 0 to max_ms ms more than the reply was meant to take. Off (max_ms 0) unless asked
// for, by the environment variable LANTERA_SIM_JITTER_MS, so that any test run can be turned
// into a run on a busy machine.
class reply_jitter_t {
  public:
    static constexpr const char* variable = "LANTERA_SIM_JITTER_MS";
    static constexpr int one_in = 10;

    explicit reply_jitter_t(int max_ms = 0, std::uint32_t seed = std::random_device{}());
    // max_ms from the environment variable (0 when unset or not a whole number of ms).
    static reply_jitter_t from_environment();

    int max_ms() const { return max_ms_; }
    // The extra delay of the next reply in ms: 0 for nine replies in ten.
    int next_extra_ms();
    // Holds back the first chunk of a reply by next_extra_ms(); returns that extra delay.
    int apply(std::vector<reply_chunk_t>& chunks);

  private:
    int max_ms_;
    std::mt19937 random_;
};

// The random faults drawn for one reply.
struct drawn_faults_t {
    bool lost = false;
    bool garbled = false;
    bytes_t noise;  // sent just before the reply
    bool held = false;
    int held_ms = 0;  // added to the reply's delay
    bool cut = false;
    bytes_t trailer;  // sent after the reply
    int trailer_gap_ms = 0;
    bool twice = false;
    bool unasked = false;
    bytes_t behind;  // frames nobody asked for, in the reply's burst right behind it
    bytes_t lead;    // bytes of no reply sent right ahead of the reply, in its burst
};

// The first bytes of every reply of the controller and of its OBD interface: a trailer holds none.
constexpr std::string_view reply_codes = "VIdteSR";

// Changes 1 to 3 of a reply's data bytes (after its first two: the second may be a length) so
// that its sum check fails, the check byte too when the changes cancel out. Its length and
// terminator stay.
void garble_reply(bytes_t& reply, std::mt19937& random);

// Draws the random faults of one side's replies (see random_faults_t).
class random_reply_faults_t {
  public:
    explicit random_reply_faults_t(random_faults_t settings = {});
    // The next reply's faults; garbles `reply` when that is drawn. Every reply takes the same
    // draws from the seeded generator, whatever they decide.
    drawn_faults_t draw(bytes_t& reply);
    // Puts the noise before the reply's first chunk and adds the hold to its delay.
    static void put_on(const drawn_faults_t& drawn, std::vector<reply_chunk_t>& chunks);

  private:
    random_faults_t settings_;
    std::mt19937 random_;
};

class sim_core_t {
  public:
    // A controller that has been set up: valid marker, plausible settings, flat maps.
    sim_core_t();

    // Serves one well-formed request. now_s is the simulated engine's clock in seconds.
    handled_t handle(const request_t& request, double now_s);
    // Serves one OBD request through the controller's OBD interface.
    handled_t handle_obd(const obd_request_t& request);

    // The live record at engine time now_s, pinned words applied.
    std::array<std::uint16_t, live_word_count> live(double now_s) const;
    // Sets a live word: the error words (0, 4, 9) and the injector mask (3) are controller state
    // that "X" and "O" change; every other word is pinned over the simulated engine.
    void set_live_word(int index, std::uint16_t value);
    void unpin_live_words();

    bool load_image(const bytes_t& bytes);
    bytes_t image() const;

    std::uint16_t car_word(int index) const;
    void set_car_word(int index, std::uint16_t value);

    int injector_count() const;
    bool image_valid() const { return params[0] == 0xAAAA || params[0] == 0; }
    bool on_gas(double reducer_temperature) const;

    // The controller's state, open to the simulator's accessors.
    std::uint8_t type = type_duro;
    std::uint8_t version = 0x12;
    std::array<std::uint16_t, param_count> params{};
    std::array<std::uint16_t, param_count> stored_params{};
    std::array<std::uint16_t, extra_count> extras{};
    std::array<std::uint16_t, axis_count> axes{};
    std::array<std::uint8_t, map3d_rows * map3d_columns> map3d{};
    std::array<std::uint8_t, map2d_count> map2d{};
    std::array<std::uint8_t, gas_value_count> gas_values{};
    std::array<std::uint8_t, gas_point_count> gas_points{};
    std::array<std::uint8_t, 2 * car_word_count> car{};
    std::array<std::uint16_t, work_time_count> work_time{};
    std::array<std::uint16_t, table_slot_count> table_slots{};
    std::array<std::uint16_t, word_slot_count> word_slots{};
    std::uint16_t injector_mask = 0;
    std::uint16_t error_injectors = 0;
    std::uint16_t errors_history = 0;
    std::uint16_t errors_current = 0;
    fuel_mode_t fuel_mode = fuel_mode_t::automatic;
    std::array<std::optional<std::uint16_t>, live_word_count> pinned{};
    obd_sim_t obd;
    // When set, the live record plays this car, one step per record served.
    std::optional<calibration_car_t> calibration;
    long calibration_records = 0;

  private:
    handled_t read_request(const request_t& r, double now_s);
    handled_t write_request(const request_t& r);
    int ignition_factor() const;
    int injection_prescaler() const;

    // Multi-step writes: a prepare request names the item the following step must match.
    struct armed_t {
        char code = 0;
        std::uint8_t index = 0;
    };
    armed_t armed_;
};

}  // namespace sim
