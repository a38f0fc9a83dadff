/*
 * Drives obd_sim_t directly through handle(), building requests with make_obd_request and checking
 * the reply bytes, to test framing, protocol search, the status masks, trouble codes, freeze
 * frames, pressures and link loss. status() turns the 'P' 0x20 reply into its state byte and two
 * 32-bit masks, and data_of() cuts a variable-length reply down to its data bytes. Many tests call
 * find_car first, so the simulated interface has finished its search and reports a car. The last
 * test goes through sim_core_t to show that silent loss affects only the OBD side.
 */
#include "controller_sim/obd_sim.h"

#include <gtest/gtest.h>

#include "controller_sim/sim_core.h"

namespace sim {
namespace {

// Passes a null note pointer; tests that need the note call handle() themselves.
std::optional<bytes_t> ask(obd_sim_t& obd, char code, std::uint8_t parameter) {
    return obd.handle(make_obd_request(code, parameter), nullptr);
}

// The state byte and the two masks of a status reply.
struct status_t {
    std::uint8_t state;
    std::uint32_t new_data;
    std::uint32_t enabled;
};

// A status reply is 12 bytes: code, state, two 4-byte masks, sum and '%'. A missing reply fails
// the expectation and, like a reply of any other size, yields a zeroed status_t.
status_t status(obd_sim_t& obd) {
    const auto reply = ask(obd, 'P', 0x20);
    EXPECT_TRUE(reply.has_value());
    if (!reply || reply->size() != 12) return {};
    const auto& r = *reply;
    // Reads four bytes from offset at, most significant first, so bytes 2 to 5 give new_data and
    // bytes 6 to 9 give enabled.
    auto be = [&](int at) {
        return std::uint32_t(r[at]) << 24 | std::uint32_t(r[at + 1]) << 16 |
               std::uint32_t(r[at + 2]) << 8 | r[at + 3];
    };
    return {r[1], be(2), be(6)};
}

// Data bytes of a variable-length reply.
bytes_t data_of(const std::optional<bytes_t>& reply) {
    // A variable reply is code, length, data, sum and '%', so the data lie between its first two
    // and last two bytes. Replies shorter than 4 bytes give no data.
    if (!reply || reply->size() < 4) return {};
    return bytes_t(reply->begin() + 2, reply->end() - 2);
}

// Selects the car's own protocol, then polls status until the search ends. The poll that ends the
// loop is the one that reports the outcome, and the pending-code test counts it as a poll.
void find_car(obd_sim_t& obd) {
    ask(obd, 'P', obd.car_protocol);
    while (status(obd).state == obd_state_searching) {
    }
}

constexpr std::uint32_t bit(int i) {
    return 1u << i;
}

// Sums wrap at a byte and add 26 (0x1A). Request: 0x50 + 0x20 + 0x1A = 0x8A. A fixed reply sums
// its code and data: 0x53 + 0x20 + 0x1A = 0x8D. A variable reply also adds its length byte: 0x52 +
// 0x01 + 0x01 + 0x1A = 0x6E.
TEST(ObdSimFrames, RequestsAndRepliesCarryTheSeed26AndPercent) {
    EXPECT_EQ(make_obd_request('P', 0x20), (obd_request_t{0x50, 0x20, 0x8A, '%'}));
    EXPECT_TRUE(is_obd_request(make_obd_request('R', 0x85).data()));
    EXPECT_EQ(obd_fixed_reply('S', {0x20}), (bytes_t{'S', 0x20, 0x8D, '%'}));
    EXPECT_EQ(obd_var_reply('R', {0x01}), (bytes_t{'R', 0x01, 0x01, 0x6E, '%'}));
}

TEST(ObdSimInterface, AnswersTheInterfaceQueryWithItsVersions) {
    obd_sim_t obd;
    obd.sw_version = 35;
    // The interface query 0x21 is answered with 'S', then 0x20, then the version fields, with
    // sw_version in the second data byte.
    EXPECT_EQ(ask(obd, 'P', 0x21), obd_fixed_reply('S', {0x20, 35, 'C', 2}));
}

// When present is false, the interface query still gets an answer, but its first data byte is not
// 0x20. Status and pressure requests get no reply, and the note explains why.
TEST(ObdSimInterface, AbsentInterfaceSaysSoAndIgnoresEverythingElse) {
    obd_sim_t obd;
    obd.present = false;
    const auto reply = ask(obd, 'P', 0x21);
    ASSERT_TRUE(reply.has_value());
    EXPECT_NE((*reply)[1], 0x20);
    std::string note;
    EXPECT_FALSE(obd.handle(make_obd_request('P', 0x20), &note).has_value());
    EXPECT_FALSE(note.empty());
    EXPECT_FALSE(ask(obd, 'P', 0x22).has_value());
}

// A car that speaks protocol 3 is searched with each of protocols 1 to 9, using search_polls 2.
// Selecting a protocol gets no reply, and two status polls report searching. The third poll
// reports found only for protocol 3 and no link for the others, and protocols_tried holds just
// that one selection.
TEST(ObdSimSearch, FindsTheCarOnlyOnItsProtocolAfterSearching) {
    for (std::uint8_t p = 1; p <= 9; ++p) {
        SCOPED_TRACE(int(p));
        obd_sim_t obd;
        obd.car_protocol = 3;
        obd.search_polls = 2;
        EXPECT_FALSE(ask(obd, 'P', p).has_value());
        EXPECT_EQ(status(obd).state, obd_state_searching);
        EXPECT_EQ(status(obd).state, obd_state_searching);
        EXPECT_EQ(status(obd).state, p == 3 ? obd_state_found : obd_state_no_link);
        EXPECT_EQ(obd.protocols_tried, bytes_t{p});
    }
}

// Selecting protocol 0 after the search still leaves the state at no link and protocol at 0.
TEST(ObdSimSearch, NoProtocolMeansNoLink) {
    obd_sim_t obd;
    EXPECT_EQ(status(obd).state, obd_state_no_link);
    find_car(obd);
    ask(obd, 'P', 0);
    EXPECT_EQ(status(obd).state, obd_state_no_link);
    EXPECT_EQ(obd.protocol, 0);
}

TEST(ObdSimPolling, ReportsTheSupportedPidsSensorsAndVinByItselfOnceFound) {
    obd_sim_t obd;
    find_car(obd);
    // Once the car is found, PIDs 0x00, 0x13 and 0x1E are enabled and have new data without any
    // 'S' request.
    const std::uint32_t own = bit(0x00) | bit(0x13) | bit(0x1E);
    const status_t s = status(obd);
    EXPECT_EQ(s.enabled & own, own);
    EXPECT_EQ(s.new_data & own, own);
}

// Reading PID 0x00 returns its 4 bytes and then clears its bit from both masks, which is what
// makes it one-shot.
TEST(ObdSimPolling, OneShotItemsLeaveTheEnabledMaskOnceRead) {
    obd_sim_t obd;
    find_car(obd);
    EXPECT_EQ(data_of(ask(obd, 'R', 0x00)).size(), 4u);
    const status_t s = status(obd);
    EXPECT_FALSE(s.enabled & bit(0x00));
    EXPECT_FALSE(s.new_data & bit(0x00));
}

TEST(ObdSimPolling, PolledPidsHaveNewDataAtEveryStatusPoll) {
    obd_sim_t obd;
    find_car(obd);
    // 'S' enables PID 0x0C. Each status poll sets its new-data bit again even though it was read
    // in between, and 'Q' takes it out of the enabled mask.
    ask(obd, 'S', 0x0C);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(status(obd).new_data & bit(0x0C));
        EXPECT_EQ(data_of(ask(obd, 'R', 0x0C)), (bytes_t{0x0C, 0xD0}));
    }
    ask(obd, 'Q', 0x0C);
    EXPECT_FALSE(status(obd).enabled & bit(0x0C));
}

TEST(ObdSimPolling, UnsupportedPidAnswersWithoutData) {
    obd_sim_t obd;
    find_car(obd);
    // PID 0x0A has no car data, so the reply has length 0 and no data bytes.
    EXPECT_EQ(ask(obd, 'R', 0x0A), obd_var_reply('R', {}));
}

TEST(ObdSimPolling, SupportedPidMaskFollowsTheCarData) {
    obd_sim_t obd;
    obd.pids = {};
    obd.pids[0x01] = {0, 0, 0, 0};
    obd.pids[0x0C] = {0, 0};
    // PID 0x00's bytes are a bitmap built from obd.pids: PID 0x01 sets the top bit of byte 0
    // (0x80), and PID 0x0C sets 0x10 in byte 1.
    EXPECT_EQ(obd.pid_data(0x00), (bytes_t{0x80, 0x10, 0x00, 0x11}));
}

TEST(ObdSimCodes, ListsTheCodesAndCountsThemInPid01) {
    obd_sim_t obd;
    obd.trouble_codes = {dtc_from_text("P0300"), dtc_from_text("C0420")};
    find_car(obd);
    // Each code is sent as two bytes, most significant first: P0300 as 0x03 0x00 and C0420 as 0x44
    // 0x20.
    EXPECT_EQ(data_of(ask(obd, 'R', obd_trouble_codes)), (bytes_t{0x03, 0x00, 0x44, 0x20}));
    // Byte 0 of PID 0x01 holds the code count, 2, plus the 0x80 lamp bit, which gives 0x82.
    EXPECT_EQ(data_of(ask(obd, 'R', 0x01))[0], 0x82) << "two codes, warning lamp on";
}

// The clear empties codes and frames and adds one to clears. Its bit stays enabled for two status
// polls and is gone on the third, and the code list then reads empty.
TEST(ObdSimCodes, ClearRequestErasesCodesAndFramesAndStaysEnabledForAWhile) {
    obd_sim_t obd;
    obd.trouble_codes = {0x0300};
    obd.freeze_frames = {bytes_t(47, 1)};
    find_car(obd);
    ask(obd, 'S', obd_clear_codes);
    EXPECT_TRUE(obd.trouble_codes.empty());
    EXPECT_TRUE(obd.freeze_frames.empty());
    EXPECT_EQ(obd.clears, 1);
    EXPECT_TRUE(status(obd).enabled & bit(obd_clear_codes));
    EXPECT_TRUE(status(obd).enabled & bit(obd_clear_codes));
    EXPECT_FALSE(status(obd).enabled & bit(obd_clear_codes));
    EXPECT_EQ(ask(obd, 'R', obd_trouble_codes), obd_var_reply('R', {}));
}

TEST(ObdSimCodes, DtcTextsBecomeTheBytesTheCarSends) {
    // The letter goes into the top two bits (P 0, C 0x4000, B 0x8000, U 0xC000) above the four
    // digits read as hex. Lowercase is accepted, and an unknown letter or a short text gives 0.
    EXPECT_EQ(dtc_from_text("P0300"), 0x0300);
    EXPECT_EQ(dtc_from_text("C0420"), 0x4420);
    EXPECT_EQ(dtc_from_text("B0123"), 0x8123);
    EXPECT_EQ(dtc_from_text("U0100"), 0xC100);
    EXPECT_EQ(dtc_from_text("p0a80"), 0x0A80);
    EXPECT_EQ(dtc_from_text("X0300"), 0);
    EXPECT_EQ(dtc_from_text("P03"), 0);
}

TEST(ObdSimFrames, FreezeFrameCarriesThePidsInTheirSizes) {
    std::map<std::uint8_t, bytes_t> pids{{0x05, {0x7B}}, {0x0C, {0x1A, 0xF8}}, {0x13, {0x11}}};
    // The 47-byte frame has a fixed 4-byte head, the code most significant byte first at offsets 8
    // and 9, and each PID value at its own offset. The two bytes of 0x0C sit side by side at 20
    // and 21.
    const bytes_t f = pack_freeze_frame(0x0133, pids);
    ASSERT_EQ(f.size(), 47u);
    EXPECT_EQ(bytes_t(f.begin(), f.begin() + 4), (bytes_t{0x48, 0x10, 0x20, 0x00}));
    EXPECT_EQ(f[8], 0x01);
    EXPECT_EQ(f[9], 0x33);
    EXPECT_EQ(f[13], 0x7B);
    EXPECT_EQ(f[20], 0x1A);
    EXPECT_EQ(f[21], 0xF8);
    EXPECT_EQ(f[29], 0x11);
}

TEST(ObdSimFrames, FramesAreCountedReadAndCanBeMadeToFail) {
    obd_sim_t obd;
    obd.freeze_frames = {bytes_t(47, 1), bytes_t(47, 2)};
    // frame_failures[1] = 1 makes frame 1 fail once, so its first read differs from the stored
    // frame and its second read is intact. Frames are read as PID 0x80 plus their index,
    // obd_freeze_frames reports their count (2), and an index past the last frame gives an empty
    // reply.
    obd.frame_failures[1] = 1;
    find_car(obd);
    EXPECT_EQ(data_of(ask(obd, 'R', obd_freeze_frames)), bytes_t{2});
    EXPECT_EQ(data_of(ask(obd, 'R', 0x80)), bytes_t(47, 1));
    const auto broken = ask(obd, 'R', 0x81);
    ASSERT_TRUE(broken.has_value());
    EXPECT_NE(*broken, obd_var_reply('R', bytes_t(47, 2)));
    EXPECT_EQ(ask(obd, 'R', 0x81), obd_var_reply('R', bytes_t(47, 2)));
    EXPECT_EQ(ask(obd, 'R', 0x82), obd_var_reply('R', {})) << "no such frame";
}

TEST(ObdSimPressures, AnswerWithTwoRawSamples) {
    obd_sim_t obd;
    obd.pressures = {0, obd_pressure_raw(5.1)};
    // The pressure request is answered as an 'R' variable reply holding two 16-bit raw samples,
    // most significant byte first: 0, then obd_pressure_raw(5.1) as 0x07FE.
    EXPECT_EQ(ask(obd, 'P', 0x22), obd_var_reply('R', {0x00, 0x00, 0x07, 0xFE}));
}

TEST(ObdSimLoss, NoLinkModeReportsTheLinkGone) {
    obd_sim_t obd;
    find_car(obd);
    obd.loss = obd_loss_t::no_link;
    EXPECT_EQ(status(obd).state, obd_state_no_link);
    obd.loss = obd_loss_t::none;
    // Lifting no_link loss does not bring the link back; only a new find_car does.
    EXPECT_EQ(status(obd).state, obd_state_no_link) << "until a protocol is selected again";
    find_car(obd);
    EXPECT_EQ(status(obd).state, obd_state_found);
}

TEST(ObdSimLoss, SilentModeAnswersNoObdRequestButTheControllerStillAnswers) {
    sim_core_t core;
    core.obd.loss = obd_loss_t::silent;
    // Silent loss covers only the OBD side of sim_core_t: the interface query and the status
    // request get no reply, while the controller still answers identification 'I'.
    EXPECT_FALSE(core.handle_obd(make_obd_request('P', 0x21)).reply.has_value());
    EXPECT_FALSE(core.handle_obd(make_obd_request('P', 0x20)).reply.has_value());
    EXPECT_TRUE(core.handle(make_request('I'), 0.0).reply.has_value());
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

TEST(ObdSimPendingCodes, AreStoredAfterTheirPollsAndGoWithAClear) {
    obd_sim_t obd;
    obd.trouble_codes = {0x0300};
    obd.pending_codes = {0x0171};
    // With pending_polls 3, counting the poll inside find_car, the pending code joins
    // trouble_codes on the third status poll and leaves pending_codes. A clear drops any pending
    // code too, so five more polls store nothing.
    obd.pending_polls = 3;
    find_car(obd);
    // The poll that found the car counts as the first.
    status(obd);
    EXPECT_EQ(obd.trouble_codes, (std::vector<std::uint16_t>{0x0300}));
    status(obd);
    EXPECT_EQ(obd.trouble_codes, (std::vector<std::uint16_t>{0x0300, 0x0171}));
    EXPECT_TRUE(obd.pending_codes.empty());

    obd.pending_codes = {0x0420};
    ask(obd, 'S', obd_clear_codes);
    for (int i = 0; i < 5; ++i) status(obd);
    EXPECT_TRUE(obd.trouble_codes.empty());
}

}  // namespace
}  // namespace sim
