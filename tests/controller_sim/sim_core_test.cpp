/*
 * Drives sim_core_t without a line through handle(), which takes one request and returns an
 * optional reply and a note. Read requests are answered from the core's public arrays and from
 * live(). Write requests change those arrays and get no reply. Several writes come in two steps: a
 * select request names an index, and a following write to the same index changes it. The tests
 * check both that order and what the core ignores when it is broken.
 */
#include "controller_sim/sim_core.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// Returns the reply, or an empty vector when the core does not answer, so a missing reply fails
// the comparison instead of throwing.
bytes_t reply_of(sim_core_t& core, const request_t& r) {
    const auto h = core.handle(r, 0.0);
    return h.reply ? *h.reply : bytes_t{};
}

// The ASSERT returns only from this helper: the test is marked failed, but the caller goes on.
void send(sim_core_t& core, const request_t& r) {
    const auto h = core.handle(r, 0.0);
    ASSERT_FALSE(h.reply.has_value()) << "writes are never answered";
}

TEST(SimCore, AnswersEveryReadRequestFromItsState) {
    sim_core_t core;
    // Values are planted in separate arrays, so each case's reply shows which array its code
    // reads.
    core.extras[3] = 0x1234;
    core.map3d[5 * 7 + 3] = 0x77;
    core.axes[16] = 0x0ABC;
    core.car[0] = 0x57;
    core.car[1] = 0x45;
    core.car[124] = 0x0A;
    core.car[125] = 0x14;

    struct case_t {
        request_t request;
        bytes_t reply;
    };
    // Byte 4 of each reply is the low byte of the sum of bytes 1-3. For 'd' 0 that is 0x00 + 0xAA
    // + 0xAA = 0x154, kept as 0x54. For 'L' 5, 3 the data is map3d[5 * 7 + 3], the 0x77 planted
    // above, and 0x05 + 0x00 + 0x77 = 0x7C.
    const case_t cases[] = {
        {make_request('I'), {'I', 0x83, 0x12, 0x95, ';'}},
        {make_request('d', 0), {'d', 0x00, 0xAA, 0xAA, 0x54, ';'}},
        {make_request('d', 5), {'d', 0x05, 0x00, 0x23, 0x28, ';'}},
        {make_request('q', 3), {'d', 0x03, 0x12, 0x34, 0x49, ';'}},
        {make_request('2', 4, 4), {'d', 0x04, 0x00, 0x64, 0x68, ';'}},
        {make_request('L', 5, 3), {'d', 0x05, 0x00, 0x77, 0x7C, ';'}},
        {make_request('}', 16), {'d', 0x10, 0x0A, 0xBC, 0xD6, ';'}},
        {make_request('|', 2, 2), {'d', 0x02, 0x00, 0x64, 0x66, ';'}},
        {make_request('.', 4, 4), {'d', 0x04, 0x00, 0x32, 0x36, ';'}},
        {make_request('t', 70), {'t', 0x46, 0x5F, 0x90, 0x35, ';'}},
        // Car words 0-60 travel low byte first, 61-63 high byte first; b1 echoes the index.
        {make_request('P', 0), {'e', 0x00, 0x57, 0x45, 0x9C, ';'}},
        {make_request('P', 62), {'e', 0x3E, 0x14, 0x0A, 0x5C, ';'}},
    };
    for (const auto& c : cases) {
        // Labels each failure with the request's code character.
        SCOPED_TRACE(std::string(1, char(c.request[0])));
        EXPECT_EQ(reply_of(core, c.request), c.reply);
    }
}

TEST(SimCore, LiveReplyCarriesThirtyTwoWordsHighByteFirst) {
    sim_core_t core;
    core.set_live_word(18, 0x1234);
    const bytes_t r = reply_of(core, make_request('V'));
    // 67 bytes: the code, 32 two-byte words, one sum byte and the terminator.
    ASSERT_EQ(r.size(), 67u);
    EXPECT_EQ(r[0], 'V');
    // Word 18 starts at offset 1 + 2 * 18 = 37, with its high byte 0x12 before its low byte 0x34.
    EXPECT_EQ(r[1 + 2 * 18], 0x12);
    EXPECT_EQ(r[2 + 2 * 18], 0x34);
    EXPECT_EQ(r[65], byte_sum(r.data() + 1, 64));
    EXPECT_EQ(r[66], ';');
}

TEST(SimCore, AnswersNoWriteRequest) {
    sim_core_t core;
    // Each write code is sent with three arguments, and none of them may bring a reply.
    for (char code : std::string("BAGXOKEDQ!F]^%47>_MU")) {
        SCOPED_TRACE(std::string(1, code));
        send(core, make_request(code, 1, 1, 1));
    }
}

TEST(SimCore, ParameterWriteSetsTheWorkingValueOnEAndStoresItOnD) {
    sim_core_t core;
    // 'K' selects word 5; without it the 'E' below would be ignored, as the next test shows.
    send(core, make_request('K', 5));
    send(core, make_request('E', 5, 0x12, 0x34));
    EXPECT_EQ(core.params[5], 0x1234);
    EXPECT_EQ(core.stored_params[5], erased);
    send(core, make_request('D', 5, 0x12, 0x34));
    EXPECT_EQ(core.stored_params[5], 0x1234);
    // The read echoes the index and both bytes, summed as 0x05 + 0x12 + 0x34 = 0x4B.
    EXPECT_EQ(reply_of(core, make_request('d', 5)), (bytes_t{'d', 0x05, 0x12, 0x34, 0x4B, ';'}));
}

