// The simulator on its pseudo-terminal, reached the way the program reaches a serial port.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "sim_pty.h"

namespace sim {
namespace {

// The reply to 'I' is its code, 0x83, 0x12, their sum 0x95 and ';'. The logged frame holds exactly
// the request bytes.
TEST_F(SimPty, AnswersIdentificationAndLogsTheFrame) {
    const auto sent = make_request('I');
    send(sent);
    EXPECT_EQ(receive(5), (bytes_t{'I', 0x83, 0x12, 0x95, ';'}));
    ASSERT_TRUE(simulator.wait_for_frames(1, 2000));
    const auto frames = simulator.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, bytes_t(sent.begin(), sent.end()));
}

// The three junk bytes, the last being the terminator ';', are dropped and counted, and the 'd'
// request after them is still answered. Its sum 0x54 is the low byte of 0x00 + 0xAA + 0xAA =
// 0x154.
TEST_F(SimPty, AnswersAfterGarbageOnTheLine) {
    const std::uint8_t junk[] = {0xFF, 0x00, 0x3B};
    ASSERT_EQ(::write(fd, junk, sizeof junk), 3);
    send(make_request('d', 0));
    EXPECT_EQ(receive(6), (bytes_t{'d', 0x00, 0xAA, 0xAA, 0x54, ';'}));
    EXPECT_EQ(simulator.discarded_bytes(), 3u);
}

// 'K', 'E' and 'D' give no reply. The read asks for 7 bytes and gets only the 6 of the 'd' reply,
// which shows item 1 now holds 115 (0x0073) with sum 0x74.
TEST_F(SimPty, WritesChangeTheStateWithoutAReply) {
    send(make_request('K', 1));
    send(make_request('E', 1, 0, 115));
    send(make_request('D', 1, 0, 115));
    send(make_request('d', 1));
    EXPECT_EQ(receive(7, 300), (bytes_t{'d', 0x01, 0x00, 0x73, 0x74, ';'}));
    EXPECT_EQ(simulator.stored_param(1), 115);
}

// Injected faults take effect one after another, each for its count. The first reply's sum becomes
// 0x96, the second reply is followed by 0x5A 0xA5 ';', and the third, read with room for one extra
// byte, is clean.
TEST_F(SimPty, InjectedFaultsShowOnTheWireForTheirCount) {
    simulator.inject({fault_kind_t::bad_sum, 1, 0});
    simulator.inject({fault_kind_t::surplus, 1, 0});
    send(make_request('I'));
    EXPECT_EQ(receive(5), (bytes_t{'I', 0x83, 0x12, 0x96, ';'}));
    send(make_request('I'));
    EXPECT_EQ(receive(8), (bytes_t{'I', 0x83, 0x12, 0x95, ';', 0x5A, 0xA5, ';'}));
    send(make_request('I'));
    EXPECT_EQ(receive(6, 300), (bytes_t{'I', 0x83, 0x12, 0x95, ';'}));
}

// Faults aimed at 'd' 20 and 'R' 0x0C let other requests pass and wait for their own. A bad sum
// adds one to the sum byte, at index 4 of a 6-byte item reply and index 2 of a 4-byte OBD reply.
TEST_F(SimPty, AFaultAimedAtOneItemOrPidWaitsForItsRequest) {
    const bytes_t word20 = exchange(make_request('d', 20), 6);
    const bytes_t word21 = exchange(make_request('d', 21), 6);
    const bytes_t rpm = exchange(make_obd_request('R', 0x0C), 4);
    simulator.inject({fault_kind_t::bad_sum, 1, 0, 'd', 20});
    simulator.inject({fault_kind_t::bad_sum, 1, 0, 'R', 0x0C});

    EXPECT_EQ(exchange(make_request('d', 21), 6), word21);
    EXPECT_EQ(exchange(make_obd_request('R', 0x0D), 4).size(), 4u);
    bytes_t faulted = word20;
    faulted[4]++;
    EXPECT_EQ(exchange(make_request('d', 20), 6), faulted);
    faulted = rpm;
    faulted[2]++;
    EXPECT_EQ(exchange(make_obd_request('R', 0x0C), 4), faulted);
    EXPECT_EQ(exchange(make_request('d', 20), 6), word20) << "the fault was for one reply";
}

TEST_F(SimPty, ALineOfBadSumsAnswersEveryRequestOnceItsAnsweredCountIsReached) {
    const bytes_t word20 = exchange(make_request('d', 20), 6);
    const bytes_t rpm = exchange(make_obd_request('R', 0x0C), 4);
    // With an answered count of 1, the line failure lets one reply through and then spoils every
    // reply after it on both sides.
    simulator.set_line_failure({line_mode_t::bad_sum, 0, 1, 'd'});

    EXPECT_EQ(exchange(make_request('d', 20), 6), word20) << "one request answered first";
    bytes_t faulted = word20;
    faulted[4]++;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(exchange(make_request('d', 20), 6), faulted);
    faulted = rpm;
    faulted[2]++;
    EXPECT_EQ(exchange(make_obd_request('R', 0x0C), 4), faulted) << "the OBD side fails too";
    EXPECT_EQ(simulator.notes().back(), "line bad sum");
}

// Once the hang_up frame is logged, poll reports hangup or error, a read returns nothing, and the
// device path can no longer be opened.
TEST_F(SimPty, HangUpMakesTheDeviceUnusable) {
    const std::string path = simulator.device_path();
    simulator.inject({fault_kind_t::hang_up, 1, 0});
    send(make_request('I'));
    ASSERT_TRUE(simulator.wait_for_frames(1, 2000));
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 2000), 0);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
    std::uint8_t byte;
    EXPECT_LE(::read(fd, &byte, 1), 0) << "EIO or end of file once the device is gone";
    const int again = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_LT(again, 0);
    if (again >= 0) ::close(again);
}

// start() makes the link point at the device path, the first log line shows the 6-byte 'V' request
// as spaced hex, and stop() removes the link.
TEST(SimLink, CreatesTheSymlinkAndWritesTheLogAndRemovesTheLinkOnStop) {
    const std::string dir = ::testing::TempDir();
    const std::string link = dir + "/sim_link_test";
    const std::string log = dir + "/sim_log_test.txt";
    controller_sim_t simulator;
    simulator.set_log_file(log);
    std::string error;
    ASSERT_TRUE(simulator.start(link, &error)) << error;
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(simulator.device_path(), target);

    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const auto r = make_request('V');
    ASSERT_EQ(::write(fd, r.data(), r.size()), 6);
    ASSERT_TRUE(simulator.wait_for_frames(1, 2000));
    ::close(fd);
    simulator.stop();

    struct stat st {};
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find(" 56 00 00 00 56 3B"), std::string::npos) << line;
}

}  // namespace
}  // namespace sim
