/*
 * Tests controller identification and connection against a scripted controller. The type byte of
 * an identification reply decides the family and injector count, and the next byte gives the
 * version. A connect opens the port and retries the identification after bad replies or unknown
 * families, up to three tries. It stays connected on a known family; after three unknown answers
 * it closes the port and clears the bad reply count.
 */
#include "link/controller_link.h"

#include <gtest/gtest.h>

#include "link/frames.h"
#include "link_fixture.h"

using test_support::bytes_t;
using test_support::reply_frame;

TEST(ControllerFamily, FollowsTheLowNibbleOfTheType) {
    const struct {
        std::uint8_t type;
        bool duro, pikar;
        int injectors;
    } cases[] = {{0x83, true, false, 8}, {0x40, true, false, 4},  {0x03, true, false, 0},
                 {0x44, false, true, 4}, {0xF4, false, true, 15}, {0x45, false, false, 4},
                 {0x6F, false, false, 6}};
    // In these cases duro covers the low nibbles 3 and 0 and pikar the low nibble 4. The injector
    // count equals the high nibble, so 0xF4 gives 15 and 0x03 gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(is_duro_type(c.type), c.duro) << int{c.type};
        EXPECT_EQ(is_pikar_type(c.type), c.pikar) << int{c.type};
        EXPECT_EQ(injector_count_of(c.type), c.injectors) << int{c.type};
    }
}

// These tests script the identification's answers themselves.
class Identification : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        // An empty catch-all answer leaves the scripted answer_next replies as the only ones the
        // controller gives.
        controller->answer_always({}, {});
    }
};

TEST_F(Identification, RecognisesADuroController) {
    // 0x83 + 0x12 = 0x95, the reply's sum without its code, and the version byte 0x12 reads as 18.
    controller->answer_next({'I', 0x83, 0x12, 0x95, ';'});
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_TRUE(is_duro_family());
    EXPECT_FALSE(is_pikar_family());
    EXPECT_EQ(injector_count(), 8);
    EXPECT_EQ(controller_version(), 18);
    // The request carries 'I' with three zero parameters, so its sum is 'I' itself.
    EXPECT_EQ(sent_frames(1).at(0), (bytes_t{'I', 0, 0, 0, 'I', ';'}));
}

TEST_F(Identification, PausesBeforeAsking) {
    controller->answer_next(reply_frame('I', {0x83, 0x12}));
    EXPECT_EQ(script_of([] { identify_controller(); }, 1), "~20 I");
}

TEST_F(Identification, RecognisesAPikarController) {
    controller->answer_next(reply_frame('I', {0x44, 0x07}));
    EXPECT_EQ(identify_controller(), identify_known_family);
    EXPECT_TRUE(is_pikar_family());
    EXPECT_EQ(injector_count(), 4);
}

TEST_F(Identification, KeepsTheBytesOfAnUnknownFamily) {
    controller->answer_next(reply_frame('I', {0x45, 0x09}));
    EXPECT_EQ(identify_controller(), identify_unknown_family);
    EXPECT_EQ(controller_type(), 0x45);
    EXPECT_EQ(controller_version(), 0x09);
}

TEST_F(Identification, ReportsASilentController) {
    EXPECT_EQ(identify_controller(), identify_no_reply);
    // No answer at all counts as one bad reply.
    EXPECT_EQ(bad_reply_count(), 1);
}

TEST_F(Identification, ReportsABadReplyLikeNoReply) {
    // 0x96 is one off the sum 0x95, so the reply is rejected and reported like silence.
    controller->answer_next({'I', 0x83, 0x12, 0x96, ';'});
    EXPECT_EQ(identify_controller(), identify_no_reply);
}

TEST_F(Identification, FamilyTestsFollowTheDefaultTypeBeforeAnyAnswer) {
    set_default_controller_type(duro_default_type);
    EXPECT_EQ(controller_link().default_type, duro_default_type);
    // Copying the default into controller_type gives the state before any identification answer.
    controller_link().controller_type = controller_link().default_type;
    EXPECT_TRUE(is_duro_family());
}

using Connection = Identification;

TEST_F(Connection, ConnectsOnTheFirstGoodIdentification) {
    // The port starts closed, so the connect must open it itself.
    com_port().close();
    controller->answer_next(reply_frame('I', {0x83, 0x12}));
    const connect_result_t result = connect_controller(port);
    EXPECT_TRUE(result.port_opened);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.identification, identify_known_family);
    EXPECT_TRUE(is_connected());
    EXPECT_TRUE(com_port().is_open());
    EXPECT_EQ(com_port().port_number(), port);
    EXPECT_EQ(sent_frames(1).size(), 1u);
}

TEST_F(Connection, TriesThreeTimesThenClosesAndClearsTheCount) {
    for (int i = 0; i < 3; ++i) controller->answer_next(reply_frame('I', {0x45, 0x01}));
    const connect_result_t result = connect_controller(port);
    EXPECT_TRUE(result.port_opened);
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(result.identification, identify_unknown_family);
    EXPECT_FALSE(is_connected());
    EXPECT_FALSE(com_port().is_open());
    // After the third unknown family the port is closed and the count cleared, yet the last type
    // read stays.
    EXPECT_EQ(bad_reply_count(), 0);
    EXPECT_EQ(controller_type(), 0x45);
    EXPECT_EQ(sent_frames(3).size(), 3u);
}

TEST_F(Connection, RetriesAfterABadReply) {
    // The first reply's sum 0x00 fails its check; the second try connects, and the count returns
    // to 0.
    controller->answer_next({'I', 0x83, 0x12, 0x00, ';'});
    controller->answer_next(reply_frame('I', {0x83, 0x12}));
    const connect_result_t result = connect_controller(port);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(bad_reply_count(), 0);
}

TEST_F(Connection, ReportsAPortThatDoesNotOpen) {
    ::setenv("LANTERA_COM6", "/nonexistent/serial-device", 1);
    const connect_result_t result = connect_controller(6);
    EXPECT_FALSE(result.port_opened);
    EXPECT_FALSE(result.connected);
    // The failed open leaves the shared port holding the fixture's port number.
    EXPECT_EQ(com_port().port_number(), port);
    ::unsetenv("LANTERA_COM6");
}
