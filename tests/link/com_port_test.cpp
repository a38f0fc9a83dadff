/*
 * Tests the serial port wrapper against a pseudo-terminal pair published under a port number. A
 * port number maps to a device path through the variable LANTERA_COM<n>, falling back to
 * /dev/ttyUSB<n-1>. Open takes a port for one user only and records its number only on success.
 * Reads fill a fixed receive buffer from its start, waiting up to the configured read wait for the
 * requested count, and closed or hung-up ports fail reads and writes.
 */
#include "link/com_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/line_timing.h"
#include "support/pty_pair.h"

using test_support::bytes_t;
using test_support::pty_pair_t;

namespace {

// Port number under which each fixture publishes its pty; TearDown unsets its variable so later
// tests see the default path again.
constexpr int test_port = 9;

void unset_port(int n) {
    ::unsetenv(("LANTERA_COM" + std::to_string(n)).c_str());
}

class ComPort : public ::testing::Test {
  protected:
    void SetUp() override { line.publish_as_port(test_port); }
    void TearDown() override { unset_port(test_port); }

    pty_pair_t line;
};

}  // namespace

TEST(ComPortPath, UsesTheEnvironmentVariableOfThePortNumber) {
    ::setenv("LANTERA_COM3", "/tmp/some-device", 1);
    EXPECT_EQ(com_port_t::device_path(3), "/tmp/some-device");
    unset_port(3);
}

TEST(ComPortPath, FallsBackToTheUsbSerialDeviceBelowThePortNumber) {
    unset_port(1);
    unset_port(7);
    // Port n maps to ttyUSB n-1, so port 1 gives ttyUSB0 and port 7 gives ttyUSB6.
    EXPECT_EQ(com_port_t::device_path(1), "/dev/ttyUSB0");
    EXPECT_EQ(com_port_t::device_path(7), "/dev/ttyUSB6");
}

TEST(ComPortPath, IgnoresAnEmptyVariable) {
    ::setenv("LANTERA_COM2", "", 1);
    EXPECT_EQ(com_port_t::device_path(2), "/dev/ttyUSB1");
    unset_port(2);
}

TEST(ComPortPath, NamesNoDeviceBelowPortOne) {
    unset_port(0);
    EXPECT_EQ(com_port_t::device_path(0), "");
    EXPECT_EQ(com_port_t::device_path(-4), "");
}

TEST_F(ComPort, OpensByNumberAndRemembersIt) {
    com_port_t port;
    EXPECT_EQ(port.port_number(), 0);
    ASSERT_TRUE(port.open(test_port));
    EXPECT_TRUE(port.is_open());
    EXPECT_EQ(port.port_number(), test_port);
}

TEST_F(ComPort, KeepsThePortNumberAfterClose) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    port.close();
    port.close();  // closing twice is harmless
    EXPECT_FALSE(port.is_open());
    EXPECT_EQ(port.port_number(), test_port);
}

TEST_F(ComPort, FailedOpenKeepsThePreviousPortNumberAndStaysClosed) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    ::setenv("LANTERA_COM4", "/nonexistent/serial-device", 1);
    // Port 4 names a path that does not exist, so the open fails; the object ends closed but still
    // reports port 9 from the earlier open.
    EXPECT_FALSE(port.open(4));
    EXPECT_FALSE(port.is_open());
    EXPECT_EQ(port.port_number(), test_port);
    unset_port(4);
}

TEST_F(ComPort, RefusesAPortAnotherUserHolds) {
    com_port_t first;
    com_port_t second;
    ASSERT_TRUE(first.open(test_port));
    // A second object cannot open a port the first holds; once the first closes, it can.
    EXPECT_FALSE(second.open(test_port));
    first.close();
    EXPECT_TRUE(second.open(test_port));
}

TEST(ComPortOpen, RefusesAFileThatIsNoTerminal) {
    char path[] = "/tmp/lantera-not-a-tty-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::setenv("LANTERA_COM5", path, 1);
    com_port_t port;
    EXPECT_FALSE(port.open(5));
    // The failed open leaves the number at its initial 0, since nothing was opened before.
    EXPECT_EQ(port.port_number(), 0);
    unset_port(5);
    std::remove(path);
}

TEST_F(ComPort, WritesEveryByte) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    const bytes_t frame{0x4B, 0x05, 0x00, 0x00, 0x50, 0x3B};
    EXPECT_TRUE(port.write(frame.data(), frame.size()));
    EXPECT_EQ(line.receive(frame.size()), frame);
}

TEST_F(ComPort, PassesEveryByteValueUnchanged) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    // All 256 byte values go out and come back, so no value may be lost or altered in either
    // direction.
    bytes_t all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(port.write(all.data(), all.size()));
    EXPECT_EQ(line.receive(all.size()), all);
    line.send(all);
    ASSERT_TRUE(port.read(all.size()));
    EXPECT_EQ(bytes_t(port.rx_buffer(), port.rx_buffer() + port.rx_count()), all);
}

