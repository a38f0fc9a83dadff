/*
 * Checks the byte framing of OBD requests and replies, using frames built by the scripted helpers
 * and copies with one byte spoiled. A request is four bytes: code, parameter, check byte and '%'.
 * A fixed reply is checked against an expected size and code. A variable reply takes its size from
 * its second byte.
 */
#include "diagnostics/obd_frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "scripted_obd.h"

namespace {

using test_support::bytes_t;
using test_support::obd_fixed;
using test_support::obd_var;

TEST(ObdRequestFrame, CarriesCodeParameterCheckByteAndPercent) {
    // The check byte is 26 plus code plus parameter, modulo 256. For 'P' 0x50 plus 0x20 is 0x70,
    // and 26 more gives 0x8A. For 'S' 0x53 plus 0xFF wraps to 0x52, giving 0x6C.
    EXPECT_EQ(make_obd_request('P', 0x20), (ObdRequest{0x50, 0x20, 0x8A, 0x25}));
    EXPECT_EQ(make_obd_request('R', 0x80), (ObdRequest{0x52, 0x80, 0xEC, 0x25}));
    EXPECT_EQ(make_obd_request('S', 0xFF), (ObdRequest{0x53, 0xFF, 0x6C, 0x25}));
}

TEST(ObdSum, AddsTheBytesToTheSeedModulo256) {
    const std::uint8_t bytes[] = {0xFF, 0x02, 0x10};
    // 0xFF + 0x02 + 0x10 is 0x111, and the default seed 26 makes 299, which wraps to 43. An empty
    // range leaves the seed, and seed 0 gives the plain sum.
    EXPECT_EQ(obd_sum(bytes, bytes + 3), 26 + 0x111 - 0x100);
    EXPECT_EQ(obd_sum(bytes, bytes), 26);
    EXPECT_EQ(obd_sum(bytes, bytes + 1, 0), 0xFF);
}

TEST(ObdFixedReply, AcceptsOnlyAWholeGoodFrameWithTheExpectedCode) {
    const bytes_t good = obd_fixed('S', {0x20, 40, 'B', 3});
    struct case_t {
        const char* name;
        bytes_t bytes;
        std::size_t n;
        bool ok;
    };
    bytes_t bad_check = good;
    // Byte 5 is the check byte and byte 6 the terminator of the seven-byte frame.
    bad_check[5] ^= 1;
    bytes_t bad_end = good;
    bad_end[6] = ';';
    bytes_t surplus = good;
    surplus.push_back(0x55);
    const case_t cases[] = {
        {"good", good, 7, true},
        {"surplus bytes after the frame", surplus, 7, true},
        {"wrong code", obd_fixed('R', {0x20, 40, 'B', 3}), 7, false},
        {"wrong check byte", bad_check, 7, false},
        {"wrong terminator", bad_end, 7, false},
        {"short", bytes_t(good.begin(), good.begin() + 6), 7, false},
        {"frame too short to exist", good, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(obd_fixed_reply_ok(c.bytes.data(), c.bytes.size(), c.n, 'S'), c.ok);
    }
}

TEST(ObdVarReply, TakesItsLengthFromTheSecondByte) {
    const bytes_t reply = obd_var({1, 2, 3});
    // Three data bytes plus four bytes of framing give 7. With only the code byte the size is not
    // yet known and comes back as 0.
    EXPECT_EQ(obd_var_reply_size(reply.data(), reply.size()), 7u);
    EXPECT_EQ(obd_var_reply_size(reply.data(), 1), 0u);
    EXPECT_TRUE(obd_var_reply_ok(reply.data(), reply.size(), 'R'));
    EXPECT_TRUE(obd_var_reply_ok(obd_var({}).data(), 4, 'R'));
}

TEST(ObdVarReply, RejectsTruncatedWrongAndBrokenFrames) {
    const bytes_t good = obd_var({0x0C, 0x1A, 0xF8});
    bytes_t bad_check = good;
    bad_check[5] ^= 0x80;
    bytes_t long_length = good;  // claims more data than arrived
    // A length of 9 announces 13 bytes where only 7 arrived.
    long_length[1] = 9;
    struct case_t {
        const char* name;
        bytes_t bytes;
    };
    const case_t cases[] = {
        {"truncated", bytes_t(good.begin(), good.end() - 1)},
        {"only the code", bytes_t(good.begin(), good.begin() + 1)},
        {"wrong code", obd_var({0x0C, 0x1A, 0xF8}, 'S')},
        {"wrong check byte", bad_check},
        {"length beyond the bytes", long_length},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(obd_var_reply_ok(c.bytes.data(), c.bytes.size(), 'R'));
    }
}

}  // namespace
