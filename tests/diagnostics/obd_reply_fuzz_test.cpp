// Random and truncated OBD replies: every check and decoder must stay inside the bytes it was
// given (the sanitizer build turns any stray read into a failure).
#include <gtest/gtest.h>

#include <random>

#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_frames.h"
#include "obd_fixture.h"
#include "support/random_bytes.h"

namespace {

using test_support::random_bytes;

// Five thousand buffers of 0 to 300 bytes go through every check, each with a random expected size
// from 0 to 20. The results are ignored; only the reads matter.
TEST(ObdReplyFuzz, ChecksReadOnlyTheBytesReceived) {
    std::mt19937 random(4711);
    std::uniform_int_distribution<std::size_t> size(0, 300);
    std::uniform_int_distribution<std::size_t> n(0, 20);
    for (int i = 0; i < 5000; ++i) {
        const bytes_t bytes = random_bytes(random, size(random));
        const std::size_t count = bytes.size();
        // Passing the first byte as the expected code lets the check get past the code to the
        // later bytes; an empty buffer uses 0.
        obd_fixed_reply_ok(bytes.data(), count, n(random), bytes.empty() ? 0 : bytes[0]);
        const std::size_t announced = obd_var_reply_size(bytes.data(), count);
        if (count >= 2) {
            // Whenever two bytes are present, the size is the length byte plus four, so 0xFF
            // announces 259 bytes.
            EXPECT_EQ(announced, std::size_t{bytes[1]} + 4);
        }
        obd_var_reply_ok(bytes.data(), count, 'R');
    }
}

TEST(ObdReplyFuzz, TruncatedReplyIsNeverTakenForAWholeOne) {
    std::mt19937 random(1234);
    // Length 0 gives the smallest frame, four bytes. Length 255 is the largest one length byte can
    // announce, giving 259 bytes.
    for (std::size_t length : {0u, 1u, 4u, 47u, 255u}) {
        bytes_t reply = test_support::obd_var(random_bytes(random, length));
        // Every strict prefix, from empty up to one byte short, must be rejected.
        for (std::size_t cut = 0; cut < reply.size(); ++cut) {
            const bytes_t part(reply.begin(), reply.begin() + cut);
            EXPECT_FALSE(obd_var_reply_ok(part.data(), part.size(), 'R')) << length << "/" << cut;
        }
        EXPECT_TRUE(obd_var_reply_ok(reply.data(), reply.size(), 'R'));
    }
}

TEST(ObdReplyFuzz, DecodersReadOnlyTheDataGiven) {
    init_obd_pid_table();
    std::mt19937 random(99);
    std::uniform_int_distribution<std::size_t> size(0, 64);
    // Runs 200 rounds over PIDs 0 to 0x8F with 0 to 64 random bytes each, alternating the last
    // flag, and formats fields 0 to 3 from each result.
    for (int round = 0; round < 200; ++round) {
        for (unsigned pid = 0; pid < 0x90; ++pid) {
            const bytes_t data = random_bytes(random, size(random));
            ObdValueArea area{};
            const std::size_t used = decode_obd_pid(pid, area, data.data(), data.size(), round % 2);
            // The decoder reports how many bytes it used, which must never exceed what it got.
            EXPECT_LE(used, data.size()) << pid;
            for (int field = 0; field < 4; ++field) format_obd_value(area, pid, field);
        }
    }
    EXPECT_LE(obd_dtc_count(), obd_max_trouble_codes);
}

TEST(ObdReplyFuzz, FreezeFrameRepliesOfAnyLengthStayInTheStore) {
    init_obd_pid_table();
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> size(0, 80);
    std::uniform_int_distribution<unsigned> count(0, 255);
    for (int round = 0; round < 50; ++round) {
        ObdPidRecord& record = obd_pid_table()[obd_freeze_frames_item];
        // Decoding one random byte into the frames item announces from 0 to 255 frames.
        const std::uint8_t n[] = {static_cast<std::uint8_t>(count(random))};
        decode_obd_pid(obd_freeze_frames_item, record.value, n, 1, false);
        for (int reply = 0; reply < 80; ++reply) {
            const bytes_t data = random_bytes(random, size(random));
            store_freeze_frame_reply(reply % 3 != 0, data.data(), data.size());
        }
        EXPECT_LE(freeze_frame_count(), freeze_frame_capacity);
        // Indices run from -1 to the capacity, one past each end of the store.
        for (int i = -1; i <= freeze_frame_capacity; ++i) {
            select_freeze_frame(i);
            freeze_frame_dtc_text(i);
            for (unsigned pid = 0; pid < 0x22; ++pid) freeze_frame_value_text(pid, 1);
        }
    }
}

using ObdLineFuzz = ObdTest;

// Whole turns over the line with random masks and replies of random length, some cut short.
TEST_F(ObdLineFuzz, RandomRepliesOnTheLineNeverBreakATurn) {
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::uint32_t> mask;
    std::uniform_int_distribution<std::size_t> length(0, 255);
    std::uniform_int_distribution<int> chance(0, 9);
    link_found();
    for (int turn = 0; turn < 25; ++turn) {
        obd_channel().state = ObdState::found;
        // Each turn starts found with an empty failure run, whatever the previous turn's broken
        // replies did to the channel.
        obd_channel().failure_run = 0;
        // A few PIDs with new data, so a turn stays short.
        const std::uint32_t fresh = mask(random) & mask(random) & mask(random) & mask(random);
        interface->answer_next(obd_status(25, fresh, mask(random)));
        for (int pid = 0; pid < 32; ++pid) {
            if ((fresh & pid_bit(pid)) == 0) continue;
            bytes_t reply = test_support::obd_var(random_bytes(random, length(random)));
            if (chance(random) == 0) reply.resize(reply.size() / 2);
            // Even a halved four-byte frame keeps two bytes, so byte 1 is always there to
            // overwrite; 0xFF then announces 259 bytes.
            if (chance(random) == 0) reply[1] = 0xFF;  // claims more than it brings
            interface->answer_next(reply);
        }
        for (int frame = 0; frame < 2; ++frame) {
            // Two replies with 47 data bytes are queued for any frame reads the turn makes.
            interface->answer_next(test_support::obd_var(random_bytes(random, 47)));
        }
        obd_poll();
        interface->clear_requests();
        EXPECT_LE(obd_dtc_count(), obd_max_trouble_codes);
        EXPECT_LE(freeze_frame_count(), freeze_frame_capacity);
    }
}

}  // namespace
