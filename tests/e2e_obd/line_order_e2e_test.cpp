// The line kept in step over many seeded runs of faults: the controller and its OBD interface
// answer in order, and their replies are lost, garbled, cut short, preceded by noise, followed by
// bytes of no reply, a copy of themselves or a frame nobody asked for, or held back (which holds
// back every reply after them), in some runs by up to most of the listens' reach. The program
// asks as it does at work, identifications, item reads and the interface's queries and reads
// mixed, and closes and opens its port again meanwhile, with replies still owed, now and then
// opening another device between two openings of the controller's, while the far end may turn into
// another controller across a close, and in some runs has no OBD interface that ever answers.
// Every reply carries a value no other reply has, so a value stored under another request's
// reply shows at once: whatever a read stored is the value its own request was answered with,
// and a read that failed stored nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "diagnostics/obd_frames.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/items.h"
#include "link/parameter_image.h"
#include "link/pause.h"
#include "obd_sim_fixture.h"
#include "support/port_device.h"
#include "support/pty_pair.h"

namespace {

class LineOrderE2E : public ObdSimTest {
  protected:
    void SetUp() override {
        ObdSimTest::SetUp();
        ASSERT_TRUE(start_obd());
        set_pauses_skipped(true);
    }
    void TearDown() override {
        set_pauses_skipped(false);
        ObdSimTest::TearDown();
    }

    // A value no reply has carried yet.
    std::uint16_t fresh() { return next_value_++; }

    std::uint16_t next_value_ = 0x0100;
};

// Frames nobody asked for, with values no request is answered with: a parameter word of 0xEEEE,
// and pressures of 5.1 bar.
std::vector<std::uint8_t> unasked_controller_frame() {
    return {'d', 0x3F, 0xEE, 0xEE, 0x1B, ';'};
}
std::vector<std::uint8_t> unasked_interface_frame() {
    std::vector<std::uint8_t> frame = {'R', 4, 0x07, 0xFE, 0x07, 0xFE};
    frame.push_back(obd_sum(frame.data(), frame.data() + frame.size()));
    frame.push_back(obd_terminator);
    return frame;
}

TEST_F(LineOrderE2E, NoSequenceOfInOrderFaultsStoresAReplyUnderAnotherRequest) {
    // A short wait keeps the run to seconds; the holds stay within the listens' reach of the
    // controller, as a controller that answers in order keeps them, with room for a busy machine.
    const auto wait = std::chrono::milliseconds(20);
    com_port().set_timing(line_timing_t{wait});
    constexpr int runs = 24;
    constexpr int steps = 40;
    int stored = 0;
    long faults = 0;
    // Another device the port search opens between two openings of the controller's port.
    test_support::pty_pair_t other_device;
    constexpr int other_port = port + 1;
    other_device.publish_as_port(other_port);
    const std::uint8_t identities[] = {sim::type_duro, sim::type_pikar};
    int swaps = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const std::uint32_t seed = 1000 + static_cast<std::uint32_t>(run);
        sim::random_faults_t line;
        line.seed = seed;
        line.lost = 0.05;
        line.garbled = 0.05;
        line.noise = 0.05;
        const bool long_holds = run % 2 == 1;
        line.held = long_holds ? 0.02 : 0.05;
        line.held_min_ms = long_holds ? 30 : 5;
        line.held_max_ms = long_holds ? int(wait.count()) * 12 : 30;
        line.cut = 0.05;
        line.trailer = 0.05;
        line.trailer_gap_ms = 2;
        line.twice = 0.03;
        line.unasked = 0.03;
        line.unasked_frame = unasked_controller_frame();
        sim::random_faults_t obd = line;
        obd.seed = seed + 500;
        obd.unasked_frame = unasked_interface_frame();
        sim.set_random_faults(line, obd);
        sim.set_obd_interface(run % 3 != 2);
        std::mt19937 choose(seed);
        // The port closed and opened again, as a reconnect or the port search does: mostly at
        // once, while a reply held back is still owed, else a few read waits later.
        auto reopen = [&] {
            com_port().close();
            if (choose() % 4 == 0) std::this_thread::sleep_for(wait * int(1 + choose() % 3));
            if (choose() % 4 == 0) {
                ASSERT_TRUE(com_port().open(other_port));
                com_port().close();
            }
            // The cable moved to another car.
            if (choose() % 6 == 0) {
                sim.set_identity(identities[++swaps % 2], 0x12);
            }
            ASSERT_TRUE(com_port().open(port));
            com_port().set_timing(line_timing_t{wait});
        };
        // Gives the controller's word a value no reply carried yet, reads it, and checks that the
        // image holds that value after a good read and the old one after a failed read. A failed
        // read often leaves a reply owed: the port is reopened after it.
        auto check_word = [&](int i, const auto& in_image, bool (*read)(int), auto set_in_sim) {
            const std::uint16_t value = fresh();
            set_in_sim(i, value);
            const std::int64_t before = in_image;
            const bool good = read(i);
            EXPECT_EQ(std::int64_t(in_image), good ? value : before) << i;
            stored += good;
            if (!good) reopen();
        };
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            // This test is about what is stored, not about giving up a worn line. A link ended by
            // another controller is taken up by its next identification.
            if (controller_link_lost()) reset_bad_reply_count();
            switch (choose() % 7) {
                case 0:
                    identify_controller();
                    break;
                case 1: {
                    const int i = 1 + static_cast<int>(choose() % 63);
                    check_word(i, parameter_image().param_words[i], read_param,
                               [this](int k, std::uint16_t v) { sim.set_param(k, v); });
                    break;
                }
                case 2: {
                    const int i = static_cast<int>(choose() % 16);
                    check_word(i, parameter_image().extra_words[i], read_extra_word,
                               [this](int k, std::uint16_t v) { sim.set_extra(k, v); });
                    break;
                }
                case 3:
                    update_obd_state();
                    break;
                case 4: {
                    // Two pressures no other reply carried: 10 mbar apart, each read to 2.5 mbar.
                    const std::uint16_t k = fresh();
                    const double bar0 = 0.5 + (k % 400) * 0.01;
                    const double bar1 = bar0 + 0.005;
                    sim.set_obd_pressures(bar0, bar1);
                    const float before = mapping_pressure(0);
                    const bool read = read_mapping_pressures();
                    EXPECT_NEAR(mapping_pressure(0), read ? bar0 : before, 0.003);
                    if (read) {
                        EXPECT_NEAR(mapping_pressure(1), bar1, 0.003);
                    }
                    stored += read;
                    break;
                }
                case 5:
                    // The interface asked again who it is, as its search does.
                    obd_channel().interface_present = false;
                    obd_connect(true);
                    break;
                default:
                    reopen();
                    break;
            }
        }
        for (auto side : {sim::reply_side_t::controller, sim::reply_side_t::obd}) {
            const sim::random_fault_counts_t c = sim.random_fault_counts(side);
            faults +=
                c.lost + c.garbled + c.noise + c.held + c.cut + c.trailer + c.twice + c.unasked;
        }
        sim.set_random_faults({});
        ASSERT_TRUE(sim.wait_until_idle(5000));
    }
    // The runs did what they are for: many faults, and most reads still stored their value.
    EXPECT_GT(faults, runs * steps / 8);
    EXPECT_GT(stored, runs);
    EXPECT_GT(swaps, runs / 2);
    test_support::forget_port(other_port);
}

}  // namespace
