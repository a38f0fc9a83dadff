/*
 * Tests the fuel mode switches against a scripted controller by comparing the request codes they
 * send as a string of letters. The auto and petrol switches send nothing until connected, and a
 * switch to a fixed fuel ends automatic mode.
 */
#include "link/fuel_mode.h"

#include <gtest/gtest.h>

#include "link/live_data.h"
#include "link_fixture.h"

using test_support::bytes_t;

class FuelMode : public LinkTest {
  protected:
    static void run_on_gas(bool gas) { live_data().words[live_word::on_gas] = gas ? 1 : 0; }
    std::string codes_of(const std::function<void()>& action, std::size_t expected) {
        std::string codes;
        // Keeps only the first byte of each request, its code, so two requests read as a
        // two-letter string.
        for (const auto& r : requests_of(action, expected)) codes += static_cast<char>(r[0]);
        return codes;
    }
};

TEST_F(FuelMode, AsksForAutomaticSwitchingOnceWhileConnected) {
    EXPECT_EQ(codes_of([] { switch_to_auto(true); }, 0), "");
    EXPECT_FALSE(auto_mode());
    set_connected(true);
    // Two calls while connected send one 'A': once automatic switching is on, asking again sends
    // nothing.
    EXPECT_EQ(codes_of(
                  [] {
                      switch_to_auto(true);
                      switch_to_auto(true);
                  },
                  1),
              "A");
    EXPECT_TRUE(auto_mode());
    EXPECT_EQ(codes_of([] { switch_to_auto(false); }, 0), "");
    EXPECT_FALSE(auto_mode());
}

TEST_F(FuelMode, SendsPetrolUnlessTheEngineAlreadyRunsOnIt) {
    EXPECT_TRUE(on_petrol());
    EXPECT_EQ(codes_of([] { switch_to_petrol(true); }, 0), "");
    set_connected(true);
    EXPECT_EQ(codes_of([] { switch_to_auto(true); }, 1), "A");
    EXPECT_FALSE(on_petrol());  // automatic switching may take it to gas at any moment
    // Petrol is sent while in automatic mode, and sending it ends that mode.
    EXPECT_EQ(codes_of([] { switch_to_petrol(true); }, 1), "B");
    EXPECT_FALSE(auto_mode());
    run_on_gas(true);
    // With the live data showing gas, the petrol request goes out again.
    EXPECT_EQ(codes_of([] { switch_to_petrol(true); }, 1), "B");
    EXPECT_EQ(codes_of([] { switch_to_petrol(false); }, 0), "");
}

TEST_F(FuelMode, SendsGasUnlessTheEngineAlreadyRunsOnIt) {
    set_connected(true);
    EXPECT_EQ(codes_of([] { switch_to_auto(true); }, 1), "A");
    EXPECT_EQ(codes_of([] { switch_to_lpg(true); }, 1), "G");
    EXPECT_FALSE(auto_mode());
    run_on_gas(true);
    EXPECT_EQ(codes_of([] { switch_to_lpg(true); }, 0), "");
}