TEST(SimCore, IgnoresWriteStepsOutOfSequence) {
    sim_core_t core;
    const auto before = core.params[7];
    send(core, make_request('E', 7, 0x01, 0x02));
    send(core, make_request('K', 6));
    send(core, make_request('E', 7, 0x01, 0x02));  // selected another word
    EXPECT_EQ(core.params[7], before);
    // A '7' store without a preceding '4' select is refused with a note and leaves the slot
    // erased.
    const auto h = core.handle(make_request('7', 3, 0, 9), 0.0);
    EXPECT_FALSE(h.note.empty());
    EXPECT_EQ(core.table_slots[3], erased);
}

TEST(SimCore, KeepsTheStoreAreasApartFromTheWorkingValues) {
    sim_core_t core;
    // A 2D entry: the working value first, then the table-area store.
    send(core, make_request('!', 4, 4, 115));
    EXPECT_EQ(core.map2d[4], 115);
    EXPECT_EQ(core.table_slots[4], erased);
    send(core, make_request('4', 4));
    send(core, make_request('7', 4, 0, 115));
    EXPECT_EQ(core.table_slots[4], 115);

    // A store alone leaves the working value alone.
    send(core, make_request('4', 21));
    send(core, make_request('7', 21, 0, 90));
    EXPECT_EQ(core.table_slots[21], 90);
    // gas_values[0] still holds the 100 it had in the fresh core; only table_slots changed.
    EXPECT_EQ(core.gas_values[0], 100);

    // A 3D cell pair of the word area: row 5, column 3 lives in slot 38 with row 4.
    send(core, make_request('F', 5, 3, 120));
    EXPECT_EQ(core.map3d[5 * 7 + 3], 120);
    send(core, make_request('>', 38));
    send(core, make_request('_', 38, 100, 120));
    // Slot 38 packs two cells as 100 << 8 | 120 = 0x6478; its high byte 100 goes to row 4, column
    // 3, index 4 * 7 + 3 = 31.
    EXPECT_EQ(core.word_slots[38], 100 << 8 | 120);
    EXPECT_EQ(core.map3d[4 * 7 + 3], 100);
}

TEST(SimCore, ChangesEachItemByItsSetRequest) {
    sim_core_t core;
    // These set requests need no select step: 'Q' and ']' take their last two bytes as one word,
    // '^' and '%' their last byte.
    send(core, make_request('Q', 15, 0xBE, 0xEF));
    send(core, make_request(']', 6, 0x01, 0x59));
    send(core, make_request('^', 5, 5, 110));
    send(core, make_request('%', 4, 4, 60));
    EXPECT_EQ(core.extras[15], 0xBEEF);
    EXPECT_EQ(core.axes[6], 0x0159);
    EXPECT_EQ(core.gas_values[5], 110);
    EXPECT_EQ(core.gas_points[4], 60);
}

TEST(SimCore, StoresCarWordsInTheirTwoByteOrders) {
    sim_core_t core;
    send(core, make_request('M', 5));
    send(core, make_request('U', 5, 0x34, 0x12));  // low byte first
    // Word 5 travels low byte first, so the bytes 0x34, 0x12 read back as 0x1234.
    EXPECT_EQ(core.car_word(5), 0x1234);
    send(core, make_request('M', 62));
    send(core, make_request('U', 62, 0x14, 0x0A));  // high byte first
    // Word 62 travels high byte first, so 0x14, 0x0A are stored reversed in car[124] and car[125];
    // that is the layout the 'P' 62 read in the first test sends back in wire order.
    EXPECT_EQ(core.car[124], 0x0A);
    EXPECT_EQ(core.car[125], 0x14);
}

TEST(SimCore, FuelModeCommandsChooseTheFuelOfTheLiveRecord) {
    sim_core_t core;
    // live(0)[15] is 1 on gas and 0 on petrol; 'B', 'G' and 'A' choose petrol, gas and automatic.
    EXPECT_EQ(core.live(0)[15], 1) << "a warm, set-up controller runs on gas";
    send(core, make_request('B'));
    EXPECT_EQ(core.live(0)[15], 0);
    EXPECT_EQ(core.live(0)[25], 0) << "no gas injection on petrol";
    send(core, make_request('G'));
    EXPECT_EQ(core.live(0)[15], 1);
    send(core, make_request('A'));
    // -5 is stored as an unsigned 16-bit word; in automatic mode it switches the live record back
    // to petrol.
    core.set_live_word(17, std::uint16_t(-5));  // cold reducer
    EXPECT_EQ(core.live(0)[15], 0);
}

TEST(SimCore, NeverSetUpControllerStaysOnPetrolInAutomaticMode) {
    sim_core_t core;
    // All ones in params[0] is enough to keep automatic mode on petrol.
    core.params[0] = 0xFFFF;
    EXPECT_EQ(core.live(0)[15], 0);
}

TEST(SimCore, EraseCommandClearsTheErrorWords) {
    sim_core_t core;
    core.set_live_word(9, 0x0041);
    core.set_live_word(0, 0x0003);
    // Word 4 follows from the words just set, so it must be nonzero before the erase for the check
    // below to mean anything.
    ASSERT_NE(core.live(0)[4], 0);
    send(core, make_request('X'));
    const auto w = core.live(0);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[4], 0);
    EXPECT_EQ(w[9], 0);
}

TEST(SimCore, InjectorMaskShowsInTheLiveRecordAndStopsThatGasInjector) {
    sim_core_t core;
    // Bytes 2 and 3 give the mask high byte first: 0x00, 0x02 makes 0x0002, shown as live word 3,
    // and it stops gas injector 2 (word 24) while word 25 still runs.
    send(core, make_request('O', 0, 0x00, 0x02));
    const auto w = core.live(0);
    EXPECT_EQ(w[3], 0x0002);
    EXPECT_EQ(w[24], 0) << "gas injector 2 switched off";
    EXPECT_NE(w[25], 0);
}

}  // namespace
}  // namespace sim
