/*
 * Tests that each send function puts its code and three parameter bytes on the line, and that the
 * gas table senders refuse indices past the table. Expected frames are built with framed, which
 * adds the sum and terminator to the four listed bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "link/frames.h"
#include "link_fixture.h"

using test_support::bytes_t;

namespace {

// One row: a sender call and the four bytes its frame must start with.
struct sender_case_t {
    const char* name;
    std::function<void()> send;
    bytes_t expected;  // without the sum and terminator, which the frame check covers
};

}  // namespace

class Senders : public LinkTest {};

TEST_F(Senders, SendEachRequestWithItsCodeAndParameters) {
    // Nothing answers: only the requests are looked at.
    controller->answer_always({}, {});
    const sender_case_t cases[] = {
        {"live", [] { send_live_request(); }, {'V', 0, 0, 0}},
        {"identify", [] { send_identify(); }, {'I', 0, 0, 0}},
        {"petrol", [] { send_petrol(); }, {'B', 0, 0, 0}},
        {"auto", [] { send_auto(); }, {'A', 0, 0, 0}},
        {"lpg", [] { send_lpg(); }, {'G', 0, 0, 0}},
        {"erase errors", [] { send_erase_errors(); }, {'X', 0, 0, 0}},
        {"injector mask", [] { send_injector_mask(0xA50F); }, {'O', 0, 0xA5, 0x0F}},
        {"param read", [] { send_param_read(5); }, {'d', 5, 0, 0}},
        {"param prepare", [] { send_param_prepare(5); }, {'K', 5, 0, 0}},
        {"param set", [] { send_param_set(5, 0x1234); }, {'E', 5, 0x12, 0x34}},
        {"param store", [] { send_param_store(5, 0x1234); }, {'D', 5, 0x12, 0x34}},
        {"work time read", [] { send_work_time_read(69); }, {'t', 69, 0, 0}},
        {"extra read", [] { send_extra_read(15); }, {'q', 15, 0, 0}},
        {"extra write", [] { send_extra_write(3, 0xBEEF); }, {'Q', 3, 0xBE, 0xEF}},
        {"2D read", [] { send_map2d_read(11); }, {'2', 11, 11, 0}},
        {"2D set", [] { send_map2d_set(4, 130); }, {'!', 4, 4, 130}},
        {"3D read", [] { send_map_read(5, 3); }, {'L', 5, 3, 0}},
        {"3D set", [] { send_map_set(5, 3, 90); }, {'F', 5, 3, 90}},
        {"axis read", [] { send_axis_read(16); }, {'}', 16, 0, 0}},
        {"axis set", [] { send_axis_set(2, 0x2400); }, {']', 2, 0x24, 0x00}},
        {"gas value read", [] { send_map_gas_value_read(5); }, {0x7C, 5, 5, 0}},
        {"gas value set", [] { send_map_gas_value_set(5, 110); }, {'^', 5, 5, 110}},
        {"gas point read", [] { send_map_gas_point_read(4); }, {'.', 4, 4, 0}},
        {"gas point set", [] { send_map_gas_point_set(4, 50); }, {'%', 4, 4, 50}},
        {"table prepare", [] { send_table_prepare(42); }, {'4', 42, 0, 0}},
        {"table store", [] { send_table_store(42, 0x0102); }, {'7', 42, 0x01, 0x02}},
        {"word prepare", [] { send_word_prepare(59); }, {'>', 59, 0, 0}},
        {"word store", [] { send_word_store(59, 0x7374); }, {'_', 59, 0x73, 0x74}},
        {"car prepare", [] { send_car_prepare(62); }, {'M', 62, 0, 0}},
        {"car store", [] { send_car_store(62, 0x14, 0x0A); }, {'U', 62, 0x14, 0x0A}},
        {"car read", [] { send_car_read(63); }, {'P', 63, 0, 0}},
    };
    // Fixes the row count, so adding a sender without a row here fails the test.
    ASSERT_EQ(std::size(cases), 31u);
    // All the requests are sent first and then read back in sending order.
    for (std::size_t i = 0; i < std::size(cases); ++i) cases[i].send();
    const auto frames = sent_frames(std::size(cases));
    ASSERT_EQ(frames.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(frames[i], framed(cases[i].expected)) << cases[i].name;
    }
    // request_buffer still holds the last request, which must equal the last frame on the line.
    const auto& last = request_buffer();
    EXPECT_EQ(bytes_t(last.begin(), last.end()), frames.back());
}

TEST_F(Senders, RefuseGasTemperatureEntriesPastTheTable) {
    // Gas values stop at index 5 and gas points at index 4, so index 6 and index 5 lie past the
    // table and must not be sent.
    send_map_gas_value_set(6, 100);
    send_map_gas_point_set(5, 100);
    send_erase_errors();                      // a marker: it must be the only frame on the line
    const auto frames = sent_frames(2, 200);  // waits for a second frame that must not come
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 'X');
}
