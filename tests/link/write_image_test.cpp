/*
 * Tests write_image, which sends the whole parameter image to the simulated controller: every item
 * first, then parameter word 0 set to 0xAAAA as the marker, and when live data shows the engine on
 * gas, three more requests ending with the switch to petrol 'B'. Pauses are skipped so the tests
 * run quickly, but a listener still adds up their lengths, and a progress callback reports each
 * step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "expected_requests.h"
#include "link/image_transfer.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "link_fixture.h"

using namespace expected;

class WriteImage : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        set_pauses_skipped(true);
        reset_controller_model();
        ParameterImage& image = parameter_image();
        // Gives every word and map cell its own value, so each request in the expected list
        // belongs to exactly one item.
        for (int i = 0; i < 64; ++i) image.param_words[i] = 0x0200 + i;
        for (int i = 0; i < 16; ++i) image.extra_words[i] = static_cast<std::uint16_t>(0x0300 + i);
        for (int i = 0; i < 17; ++i) image.axis_points[i] = 0x0400 + i;
        for (int k = 0; k < 84; ++k) image.map3d[k] = static_cast<std::uint8_t>(80 + k);
    }
    void TearDown() override {
        // Removes the listener and turns pause skipping off again, so no later test inherits them.
        set_pause_listener(nullptr);
        set_pauses_skipped(false);
        LinkTest::TearDown();
    }

    static requests_t every_item_but_the_marker() {
        return expected::every_item_but_the_marker(parameter_image());
    }
};

TEST_F(WriteImage, WritesEveryItemAndTheMarkerLast) {
    // The marker is also left in the image, so word 0 reads 0xAAAA after the write.
    const requests_t expected = every_item_but_the_marker() + param(0, 0xAAAA);
    EXPECT_EQ(requests_of([] { write_image(); }, expected.size()), expected);
    EXPECT_EQ(parameter_image().param_words[0], 0xAAAA);
}

TEST_F(WriteImage, EndsWithPetrolWhenTheEngineMayRunOnGas) {
    live_data().words[live_word::on_gas] = 1;
    // The count tells requests_of how many requests to wait for: every item, three more, and the
    // final petrol frame.
    const auto requests =
        requests_of([] { write_image(); }, every_item_but_the_marker().size() + 3 + 1);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), (bytes_t{'B', 0, 0, 0}));
    EXPECT_EQ(requests.size(), every_item_but_the_marker().size() + 3 + 1);
}

TEST_F(WriteImage, StepsTheProgressAndGivesTheControllerItsPauses) {
    std::vector<std::pair<int, int>> steps;
    unsigned paused_ms = 0;
    set_pause_listener([&paused_ms](unsigned ms, bool) { paused_ms += ms; });
    write_image([&steps](int position, int maximum) { steps.emplace_back(position, maximum); });
    set_pause_listener(nullptr);

    // Each of the 264 steps reports its index as the position against a fixed maximum of
    // write_image_steps.
    ASSERT_EQ(steps.size(), 264u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i], std::make_pair(static_cast<int>(i), write_image_steps));
    }
    // The items' own store pauses, 10 ms after each item, 30 ms between the blocks and three
    // seconds for the controller to store everything.
    EXPECT_EQ(paused_ms, 16220u);
}
