/*
 * Simulates an engine controller on a serial link, to be driven by tests. request_framer_t::feed
 * splits a raw byte stream into six-byte checksummed requests, four-byte OBD requests and runs of
 * junk. sim_core_t::handle answers reads from its parameter, map, car-data and live-reading state,
 * and applies writes, with two-step stores that must arrive in order. Live readings come from slow
 * sine wobbles, optional calibration playback and pinned values. shape_reply, reply_jitter_t and
 * random_reply_faults_t then corrupt, split, delay or pad the encoded reply into timed chunks:
 * draw alters the reply bytes and put_on adds the drawn extras to the chunks.
 */
#include "controller_sim/sim_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <utility>

namespace sim {

namespace {

// One ignition tick is 64 cycles of this clock, about 4.34 µs.
constexpr double timer_clock_hz = 14745600.0;
constexpr double ignition_tick_s = 64.0 / timer_clock_hz;

// snprintf truncates the text to fit the 96-byte buffer; only the first four request bytes are
// shown.
std::string hex_note(const char* what, const request_t& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: %02X %02X %02X %02X", what, r[0], r[1], r[2], r[3]);
    return text;
}

// Unlike a request, the reply's sum covers only the three data bytes and not the code. For
// example, word_reply('d', 5, 0x1234) gives 'd' 05 12 34 4B and then the terminator.
bytes_t item_reply(char code, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return {std::uint8_t(code), b1, b2, b3, std::uint8_t(b1 + b2 + b3), terminator};
}

bytes_t word_reply(char code, std::uint8_t index, std::uint16_t value) {
    return item_reply(code, index, std::uint8_t(value >> 8), std::uint8_t(value & 0xFF));
}

// The value goes in the last data byte and the middle byte is 0, so the sum equals index + value
// modulo 256.
bytes_t byte_reply(char code, std::uint8_t index, std::uint8_t value) {
    return item_reply(code, index, 0, value);
}

// Request bytes 2 and 3 read as one big-endian word.
std::uint16_t be16(const request_t& r) {
    return std::uint16_t(r[2] << 8 | r[3]);
}

void put_le(bytes_t& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// Reads size bytes starting at `at` and leaves `at` just past them. load_image checks the total
// length before any call.
std::uint32_t get_le(const bytes_t& in, std::size_t& at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint32_t(in[at++]) << (8 * i);
    return value;
}

// The slow, bounded wobble of an idling engine: a sum of sines of unrelated periods.
double wobble(double t, double period_s, double phase = 0.0) {
    constexpr double two_pi = 6.283185307179586;
    return std::sin(two_pi * t / period_s + phase);
}

}  // namespace

// Wraps modulo 256: a start of 0xFF plus one byte 0x02 gives 0x01.
std::uint8_t byte_sum(const std::uint8_t* first, std::size_t count, std::uint8_t start) {
    unsigned sum = start;
    for (std::size_t i = 0; i < count; ++i) sum += first[i];
    return std::uint8_t(sum);
}

// The request checksum covers the code and the three parameter bytes. It goes in byte 4, ahead of
// the terminator.
request_t make_request(char code, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3) {
    request_t r{std::uint8_t(code), p1, p2, p3, 0, terminator};
    r[4] = byte_sum(r.data(), 4);
    return r;
}

// Ticks are seconds times clock/prescaler. 2.8 ms at prescaler 64 gives 0.0028 × 230400 = 645.
// Negative times clamp to 0 and long ones to 65535.
std::uint16_t ms_to_ticks(double ms, int prescaler) {
    const double ticks = ms * 0.001 / (prescaler / timer_clock_hz);
    return std::uint16_t(std::clamp(ticks, 0.0, 65535.0));
}

// Ticks between ignition events. With factor 1, 1500 rpm gives 120 / (1500 × 64 / 14745600) =
// 18432. Speeds below 1 rpm count as 1, so the division never meets zero.
std::uint16_t rpm_to_ticks(double rpm, int ignition_factor) {
    if (rpm < 1.0) rpm = 1.0;
    const double ticks = 120.0 / (rpm * ignition_factor * ignition_tick_s);
    return std::uint16_t(std::clamp(ticks, 0.0, 65535.0));
}

// Linear pressure scale: 0.7 bar gives (0.94066 − 0.202) / 0.00122 ≈ 605. Anything below about
// 0.15 bar clamps to 0.
std::uint16_t bar_to_counts(double bar) {
    const double counts = (bar * 1.3438 - 0.202) / 0.00122;
    return std::uint16_t(std::clamp(counts, 0.0, 65535.0));
}

// ---------------------------------------------------------------------------------------------
// Framing

std::vector<framed_t> request_framer_t::feed(const std::uint8_t* data, std::size_t size) {
    // buffer_ persists across calls, so a request split over several feeds is framed once its last
    // byte arrives.
    buffer_.insert(buffer_.end(), data, data + size);
    std::vector<framed_t> out;
    std::size_t at = 0;
    // Junk bytes that follow one another extend the last junk frame rather than starting a new
    // one.
    auto skip = [&](std::size_t count) {
        if (out.empty() || out.back().kind != framed_t::kind_t::junk)
            out.push_back({framed_t::kind_t::junk, {}});
        auto& junk = out.back().bytes;
        junk.insert(junk.end(), buffer_.begin() + at, buffer_.begin() + at + count);
        at += count;
    };
    // A complete OBD request somewhere in the buffered bytes after the window start.
    auto obd_request_later = [&] {
        // Looks from the byte after the window start at every offset that still has four bytes.
        for (std::size_t k = at + 1; k + 4 <= buffer_.size(); ++k)
            if (is_obd_request(buffer_.data() + k)) return true;
        return false;
    };
    // Fewer than four waiting bytes can form neither kind of frame, so they stay buffered.
    while (buffer_.size() - at >= 4) {
        const std::uint8_t* w = buffer_.data() + at;
        const std::size_t left = buffer_.size() - at;
        // The six-byte check comes first, so a valid request whose start also passes
        // is_obd_request is taken as a request.
        if (left >= 6 && w[5] == terminator && byte_sum(w, 4) == w[4]) {
            out.push_back({framed_t::kind_t::request, bytes_t(w, w + 6)});
            at += 6;
        } else if (is_obd_request(w)) {
            out.push_back({framed_t::kind_t::obd_request, bytes_t(w, w + 4)});
            at += 4;
        } else if (left >= 6 || obd_request_later()) {
            skip(1);
        } else {
            break;  // perhaps the start of a request still on its way
        }
    }
    // Only consumed bytes leave the buffer; an unfinished tail is kept for the next feed.
    buffer_.erase(buffer_.begin(), buffer_.begin() + at);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Fault shaping

namespace {

// The code of another kind of reply of the same side: the reply reads as whole, but as the answer
// to some other request.
std::uint8_t other_reply_code(std::uint8_t code) {
    // Listed codes map to another reply code of the same side. Any other code has its ASCII case
    // flipped, so 'x' becomes 'X'.
    static constexpr std::pair<char, char> others[] = {
        {'V', 'd'}, {'I', 'd'}, {'d', 'e'}, {'e', 't'}, {'t', 'd'}, {'S', 'R'}, {'R', 'S'}};
    for (const auto& [from, to] : others)
        if (code == std::uint8_t(from)) return std::uint8_t(to);
    return std::uint8_t(code ^ 0x20);
}

}  // namespace

// Takes the reply by value and returns it as timed chunks. An empty vector means nothing is sent.
std::vector<reply_chunk_t> shape_reply(bytes_t reply, fault_kind_t kind, int delay_ms) {
    const std::size_t n = reply.size();
    switch (kind) {
        case fault_kind_t::no_reply:
        case fault_kind_t::hang_up:
            return {};
        case fault_kind_t::bad_sum:
            // n − 2 is the checksum position in both the six-byte replies and the 'V' frame;
            // bumping it by one makes the sum fail.
            if (n >= 2) reply[n - 2] = std::uint8_t(reply[n - 2] + 1);
            break;
        case fault_kind_t::wrong_code:
            if (n >= 1) reply[0] = other_reply_code(reply[0]);
            break;
        case fault_kind_t::wrong_terminator:
            if (n >= 1) reply[n - 1] = ':';
            break;
        case fault_kind_t::delay:
            return {{delay_ms, std::move(reply)}};
        case fault_kind_t::split: {
            std::vector<reply_chunk_t> pieces;
            // The piece is n/3 rounded up. A six-byte reply splits 2 + 2 + 2: the first chunk has
            // no delay, and each later chunk waits delay_ms. An empty reply yields no chunks.
            const std::size_t piece = std::max<std::size_t>(1, (n + 2) / 3);
            for (std::size_t at = 0; at < n; at += piece) {
                const std::size_t end = std::min(n, at + piece);
                pieces.push_back(
                    {at == 0 ? 0 : delay_ms, bytes_t(reply.begin() + at, reply.begin() + end)});
            }
            return pieces;
        }
        case fault_kind_t::truncated:
            // A six-byte reply keeps its first three bytes, losing its checksum and terminator.
            reply.resize(n / 2);
            break;
        case fault_kind_t::surplus:
            // Appends three extra bytes ending in a terminator, which can read as a stray frame
            // end after the real one.
            reply.insert(reply.end(), {0x5A, 0xA5, terminator});
            break;
        case fault_kind_t::none:
            break;
    }
    return {{0, std::move(reply)}};
}

reply_jitter_t::reply_jitter_t(int max_ms, std::uint32_t seed)
    : max_ms_(std::max(0, max_ms)), random_(seed) {}

// An unset, empty or non-numeric value, trailing characters, or a value of zero or less all give a
// default-constructed jitter. Accepted values are capped at 60000 ms.
reply_jitter_t reply_jitter_t::from_environment() {
    const char* text = std::getenv(variable);
    if (!text || !*text) return reply_jitter_t{};
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (*end != 0 || ms <= 0) return reply_jitter_t{};
    return reply_jitter_t(int(std::min(ms, 60000L)));
}

int reply_jitter_t::next_extra_ms() {
    if (max_ms_ <= 0) return 0;
    // Only about one reply in one_in gets extra delay. Its size is then uniform from 0 to max_ms_
    // inclusive.
    if (std::uniform_int_distribution<int>(0, one_in - 1)(random_) != 0) return 0;
    return std::uniform_int_distribution<int>(0, max_ms_)(random_);
}

int reply_jitter_t::apply(std::vector<reply_chunk_t>& chunks) {
    // No chunks means no reply, and returning early leaves the random sequence unconsumed.
    if (chunks.empty()) return 0;
    const int extra = next_extra_ms();
    chunks.front().delay_ms += extra;
    return extra;
}

namespace {

// A draw below the probability p: never for 0, always for 1.
bool happens(std::uint32_t draw, double p) {
    // The draw scaled into [0, 1). So p = 0 never fires and p ≥ 1 always does.
    return double(draw) / 4294967296.0 < p;
}

}  // namespace

// Corrupts a reply so its checksum fails. Bytes 0 and 1 (code and index) are never touched, and
// the byte at n − 2 is taken as the checksum.
void garble_reply(bytes_t& reply, std::mt19937& random) {
    const std::size_t n = reply.size();
    // Replies this short have no checksum position to protect, so the first byte is inverted
    // instead.
    if (n < 3) {
        if (n > 0) reply[0] = std::uint8_t(~reply[0]);
        return;
    }
    const std::size_t check = n - 2;
    const std::size_t first = std::min<std::size_t>(2, check);
    // Candidates run from byte 2 up to the byte before the checksum. In a six-byte reply these are
    // bytes 2 and 3. For n = 3 or 4 the list is empty, so only the checksum gets bumped below.
    std::vector<std::size_t> places(check - first);
    std::iota(places.begin(), places.end(), first);
    // Changes one to three distinct bytes, never more than there are candidates.
    const std::size_t count =
        places.empty() ? 0 : 1 + random() % std::min<std::size_t>(3, places.size());
    unsigned change = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // A partial Fisher–Yates shuffle, so no byte is picked twice. Each is shifted by 1–255,
        // which always alters it.
        std::swap(places[k], places[k + random() % (places.size() - k)]);
        const unsigned delta = 1 + random() % 255;
        reply[places[k]] = std::uint8_t(reply[places[k]] + delta);
        change += delta;
    }
    // Every check is a sum over the data bytes: changes that add up to nothing leave it whole.
    if (change % 256 == 0) reply[check] = std::uint8_t(reply[check] + 1);
}

random_reply_faults_t::random_reply_faults_t(random_faults_t settings)
    : settings_(settings), random_(settings.seed) {}

drawn_faults_t random_reply_faults_t::draw(bytes_t& reply) {
    // Each call takes exactly five values from random_ (four draws plus the detail seed), even
    // when the reply is lost. So one reply's outcome never shifts the draws for later replies.
    const std::uint32_t lost = random_(), garbled = random_(), noise = random_(), held = random_();
    std::mt19937 detail(random_());
    drawn_faults_t drawn;
    drawn.lost = happens(lost, settings_.lost);
    // A lost reply is left untouched and carries no other fault.
    if (drawn.lost) return drawn;
    drawn.garbled = happens(garbled, settings_.garbled);
    if (drawn.garbled) garble_reply(reply, detail);
    if (happens(noise, settings_.noise)) {
        // No terminator, so the noise never reads as a whole frame of either side.
        drawn.noise.resize(1 + detail() % 6);
        for (auto& b : drawn.noise) {
            do b = std::uint8_t(detail());
            while (b == terminator || b == obd_terminator);
        }
    }
    drawn.held = happens(held, settings_.held);
    if (drawn.held) {
        const int low = std::max(0, settings_.held_min_ms);
        // If the maximum is below the minimum, the hold is always the minimum. For example, 100
        // and 50 always give 100 ms.
        const int high = std::max(low, settings_.held_max_ms);
        drawn.held_ms = low + int(detail() % unsigned(high - low + 1));
    }
    // Drawn from the detail generator, so the faults above fall as they always did for a seed.
    const std::uint32_t cut = detail(), trailer = detail(), cut_at = detail();
    // The cut applies after garbling. It keeps 1 to size − 1 bytes, so 1–5 bytes of a six-byte
    // reply. A one-byte reply is never cut.
    drawn.cut = reply.size() > 1 && happens(cut, settings_.cut);
    if (drawn.cut) reply.resize(1 + cut_at % (reply.size() - 1));
    // Bytes that can start no reply of either side.
    const auto no_reply_bytes = [&detail](bytes_t& bytes) {
        // One to three bytes, each redrawn until it matches none of the reply codes.
        bytes.resize(1 + detail() % 3);
        for (auto& b : bytes) {
            do b = std::uint8_t(detail());
            while (reply_codes.find(char(b)) != std::string_view::npos);
        }
    };
    if (happens(trailer, settings_.trailer)) {
        no_reply_bytes(drawn.trailer);
        drawn.trailer_gap_ms = settings_.trailer_gap_ms;
    }
    const std::uint32_t twice = detail(), unasked = detail();
    drawn.twice = happens(twice, settings_.twice);
    // The repeat copies the reply as it now stands, after garbling and cutting.
    if (drawn.twice) drawn.behind = reply;
    drawn.unasked = !settings_.unasked_frame.empty() && happens(unasked, settings_.unasked);
    if (drawn.unasked)
        drawn.behind.insert(drawn.behind.end(), settings_.unasked_frame.begin(),
                            settings_.unasked_frame.end());
    // The lead draw comes last from detail, so turning it on leaves every earlier fault unchanged
    // for a given seed.
    if (happens(detail(), settings_.lead)) no_reply_bytes(drawn.lead);
    return drawn;
}

// Nothing is added when there are no chunks, such as for a lost or unanswered reply.
void random_reply_faults_t::put_on(const drawn_faults_t& drawn,
                                   std::vector<reply_chunk_t>& chunks) {
    if (chunks.empty()) return;
    auto& first = chunks.front();
    first.bytes.insert(first.bytes.begin(), drawn.noise.begin(), drawn.noise.end());
    // Inserted in front of the noise, so the first chunk reads lead, noise, then the reply.
    first.bytes.insert(first.bytes.begin(), drawn.lead.begin(), drawn.lead.end());
    first.delay_ms += drawn.held_ms;
    chunks.back().bytes.insert(chunks.back().bytes.end(), drawn.behind.begin(), drawn.behind.end());
    if (drawn.trailer.empty()) return;
    // A positive gap sends the trailer as its own chunk after that delay. Otherwise it joins the
    // last chunk directly.
    if (drawn.trailer_gap_ms > 0) {
        chunks.push_back({drawn.trailer_gap_ms, drawn.trailer});
    } else {
        bytes_t& last = chunks.back().bytes;
        last.insert(last.end(), drawn.trailer.begin(), drawn.trailer.end());
    }
}

// ---------------------------------------------------------------------------------------------
// The controller

sim_core_t::sim_core_t() {
    // Factor 1 is the entry for ignition type 0 in both ignition tables. Prescaler 64 matches
    // params[22] with bit 0x1000 clear, as set below.
    const int f = 1;  // ignition type 0
    const int p = 64;
    auto& w = params;
    w[0] = 0xAAAA;
    w[1] = 100;                     // single enrichment 0 %
    w[2] = ms_to_ticks(2.8, p);     // minimum opening
    w[3] = ms_to_ticks(0.4, p);     // idle correction
    w[5] = 35;                      // reducer temperature for gas, °C
    w[6] = 40 * 15;                 // holding current 40 %
    w[7] = ms_to_ticks(4.0, p);     // full opening
    w[8] = ms_to_ticks(35.0, p);    // maximum gas injection time
    w[12] = 100;                    // no turbo correction
    w[13] = ms_to_ticks(0.9, p);    // gas injection delay
    // 1500 rpm at factor 1 gives 18432 ticks.
    w[14] = rpm_to_ticks(1500, f);  // switch-to-gas speed
    w[16] = 2000;                   // switch-to-gas delay, ms
    w[18] = bar_to_counts(0.7);     // back to petrol below this pressure
    w[20] = 50;                     // back-to-petrol delay, 10 ms units
    w[21] = 0;                      // ignition type
    w[22] = 0;                      // injector type 0, reserve type 0 falling, prescaler 64
    w[24] = w[18];
    w[30] = 3750;  // reserve thresholds 4.5, 4.08, 3.72, 2.64 V
    w[31] = 3400;
    w[32] = 3100;
    w[33] = 2200;
    w[34] = 100;                    // reserve refresh 1 s
    w[41] = 20;                     // heating temperature
    w[42] = 100;                    // heating time
    w[43] = ms_to_ticks(1.0, p);    // heating impulse
    w[44] = rpm_to_ticks(6500, f);  // maximum speed on gas
    // Words 45-48 double as the work-time counters the program reads with "d": 45/46 and
    // 47/48 are two 32-bit second counts (47 is also the flags word: the program reads it both
    // ways).
    w[45] = 0x0004;
    w[46] = 0x93E0;           // 0x493E0 = 300000 s
    w[47] = 0x0008 | 0x0002;  // 2D map correction, petrol below minimum gas temperature
    // Read as a pair, 47/48 give 0x000A2710 = 665360 s, because the flag bits share the high word.
    w[48] = 0x2710;
    // Stored in two's complement, 0xFFF6.
    w[49] = std::uint16_t(-10);   // minimum gas temperature, °C
    w[50] = ms_to_ticks(1.5, p);  // ISP minimum time
    w[51] = 0x0300;               // COI and ISP off
    w[54] = 0x0010;               // 0.2 s between cylinder switch-overs
    w[55] = 1;                    // lambda probes 0-1 V
    w[56] = 1;
    w[59] = ms_to_ticks(0.2, p);    // MF strength
    w[60] = rpm_to_ticks(2500, f);  // MF minimum speed
    w[61] = ms_to_ticks(3.0, p);    // MF minimum time

    const double rpm_axis[6] = {1000, 2000, 3000, 4000, 5000, 6000};
    const double time_axis[11] = {1.5, 2, 3, 4.5, 6, 8, 10, 12, 14, 16, 18};
    for (int i = 0; i < 6; ++i) axes[i] = rpm_to_ticks(rpm_axis[i], f);
    for (int i = 0; i < 11; ++i) axes[6 + i] = ms_to_ticks(time_axis[i], p);
    map3d.fill(100);
    map2d.fill(100);
    gas_values.fill(100);
    gas_points = {0, 15, 30, 40, 50};

    // The permanent copies start erased, so only values stored with "D", "7" or "_" ever differ
    // from it.
    stored_params.fill(erased);
    table_slots.fill(erased);
    word_slots.fill(erased);

    auto text = [this](int at, int size, const char* s) {
        // Copies up to the first NUL or size bytes and pads nothing, so shorter text leaves the
        // rest of the field as it was.
        for (int i = 0; i < size && s[i]; ++i) car[at + i] = std::uint8_t(s[i]);
    };
    text(0, 12, "WE 4711K");
    text(12, 15, "Skoda");
    text(27, 15, "Octavia 1.6");
    text(42, 30, "Auto-Gaz Serwis");
    text(72, 4, "2014");
    text(76, 2, "05");
    text(78, 2, "17");
    // The pressure is filed as a complement: 1.1 bar gives 1046 counts, stored as 65535 − 1046 =
    // 64489.
    set_car_word(60, std::uint16_t(0xFFFF - bar_to_counts(1.1)));
    car[124] = 30;    // nozzle 2.50 mm
    car[125] = 0x03;  // in-line, 4 cylinders
    car[126] = 0;     // car data present
    car[127] = 25;    // 1.60 dm³

    // Read high word first as at 45/46, these pairs give 0x15F90 = 90000 and 0x3A98 = 15000.
    work_time[69] = 0x0001;
    work_time[70] = 0x5F90;
    work_time[71] = 0x0000;
    work_time[72] = 0x3A98;

    errors_history = 0x0001;
}

int sim_core_t::injector_count() const {
    // The high nibble of type is the injector count. 0 gives 4 and values above 8 give 8, so type
    // 0x65 gives 6.
    const int n = type >> 4;
    return n < 1 ? 4 : std::min(n, 8);
}

int sim_core_t::ignition_factor() const {
    // The low nibble of type picks the table: below 4 uses duro, otherwise pikar. An ignition type
    // past the table's end gives factor 1.
    static constexpr int duro[] = {1, 2, 4, 5, 6, 8, 3};
    static constexpr int pikar[] = {1, 2, 3, 4};
    const unsigned t = params[21];
    if ((type & 0x0F) < 4) return t < std::size(duro) ? duro[t] : 1;
    return t < std::size(pikar) ? pikar[t] : 1;
}

int sim_core_t::injection_prescaler() const {
    // Bit 12 of params[22] selects the fine prescaler 8; otherwise 64.
    return (params[22] & 0x1000) ? 8 : 64;
}

bool sim_core_t::on_gas(double reducer_temperature) const {
    switch (fuel_mode) {
        case fuel_mode_t::gas:
            return true;
        case fuel_mode_t::petrol:
            return false;
        case fuel_mode_t::automatic:
            // A controller never set up stays on petrol; a set-up one switches once the reducer
            // is warm enough.
            return image_valid() && reducer_temperature >= std::int16_t(params[5]);
    }
    return false;
}

std::uint16_t sim_core_t::car_word(int index) const {
    // Car words are stored little-endian in the car byte array, word i at bytes 2i and 2i+1.
    return std::uint16_t(car[2 * index] | car[2 * index + 1] << 8);
}

void sim_core_t::set_car_word(int index, std::uint16_t value) {
    car[2 * index] = std::uint8_t(value & 0xFF);
    car[2 * index + 1] = std::uint8_t(value >> 8);
}

void sim_core_t::set_live_word(int index, std::uint16_t value) {
    // Words 0, 3, 4 and 9 write the real error and mask state, which "X" and "O" also change.
    // Every other in-range index pins that live word to a fixed value, and out-of-range indices
    // are ignored.
    switch (index) {
        case 0:
            error_injectors = value;
            break;
        case 3:
            injector_mask = value;
            break;
        case 4:
            errors_history = value;
            break;
        case 9:
            errors_current = value;
            break;
        default:
            if (index >= 0 && index < live_word_count) pinned[index] = value;
    }
}

void sim_core_t::unpin_live_words() {
    pinned.fill(std::nullopt);
}

std::array<std::uint16_t, live_word_count> sim_core_t::live(double t) const {
    std::array<std::uint16_t, live_word_count> w{};
    // Temperatures are signed words.
    auto temperature = [&](int k, double simulated) -> double {
        // A pinned temperature feeds the simulation itself, not just the output. For example, a
        // pinned reducer temperature decides the gas switch.
        return pinned[k] ? double(std::int16_t(*pinned[k])) : simulated;
    };

    // Idle speed stays within about 820 ± 57 rpm.
    const double rpm = 820 + 45 * wobble(t, 9.0) + 12 * wobble(t, 2.3, 0.5);
    const int prescaler = injection_prescaler();
    const double petrol_ms = 2.9 + 0.25 * wobble(t, 9.0, 1.0) + 0.05 * wobble(t, 1.7);
    const double gas_temp = temperature(16, 22 + 3 * wobble(t, 120.0));
    std::optional<calibration_values_t> played;
    // The first lookup only supplies the reducer temperature for the gas decision. The record is
    // then fetched again for the fuel actually chosen.
    if (calibration) played = calibration_record(*calibration, calibration_records, false);
    const double reducer_temp =
        temperature(17, played ? played->reducer : 68 + 2 * wobble(t, 90.0));
    const bool gas = pinned[15] ? *pinned[15] != 0 : on_gas(reducer_temp);
    if (played) played = calibration_record(*calibration, calibration_records, gas);

    w[0] = error_injectors;
    w[3] = injector_mask;
    w[4] = errors_history;
    w[9] = errors_current;
    // 0.07–0.83 V on a 12-bit, 5 V scale: 0.45 V gives about 368 counts.
    w[11] = std::uint16_t((0.45 + 0.38 * wobble(t, 1.3)) * 4095 / 5);
    w[12] = std::uint16_t((0.45 + 0.38 * wobble(t, 1.3, 0.9)) * 4095 / 5);
    w[13] = bar_to_counts(gas ? 1.05 + 0.03 * wobble(t, 4.0) : 0.98 + 0.01 * wobble(t, 4.0));
    w[14] = std::uint16_t(2500 + 20 * wobble(t, 30.0));  // about 3 V on the reserve sensor
    w[15] = gas ? 1 : 0;
    w[16] = std::uint16_t(std::int16_t(std::lround(gas_temp)));
    w[17] = std::uint16_t(std::int16_t(std::lround(reducer_temp)));
    // At 820 rpm with factor 1 this is about 33717 ticks. It is clamped to 1–65499.
    const double ign = 120.0 / (rpm * ignition_factor() * ignition_tick_s);
    w[18] = std::uint16_t(std::clamp(ign, 1.0, 65499.0));

    // The correction the controller applies at the engine's current map cell.
    const std::uint16_t petrol1 = ms_to_ticks(petrol_ms, prescaler);
    // Row is the first time-axis entry at or above the petrol time. For 2.9 ms = 668 ticks, the
    // axis runs 345, 460, 691…, so the row is 2.
    int row = 0;
    while (row < 11 && axes[6 + row] < petrol1) ++row;
    int column = 0;
    while (column < 6 && w[18] <= axes[column]) ++column;  // more ticks = lower speed
    int enrichment = 0;
    // Bits 2–3 of params[47] choose the enrichment source: 0 the single value, 1 the 3D map, and 2
    // or 3 the 2D map row. The default 0x000A selects the 2D map. A stored 100 means 0 %.
    switch ((params[47] >> 2) & 3) {
        case 0:
            enrichment = params[1] - 100;
            break;
        case 1:
            enrichment = map3d[row * map3d_columns + column] - 100;
            break;
        default:
            enrichment = map2d[row] - 100;
    }

    const int injectors = injector_count();
    for (int n = 1; n <= 8; ++n) {
        // Injectors 1–6 use petrol words 31 down to 26 and gas words 25 down to 20. Injectors 7
        // and 8 use petrol 8 and 7 and gas 6 and 5.
        const int petrol_k = n <= 6 ? 32 - n : 15 - n;  // 7 -> 8, 8 -> 7
        const int gas_k = n <= 6 ? 26 - n : 13 - n;     // 7 -> 6, 8 -> 5
        if (n > injectors) continue;
        // Each injector gets a slightly different time, up to ±1.5 %, except injector 1, which
        // uses the exact time that chose the map cell.
        const double p_ms = petrol_ms * (1 + 0.015 * wobble(t, 3.0, n * 1.3));
        w[petrol_k] = n == 1 ? petrol1 : ms_to_ticks(p_ms, prescaler);
        // A set bit in injector_mask switches that injector off, and its gas word stays 0.
        const bool injector_on = !(injector_mask & (1u << (n - 1)));
        if (gas && injector_on)
            w[gas_k] = ms_to_ticks(p_ms * 1.25 * (1 + enrichment / 100.0), prescaler);
    }

    // Playback replaces pressure, speed and the per-injector petrol times. The map cell and
    // enrichment stay those found from the simulated values.
    if (played) {
        w[13] = bar_to_counts(played->pressure_bar);
        w[18] = std::uint16_t(
            std::clamp(120.0 / (played->rpm * ignition_factor() * ignition_tick_s), 1.0, 65499.0));
        for (int n = 1; n <= injectors && n <= 8; ++n) {
            const int petrol_k = n <= 6 ? 32 - n : 15 - n;
            const int gas_k = n <= 6 ? 26 - n : 13 - n;
            const double p_ms = played->petrol_ms[std::size_t(n - 1)];
            w[petrol_k] = ms_to_ticks(p_ms, prescaler);
            if (gas && !(injector_mask & (1u << (n - 1))))
                w[gas_k] = ms_to_ticks(p_ms * 1.25 * (1 + enrichment / 100.0), prescaler);
        }
    }

    // Pinned words go in last, so they win over both the simulation and playback.
    for (int k = 0; k < live_word_count; ++k)
        if (pinned[k]) w[k] = *pinned[k];
    return w;
}

// ---------------------------------------------------------------------------------------------
// Image (the parameter-file layout: seven blocks, little-endian)

bytes_t sim_core_t::image() const {
    // The field order and sizes here must match load_image: params 4 bytes each, extras 2, axes 4,
    // then the byte tables.
    bytes_t out;
    out.reserve(image_size);
    for (auto v : params) put_le(out, v, 4);
    for (auto v : extras) put_le(out, v, 2);
    for (auto v : axes) put_le(out, v, 4);
    out.insert(out.end(), map3d.begin(), map3d.end());
    out.insert(out.end(), map2d.begin(), map2d.end());
    out.insert(out.end(), gas_values.begin(), gas_values.end());
    out.insert(out.end(), gas_points.begin(), gas_points.end());
    return out;
}

bool sim_core_t::load_image(const bytes_t& in) {
    // Any other length is refused before anything changes, so a rejected image leaves the state
    // untouched.
    if (in.size() != image_size) return false;
    std::size_t at = 0;
    // A setter may have filed a negative number in a 32-bit slot; the controller holds 16 bits.
    for (auto& v : params) v = std::uint16_t(get_le(in, at, 4));
    for (auto& v : extras) v = std::uint16_t(get_le(in, at, 2));
    for (auto& v : axes) v = std::uint16_t(get_le(in, at, 4));
    for (auto& v : map3d) v = in[at++];
    for (auto& v : map2d) v = in[at++];
    for (auto& v : gas_values) v = in[at++];
    for (auto& v : gas_points) v = in[at++];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests

handled_t sim_core_t::handle(const request_t& r, double now_s) {
    // Reads disarm any pending two-step store, so a read between "K" and "E" breaks the sequence.
    // Every code not listed is handled as a write.
    switch (char(r[0])) {
        case 'V':
        case 'I':
        case 'd':
        case 't':
        case 'q':
        case '2':
        case 'L':
        case '}':
        case '|':
        case '.':
        case 'P':
            armed_ = {};
            return read_request(r, now_s);
        default:
            return write_request(r);
    }
}

handled_t sim_core_t::handle_obd(const obd_request_t& request) {
    handled_t h;
    // The OBD side has its own state in obd; this only wraps its reply and note.
    h.reply = obd.handle(request, &h.note);
    return h;
}

handled_t sim_core_t::read_request(const request_t& r, double now_s) {
    const std::uint8_t i = r[1];
    handled_t h;
    auto out_of_range = [&](int count) {
        if (i < count) return false;
        h.note = hex_note("index out of range, answered with 0", r);
        return true;
    };
    switch (char(r[0])) {
        case 'V': {
            const auto w = live(now_s);
            // The counter advances only on 'V' reads while playback is on. The fault bits join
            // errors_current after live() has run, so they first show in the next frame.
            if (calibration && calibration->fault_after == calibration_records++)
                errors_current |= calibration->fault_bits;
            // The frame is the code, each live word high byte first, a sum over the data bytes
            // only, and the terminator.
            bytes_t reply{'V'};
            for (auto v : w) {
                reply.push_back(std::uint8_t(v >> 8));
                reply.push_back(std::uint8_t(v & 0xFF));
            }
            reply.push_back(byte_sum(reply.data() + 1, 64));
            reply.push_back(terminator);
            h.reply = std::move(reply);
            break;
        }
        case 'I':
            // The sum covers type and version only.
            h.reply = bytes_t{'I', type, version, std::uint8_t(type + version), terminator};
            break;
        case 'd':
            h.reply = word_reply('d', i, out_of_range(param_count) ? 0 : params[i]);
            break;
        case 't':
            h.reply = word_reply('t', i, work_time[i]);
            break;
        case 'q':
            // These table reads all answer with the 'd' reply code; only the index and payload
            // differ.
            h.reply = word_reply('d', i, out_of_range(extra_count) ? 0 : extras[i]);
            break;
        case '2':
            h.reply = byte_reply('d', i, out_of_range(map2d_count) ? 0 : map2d[i]);
            break;
        case 'L': {
            const bool bad = i >= map3d_rows || r[2] >= map3d_columns;
            if (bad) h.note = hex_note("cell out of range, answered with 0", r);
            h.reply = byte_reply('d', i, bad ? 0 : map3d[i * map3d_columns + r[2]]);
            break;
        }
        case '}':
            h.reply = word_reply('d', i, out_of_range(axis_count) ? 0 : axes[i]);
            break;
        case '|':
            h.reply = byte_reply('d', i, out_of_range(gas_value_count) ? 0 : gas_values[i]);
            break;
        case '.':
            h.reply = byte_reply('d', i, out_of_range(gas_point_count) ? 0 : gas_points[i]);
            break;
        case 'P': {
            const std::uint16_t v = out_of_range(car_word_count) ? 0 : car_word(i);
            const std::uint8_t lo = std::uint8_t(v & 0xFF), hi = std::uint8_t(v >> 8);
            // The last three car words travel high byte first, the others low byte first.
            h.reply = i <= 60 ? item_reply('e', i, lo, hi) : item_reply('e', i, hi, lo);
            break;
        }
    }
    return h;
}

// Parameter words are written in three steps: "K" selects the word, "E" sets its working value
// and "D" stores it in the controller's permanent copy (and sets the working value as well).
// The two-step stores ("4"/"7", ">"/"_", "M"/"U") work the same way: the second step takes
// effect only right after a first step naming the same slot. A step out of sequence is ignored
// and noted, so a test sees a broken sequence as a value that did not change.
handled_t sim_core_t::write_request(const request_t& r) {
    // The armed state is taken and cleared before anything else. So any request, even one that is
    // ignored, breaks a pending sequence.
    const armed_t previous = armed_;
    armed_ = {};
    const char code = char(r[0]);
    const std::uint8_t i = r[1];
    handled_t h;
    auto ignore = [&](const char* why) {
        h.note = hex_note(why, r);
        return h;
    };
    auto follows = [&](std::initializer_list<char> codes) {
        return previous.index == i &&
               std::find(codes.begin(), codes.end(), previous.code) != codes.end();
    };
    switch (code) {
        case 'B':
            fuel_mode = fuel_mode_t::petrol;
            break;
        case 'A':
            fuel_mode = fuel_mode_t::automatic;
            break;
        case 'G':
            fuel_mode = fuel_mode_t::gas;
            break;
        case 'X':
            error_injectors = errors_history = errors_current = 0;
            break;
        case 'O':
            // Each set bit switches off one injector's gas time in live().
            injector_mask = be16(r);
            break;
        case 'K':
            if (i >= param_count) return ignore("parameter index out of range");
            armed_ = {code, i};
            break;
        case 'E':
            if (!follows({'K'})) return ignore("\"E\" without \"K\" for the same word");
            params[i] = be16(r);
            // "E" re-arms, so "D" may follow it. "D" does not re-arm, so storing again needs a
            // fresh "K".
            armed_ = {code, i};
            break;
        case 'D':
            if (!follows({'K', 'E'})) return ignore("\"D\" without \"K\" for the same word");
            params[i] = stored_params[i] = be16(r);
            break;
        case 'Q':
            if (i >= extra_count) return ignore("extra index out of range");
            extras[i] = be16(r);
            break;
        case '!':
            // The second parameter byte must repeat the index, or the write is refused.
            if (i >= map2d_count || r[2] != i) return ignore("bad 2D entry");
            map2d[i] = r[3];
            break;
        case 'F':
            if (i >= map3d_rows || r[2] >= map3d_columns) return ignore("bad 3D cell");
            map3d[i * map3d_columns + r[2]] = r[3];
            break;
        case ']':
            if (i >= axis_count) return ignore("axis index out of range");
            axes[i] = be16(r);
            break;
        case '^':
            if (i >= gas_value_count || r[2] != i) return ignore("bad gas-temperature entry");
            gas_values[i] = r[3];
            break;
        case '%':
            if (i >= gas_point_count || r[2] != i) return ignore("bad gas-temperature point");
            gas_points[i] = r[3];
            break;
        case '4':
        case '>':
        case 'M': {
            // Each first step checks its own table's size. A later second step then relies on the
            // matching index, so it needs no range check of its own.
            const int limit = code == '4'   ? table_slot_count
                              : code == '>' ? word_slot_count
                                            : car_word_count;
            if (i >= limit) return ignore("slot out of range");
            armed_ = {code, i};
            break;
        }
        case '7':
            if (!follows({'4'})) return ignore("\"7\" without \"4\" for the same slot");
            table_slots[i] = be16(r);
            break;
        case '_':
            if (!follows({'>'})) return ignore("\"_\" without \">\" for the same slot");
            word_slots[i] = be16(r);
            break;
        case 'U':
            if (!follows({'M'})) return ignore("\"U\" without \"M\" for the same word");
            // The first 61 car words arrive low byte first, the last three high byte first.
            set_car_word(i, i <= 60 ? std::uint16_t(r[3] << 8 | r[2]) : be16(r));
            break;
        default:
            return ignore("unknown request code");
    }
    return h;
}

}  // namespace sim