TEST_F(ComPort, ReadOfNothingSucceedsAtOnce) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    EXPECT_TRUE(port.read(0));
    EXPECT_EQ(port.rx_count(), 0);
}

TEST_F(ComPort, ReadKeepsSurplusBytesInTheBuffer) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    const bytes_t sent{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    line.send(sent);
    ASSERT_TRUE(port.read(6));
    // read(6) succeeds once six bytes are in, yet rx_count shows all ten that arrived.
    ASSERT_EQ(port.rx_count(), 10);
    EXPECT_EQ(bytes_t(port.rx_buffer(), port.rx_buffer() + 10), sent);
}

TEST(ComPortTiming, WaitsAsTheProgramAlwaysHasUnlessTold) {
    // Both a default-built port and the shared one wait 61 ms for a read unless set_timing changes
    // it.
    EXPECT_EQ(com_port_t{}.timing().read_wait, std::chrono::milliseconds(61));
    EXPECT_EQ(com_port().timing().read_wait, std::chrono::milliseconds(61));
}

TEST_F(ComPort, AReadWaitsAsLongAsItIsToldBeforeItFails) {
    // At each of two waits, a failing read of six bytes on a silent line must last at least the
    // set read wait.
    for (int wait_ms : {61, 150}) {
        com_port_t port;
        line_timing_t timing;
        timing.read_wait = std::chrono::milliseconds(wait_ms);
        port.set_timing(timing);
        ASSERT_TRUE(port.open(test_port));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(port.read(6));
        EXPECT_GE(std::chrono::steady_clock::now() - start, timing.read_wait);
    }
}

TEST_F(ComPort, ReadFailsWhenTooFewBytesArrive) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    line.send({'d', 1, 2});
    EXPECT_FALSE(port.read(6));
    // Three bytes arrive for a read of six: the read fails, but the three stay counted in the
    // buffer.
    EXPECT_EQ(port.rx_count(), 3);
}

TEST_F(ComPort, EveryReadStartsAtTheBufferStart) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    line.send({1, 2, 3});
    ASSERT_TRUE(port.read(3));
    line.send({7, 8});
    ASSERT_TRUE(port.read(2));
    // The second read starts over at index 0, so the count is 2, not 5, and the first byte is 7.
    EXPECT_EQ(port.rx_count(), 2);
    EXPECT_EQ(port.rx_buffer()[0], 7);
}

TEST_F(ComPort, ReadStopsAtTheEndOfTheBuffer) {
    com_port_t port(64);
    ASSERT_TRUE(port.open(test_port));
    line.send(bytes_t(200, 0xAA));
    ASSERT_TRUE(port.read(64));
    EXPECT_EQ(port.rx_count(), 64);
    // With a 64-byte buffer a read of 65 fails and resets the count to 0, although 136 sent bytes
    // remain.
    EXPECT_FALSE(port.read(65));  // more than the buffer holds can never arrive
    EXPECT_EQ(port.rx_count(), 0);
}

TEST_F(ComPort, ReadReadsAReplyThatTricklesIn) {
    com_port_t port;
    // The wider timing keeps the 4 ms gaps between the four 10-byte pieces from ending the read of
    // 40 before all have arrived.
    port.set_timing(test_support::generous_line_timing());
    ASSERT_TRUE(port.open(test_port));
    std::thread writer([this] {
        for (int piece = 0; piece < 4; ++piece) {
            line.send(bytes_t(10, static_cast<std::uint8_t>(piece)));
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    });
    const bool whole = port.read(40);
    writer.join();
    EXPECT_TRUE(whole);
}

TEST_F(ComPort, DiscardInputDropsQueuedBytes) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    line.send({1, 2, 3});
    // The pause lets the three bytes reach the port before they are discarded.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port.discard_input();
    EXPECT_FALSE(port.read(1));
}

TEST(ComPortClosed, FailsReadsAndWrites) {
    com_port_t port;
    const std::uint8_t byte = 'V';
    EXPECT_FALSE(port.write(&byte, 1));
    EXPECT_FALSE(port.read(1));
    // A closed port reports no discarded bytes, and a write of zero bytes succeeds even while
    // closed.
    EXPECT_EQ(port.discard_input(), 0u);
    EXPECT_TRUE(port.write(&byte, 0));
}

TEST_F(ComPort, AHungUpLineFailsReadsAndWrites) {
    com_port_t port;
    ASSERT_TRUE(port.open(test_port));
    line.hang_up();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.read(6));
    const std::uint8_t frame[6] = {'V', 0, 0, 0, 'V', ';'};
    EXPECT_FALSE(port.write(frame, sizeof frame));
    // The port stays usable as an object: it can be closed and reopened elsewhere.
    port.close();
    EXPECT_FALSE(port.is_open());
    // The hang-up must make the read and the write fail within five seconds rather than block.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ComPortGlobal, IsOneClosedInstance) {
    EXPECT_EQ(&com_port(), &com_port());
    // The shared instance is built with the rx_buffer_size capacity, unlike com_port_t(64) above.
    EXPECT_EQ(com_port().capacity(), com_port_t::rx_buffer_size);
}
