/*
 * Runs the program's write and read calls against the simulator over a connected port and checks
 * what reaches each side: the raw frames of a write and the pauses between them, the values the
 * simulator and its store hold after each write kind, and the values that reads leave in the
 * parameter image, car data and live data. SimTest starts the simulator and TransferE2E then
 * connects the port, so every test begins with a live link. Frame timing is checked through
 * runs_show_pauses, which repeats a write until each pause has shown in full.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "link/frames.h"
#include "link/items.h"
#include "sim_fixture.h"

using bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

namespace {

// Copies make_request's frame into a byte vector so it compares directly with a simulator frame's
// bytes.
bytes frame_of(std::uint8_t code, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3) {
    const auto f = make_request(code, p1, p2, p3);
    return bytes(f.begin(), f.end());
}

// The simulator stamps a frame when its thread wakes up to read it: never early, but on a busy
// machine one frame can be stamped late and the next on time, which shortens the gap between
// them as the simulator sees it. So every run must show each frame no earlier than the pauses
// before it allow, and each single pause must show in full in at least one of the runs.
bool runs_show_pauses(sim::controller_sim_t& sim, const std::function<void()>& write,
                      const std::vector<int>& pauses) {
    // pauses[i] is the least delay before frame i: from the start of the write for frame 0, from
    // frame i-1 for the others.
    std::vector<bool> seen_in_full(pauses.size(), false);
    seen_in_full[0] = true;  // the first pause is checked from the start of the write
    // Up to 20 runs; if some pause never shows in full, the result is false.
    for (int run = 0; run < 20; ++run) {
        sim.clear_frames();
        const auto start = std::chrono::steady_clock::now();
        write();
        // Fewer frames than pauses within 1000 ms ends the check as failed.
        if (!sim.wait_for_frames(pauses.size(), 1000)) return false;
        const auto frames = sim.frames();
        milliseconds since_start{0};
        for (std::size_t i = 0; i < pauses.size(); ++i) {
            // The sum runs on, so pauses {10, 30, 20} require frames no earlier than 10, 40 and 60
            // ms after the start; an EXPECT_GE failure in any run fails the test even when true is
            // returned.
            since_start += milliseconds(pauses[i]);
            EXPECT_GE(frames[i].at - start, since_start) << "request " << i;
            if (i > 0 && frames[i].at - frames[i - 1].at >= milliseconds(pauses[i]))
                seen_in_full[i] = true;
        }
        // Stops at the first run in which every pause has shown in full.
        if (std::find(seen_in_full.begin(), seen_in_full.end(), false) == seen_in_full.end())
            return true;
    }
    return false;
}

}  // namespace

class TransferE2E : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        open_port();
    }
};

// Parameter word 5 goes out as 'K' with its address, then 'E' and 'D' with the value 0x1234; the
// fifth byte is the sum of the first four (0x4B + 0x05 = 0x50) and ';' ends each frame.
TEST_F(TransferE2E, AParameterWriteArrivesAsThreeFramesWithItsPauses) {
    parameter_image().param_words[5] = 0x1234;
    EXPECT_TRUE(runs_show_pauses(sim, [] { write_param(5); }, {10, 30, 20}));
    // These are the frames of the last run, the one that showed every pause in full.
    const auto frames = sim.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, (bytes{0x4B, 0x05, 0x00, 0x00, 0x50, 0x3B}));
    EXPECT_EQ(frames[1].bytes, (bytes{0x45, 0x05, 0x12, 0x34, 0x90, 0x3B}));
    EXPECT_EQ(frames[2].bytes, (bytes{0x44, 0x05, 0x12, 0x34, 0x8F, 0x3B}));
    EXPECT_EQ(sim.param(5), 0x1234);
    EXPECT_EQ(sim.stored_param(5), 0x1234);
}

// Writing the cell at row 5, column 3 sends the cell itself, then slot 38 holding rows 4 and 5 of
// that column as one word, row 4 in the high byte: 101 << 8 | 102.
TEST_F(TransferE2E, A3DCellWriteStoresTheRowPairOfItsColumn) {
    parameter_image().map3d_cell(4, 3) = 101;
    parameter_image().map3d_cell(5, 3) = 102;
    EXPECT_TRUE(runs_show_pauses(sim, [] { write_map3d_cell(3, 5); }, {0, 10, 20}));
    const auto frames = sim.frames();
    EXPECT_EQ(frames[0].bytes, frame_of('F', 5, 3, 102));
    EXPECT_EQ(frames[1].bytes, frame_of('>', 38, 0, 0));
    EXPECT_EQ(frames[2].bytes, frame_of('_', 38, 101, 102));
    EXPECT_EQ(sim.map3d(5, 3), 102);
    EXPECT_EQ(sim.word_slot(38), 101 << 8 | 102);
}

TEST_F(TransferE2E, EveryWriteReachesTheControllerAndItsStore) {
    auto& image = parameter_image();
    image.extra_words[2] = 0xABCD;
    image.map2d[4] = 130;
    image.axis_points[7] = 0x01CC;
    image.map_gas_values[5] = 120;
    image.map_gas_points[4] = 55;
    car_data().set_word(3, 0x4241);
    car_data().set_word(62, 0x140A);
    write_extra_word(2);
    write_map2d_entry(4);
    write_axis_point(7);
    write_map_gas_value(5);
    write_map_gas_point(4);
    write_car_word(3);
    write_car_word(62);
    // Waits until the 19 frames of the seven writes have arrived, then checks each value both
    // where it is used and in its store slot.
    ASSERT_TRUE(sim.wait_for_frames(19, 2000));
    EXPECT_EQ(sim.extra(2), 0xABCD);
    EXPECT_EQ(sim.table_slot(29), 0xABCD);
    EXPECT_EQ(sim.map2d(4), 130);
    EXPECT_EQ(sim.table_slot(4), 130);
    EXPECT_EQ(sim.axis(7), 0x01CC);
    EXPECT_EQ(sim.word_slot(7), 0x01CC);
    EXPECT_EQ(sim.gas_value(5), 120);
    EXPECT_EQ(sim.table_slot(26), 120);
    EXPECT_EQ(sim.gas_point(4), 55);
    EXPECT_EQ(sim.table_slot(20), 55);
    EXPECT_EQ(sim.car_word(3), 0x4241);
    EXPECT_EQ(sim.car_word(62), 0x140A);
    // front() is only evaluated when the check fails, since gtest builds the message only then.
    EXPECT_TRUE(sim.notes().empty()) << sim.notes().front();
}

TEST_F(TransferE2E, AReadOfEachItemKindStoresTheValue) {
    sim.set_param(5, 0x1234);
    sim.set_extra(15, 0xFEDC);
    sim.set_map2d(11, 140);
    sim.set_map3d(5, 3, 90);
    sim.set_axis(16, 0x1033);
    sim.set_gas_value(5, 95);
    sim.set_gas_point(4, 60);
    sim.set_car_word(3, 0x4241);
    sim.set_car_word(62, 0x140A);
    // Car words 3 and 62 cover both byte orders of a car word reply.
    const struct {
        const char* name;
        std::function<bool()> read;
        std::function<int()> stored;
        int expected;
    } cases[] = {
        {"param", [] { return read_param(5); }, [] { return parameter_image().param_words[5]; },
         0x1234},
        {"extra", [] { return read_extra_word(15); },
         [] { return int{parameter_image().extra_words[15]}; }, 0xFEDC},
        {"2D", [] { return read_map2d_entry(11); }, [] { return int{parameter_image().map2d[11]}; },
         140},
        {"3D", [] { return read_map3d_cell(5 * 7 + 3); },
         [] { return int{parameter_image().map3d_cell(5, 3)}; }, 90},
        {"axis", [] { return read_axis_point(16); },
         [] { return parameter_image().axis_points[16]; }, 0x1033},
        {"gas value", [] { return read_map_gas_value(5); },
         [] { return int{parameter_image().map_gas_values[5]}; }, 95},
        {"gas point", [] { return read_map_gas_point(4); },
         [] { return int{parameter_image().map_gas_points[4]}; }, 60},
        {"car word low first", [] { return read_car_word(3); },
         [] { return int{car_data().word(3)}; }, 0x4241},
        {"car word high first", [] { return read_car_word(62); },
         [] { return int{car_data().word(62)}; }, 0x140A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first read that fails stops the loop, so later cases never run on a broken link.
        ASSERT_TRUE(c.read());
        EXPECT_EQ(c.stored(), c.expected);
    }
    EXPECT_EQ(bad_reply_count(), 0);
}

TEST_F(TransferE2E, TheImageMarkerMakesTheImageValid) {
    // Parameter 0 acts as the image marker: 0xAAAA makes the image valid, 0xFFFF does not.
    sim.set_param(0, 0xAAAA);
    ASSERT_TRUE(read_param(0));
    EXPECT_TRUE(is_image_valid());
    sim.set_param(0, 0xFFFF);
    ASSERT_TRUE(read_param(0));
    EXPECT_FALSE(is_image_valid());
}

TEST_F(TransferE2E, ALiveReadStoresEveryWord) {
    for (int k = 0; k < LiveData::word_count; ++k) {
        // Each word gets k * 0x0101, so every index carries a value of its own; word 18 must read
        // 0x1212.
        sim.set_live_word(k, static_cast<std::uint16_t>(0x0100 * k + k));
    }
    ASSERT_TRUE(read_live_data());
    for (int k = 0; k < LiveData::word_count; ++k) {
        EXPECT_EQ(live_data().words[k], sim.live_word(k)) << k;
    }
    EXPECT_EQ(live_data().words[18], 0x1212u);
}

TEST_F(TransferE2E, ARunningEngineGivesLiveValues) {
    ASSERT_TRUE(read_live_data());
    EXPECT_EQ(bad_reply_count(), 0);
}
