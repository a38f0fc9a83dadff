/*
 * Checks how request_framer_t cuts a byte stream into frames. Each feed call takes the next bytes
 * and returns the frames it completed, and it holds an unfinished tail, counted by pending(), for
 * the next call. Each frame comes out as a controller request, an OBD request or junk. A run of
 * junk is handed back whole, before the good frame behind it. The streams are built from
 * make_request and make_obd_request, from corrupted copies of their output and from random bytes
 * fed in random pieces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "controller_sim/sim_core.h"

namespace sim {
namespace {

// Feeds the whole buffer in one call and returns every frame that call completed.
std::vector<framed_t> feed(request_framer_t& framer, const bytes_t& bytes) {
    return framer.feed(bytes.data(), bytes.size());
}

// Copies a request into a plain byte vector, so it can be compared with a frame's bytes and
// spliced into streams.
bytes_t as_bytes(const request_t& r) {
    return bytes_t(r.begin(), r.end());
}

TEST(RequestFramer, CutsBackToBackRequests) {
    request_framer_t framer;
    bytes_t stream = as_bytes(make_request('I'));
    const auto d = as_bytes(make_request('d', 5));
    stream.insert(stream.end(), d.begin(), d.end());
    const auto out = feed(framer, stream);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes, as_bytes(make_request('I')));
    EXPECT_EQ(out[1].bytes, d);
    // Nothing is held once both requests are cut, so the next feed starts on a frame boundary.
    EXPECT_EQ(framer.pending(), 0u);
}

TEST(RequestFramer, WaitsForTheRestOfAPartialRequest) {
    request_framer_t framer;
    const auto r = as_bytes(make_request('V'));
    // Four of the six bytes complete no frame; the framer keeps them and finishes the request when
    // the last two arrive.
    EXPECT_TRUE(feed(framer, bytes_t(r.begin(), r.begin() + 4)).empty());
    const auto out = feed(framer, bytes_t(r.begin() + 4, r.end()));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, framed_t::kind_t::request);
}

TEST(RequestFramer, SkipsBadFramesAndFindsTheNextGoodOne) {
    struct case_t {
        const char* name;
        bytes_t garbage;
    };
    auto bad_sum = as_bytes(make_request('d', 1));
    // Byte 4 is the sum of bytes 0-3, so flipping its low bit leaves a frame of the right length
    // and terminator that must still be refused.
    bad_sum[4] ^= 1;
    auto bad_end = as_bytes(make_request('d', 1));
    // The sum stays right here; only the terminator in byte 5 is broken.
    bad_end[5] = ':';
    const case_t cases[] = {
        {"bad sum", bad_sum},
        {"bad terminator", bad_end},
        {"stray bytes", {0x00, 0x3B, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        request_framer_t framer;
        bytes_t stream = c.garbage;
        const auto good = as_bytes(make_request('I'));
        stream.insert(stream.end(), good.begin(), good.end());
        const auto out = feed(framer, stream);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].kind, framed_t::kind_t::junk);
        // The garbage comes out as one junk frame, byte for byte, ahead of the good request.
        EXPECT_EQ(out[0].bytes, c.garbage);
        EXPECT_EQ(out[1].kind, framed_t::kind_t::request);
        EXPECT_EQ(out[1].bytes, good);
    }
}

// Overload for the four-byte OBD requests.
bytes_t as_bytes(const obd_request_t& r) {
    return bytes_t(r.begin(), r.end());
}

TEST(RequestFramer, TellsObdRequestsFromControllerRequests) {
    request_framer_t framer;
    const auto status = as_bytes(make_obd_request('P', 0x20));
    const auto identify = as_bytes(make_request('I'));
    const auto read = as_bytes(make_obd_request('R', 0x0C));
    bytes_t stream = status;
    stream.insert(stream.end(), identify.begin(), identify.end());
    stream.insert(stream.end(), read.begin(), read.end());
    // The three requests follow one another without gaps, so each must be cut at its own length:
    // 4, 6 and 4 bytes.
    const auto out = feed(framer, stream);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, framed_t::kind_t::obd_request);
    EXPECT_EQ(out[0].bytes, status);
    EXPECT_EQ(out[1].kind, framed_t::kind_t::request);
    EXPECT_EQ(out[2].kind, framed_t::kind_t::obd_request);
    EXPECT_EQ(out[2].bytes, read);
    EXPECT_EQ(framer.pending(), 0u);
}

TEST(RequestFramer, FindsAnObdRequestBehindStrayBytesAtTheEndOfTheStream) {
    request_framer_t framer;
    bytes_t stream{0x00};
    const auto status = as_bytes(make_obd_request('P', 0x20));
    stream.insert(stream.end(), status.begin(), status.end());
    // The OBD request is the last four bytes fed, yet it comes out in this same call instead of
    // staying held.
    const auto out = feed(framer, stream);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, framed_t::kind_t::junk);
    EXPECT_EQ(out[1].kind, framed_t::kind_t::obd_request);
}

// Whatever the line brings, in whatever pieces: every byte comes out exactly once, in order, and
// only well-formed frames are taken for requests.
TEST(RequestFramer, AccountsForEveryByteOfARandomStream) {
    // A fixed seed makes every round repeatable, so a reported round number always names the same
    // stream.
    std::mt19937 random(31337);
    std::uniform_int_distribution<int> byte(0, 255);
    // Pieces of 0 to 40 bytes: empty feeds occur, and frames are often split across calls.
    std::uniform_int_distribution<std::size_t> piece(0, 40);
    for (int round = 0; round < 200; ++round) {
        bytes_t stream;
        for (int i = 0; i < 400; ++i) {
            // Some real requests among the noise, so every branch is taken.
            if (i % 50 == 7) {
                const auto r = as_bytes(make_request('d', std::uint8_t(i)));
                stream.insert(stream.end(), r.begin(), r.end());
            } else if (i % 50 == 31) {
                const auto r = as_bytes(make_obd_request('R', std::uint8_t(i % 32)));
                stream.insert(stream.end(), r.begin(), r.end());
            }
            stream.push_back(std::uint8_t(byte(random)));
        }
        request_framer_t framer;
        bytes_t out;
        for (std::size_t at = 0; at < stream.size();) {
            // Clamped so the last piece never runs past the end of the stream.
            const std::size_t n = std::min(piece(random), stream.size() - at);
            for (const framed_t& f : framer.feed(stream.data() + at, n)) {
                if (f.kind == framed_t::kind_t::request) {
                    ASSERT_EQ(f.bytes.size(), 6u);
                    EXPECT_EQ(f.bytes[5], terminator);
                    // A frame taken for a request must be six bytes long, with the terminator last
                    // and byte 4 equal to the sum of bytes 0-3.
                    EXPECT_EQ(f.bytes[4], byte_sum(f.bytes.data(), 4));
                } else if (f.kind == framed_t::kind_t::obd_request) {
                    ASSERT_EQ(f.bytes.size(), 4u);
                    EXPECT_TRUE(is_obd_request(f.bytes.data()));
                }
                out.insert(out.end(), f.bytes.begin(), f.bytes.end());
            }
            at += n;
        }
        // At most five bytes may stay held at the end, never a complete six-byte frame.
        ASSERT_LT(framer.pending(), 6u) << "round " << round;
        // Emitted plus held bytes equal the stream, and the emitted bytes must be its exact
        // prefix, so no byte is lost, repeated or reordered.
        ASSERT_EQ(out.size() + framer.pending(), stream.size()) << "round " << round;
        EXPECT_TRUE(std::equal(out.begin(), out.end(), stream.begin())) << "round " << round;
    }
}

}  // namespace
}  // namespace sim
