// The Map 2D tab's live work played against a scripted car and map, without a window: which
// column the live record points at, when the OBD trims write a map point (and only then), the
// pull-back at the correction limits, and the mapping's schedule of samples, fits and proposals.
#include "maps/map2d_live.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "mapping_fixture.h"
#include "shell/change_flags.h"

namespace {

// A car on the live record and a controller map that clamps as the controller's does; every
// write and every notice is noted.
struct scripted_map2d_t : map2d_live_io_t {
    int cell = 1;
    bool gas = true;
    long double pressure = 0, time = 0;
    bool running = false;
    bool obd_kind = true;
    bool fresh = true;
    long double short_pct = 0, long_pct = 0;
    std::array<int, 12> map{};
    int min = -25, max = 50;
    std::vector<std::pair<int, int>> writes;  // entry, value asked
    std::vector<std::string> notices;

    int inj_time_cell() const override { return cell; }
    bool on_gas() const override { return gas; }
    long double mapping_pressure() const override { return pressure; }
    long double petrol_time() const override { return time; }
    bool mapping_running() const override { return running; }
    bool obd_trims_kind() const override { return obd_kind; }
    bool trims_fresh() const override { return fresh; }
    long double short_trim() const override { return short_pct; }
    long double long_trim() const override { return long_pct; }
    void take_trims() override { fresh = false; }
    int map2d_value(int entry) const override { return map[std::size_t(entry - 1)]; }
    int set_map2d_value(int entry, int percent) override {
        writes.emplace_back(entry, percent);
        return map[std::size_t(entry - 1)] = std::clamp(percent, min, max);
    }
    long double inj_time_point(int i) const override { return 2 + 1.5L * i; }
    void proposal_ready() override { notices.push_back("ready"); }
    void map_written() override { notices.push_back("written"); }
};

class Map2DLive : public ::testing::Test {
  protected:
    // Every point seeded from the map, as the tab does when the OBD kind is chosen.
    void seed() {
        for (int i = 1; i <= 12; ++i) live.obd().point(i).append(car.map2d_value(i));
    }

    scripted_map2d_t car;
    map2d_live_t live{car};
};

constexpr std::uint32_t obd_turn = LiveObdPolled;
constexpr std::uint32_t record = LiveDataRead;

TEST_F(Map2DLive, FreshTrimsOnGasWriteTheLiveColumnsPointOnlyWhenItsValueMoves) {
    car.map.fill(10);
    seed();
    struct row_t {
        const char* what;
        std::uint32_t flags;
        int cell;
        bool gas, fresh, obd_kind;
        long double short_pct, long_pct;
        std::vector<std::pair<int, int>> writes;  // made by this tick
        bool column, plot;
    };
    // A first sample moves an estimate by (short + long) / 5.
    const row_t rows[] = {
        {"trims on gas write column 1",
         obd_turn,
         1,
         true,
         true,
         true,
         5,
         5,
         {{1, 12}},
         false,
         false},
        {"taken trims are not taken again", obd_turn, 1, true, false, true, 5, 5, {}, false, false},
        {"no OBD turn, no trims", record, 1, true, true, true, 5, 5, {}, false, false},
        {"on petrol the trims wait", obd_turn, 1, false, true, true, 5, 5, {}, false, false},
        {"another kind takes none", obd_turn, 1, true, true, false, 5, 5, {}, false, false},
        {"a small move leaves the map", obd_turn, 1, true, true, true, 1, 1, {}, false, true},
        {"the record moves the column", record, 3, true, true, true, 0, 0, {}, true, true},
        {"the new column is written",
         obd_turn,
         3,
         true,
         true,
         true,
         -5,
         -10,
         {{3, 7}},
         false,
         false},
        {"a column past the map is held to it",
         record | obd_turn,
         14,
         true,
         true,
         true,
         5,
         5,
         {{12, 12}},
         true,
         false},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        car.writes.clear();
        car.cell = r.cell;
        car.gas = r.gas;
        car.fresh = r.fresh;
        car.obd_kind = r.obd_kind;
        car.short_pct = r.short_pct;
        car.long_pct = r.long_pct;
        const map2d_live_t::events_t e = live.tick(r.flags);
        EXPECT_EQ(car.writes, r.writes);
        EXPECT_EQ(e.column, r.column);
        EXPECT_EQ(e.plot, r.plot);
        // Trims are taken whenever the OBD correction looks at them on gas.
        if ((r.flags & obd_turn) && r.gas && r.obd_kind) {
            EXPECT_FALSE(car.fresh);
        }
    }
    EXPECT_EQ(live.current_column(), 12);
    EXPECT_EQ(car.notices, (std::vector<std::string>(3, "written")));
    // Every taken pair counted, the ignored small one too.
    EXPECT_EQ(live.obd().tick, 4u);
}

TEST_F(Map2DLive, AtTheLimitTheEstimateIsPulledBackToWhatTheControllerStored) {
    car.map.fill(48);
    seed();
    car.short_pct = car.long_pct = 10;
    for (int k = 0; k < 3; ++k) {
        car.fresh = true;
        live.tick(obd_turn);
        EXPECT_EQ(live.obd().point(1).history().back(), 50);
    }
    // Each time 4 % above the stored 50, never further.
    EXPECT_EQ(car.writes, (std::vector<std::pair<int, int>>{{1, 52}, {1, 54}, {1, 54}}));
    EXPECT_EQ(car.map[0], 50);
}

TEST_F(Map2DLive, AnUnseededPointWritesNothing) {
    car.map.fill(10);
    car.short_pct = car.long_pct = 5;
    live.tick(obd_turn);
    EXPECT_TRUE(car.writes.empty());
    EXPECT_FALSE(car.fresh);
}

// Both tables hold a steady sweep where gas needs a tenth more time for the same pressure.
class Map2DLiveMapping : public Map2DLive {
  protected:
    void SetUp() override {
        saved_ = MappingSettings;
        MappingSettings.set_defaults();
        mapping_data_t& d = live.mapping();
        for (long double t = 2; t <= 20; t += 0.5L) {
            file_mean(d.petrol, 0.1L + 0.08L * t, t);
            file_mean(d.gas, 0.1L + 0.08L * t, 1.1L * t);
        }
        car.map.fill(0);
        car.running = true;
        car.obd_kind = false;
        // Samples outside the tables' pressures: counted by the schedule, filed nowhere.
        car.pressure = 0;
        car.time = 5;
    }
    void TearDown() override { MappingSettings = saved_; }

    static void file_mean(measure_table_t& table, long double pressure, long double time) {
        table.add_sample(pressure, time < 13 ? 24 : 2);
        for (unsigned i = 0; i < table.window.length; ++i) table.add_sample(pressure, time);
    }

  private:
    mapping_settings_t saved_;
};

TEST_F(Map2DLiveMapping, FitsEveryFortiethTickAndTellsAProposalOnceOnTheHundredAndSixtieth) {
    constexpr std::uint32_t sample = LiveDataRead | LiveMappingSample;
    const mapping_data_t& d = live.mapping();
    struct row_t {
        unsigned ticks;
        bool fitted;
        int ready_notices;
    };
    // Cumulative: after this many ticks.
    const row_t rows[] = {
        {39, false, 0}, {40, true, 0}, {159, true, 0}, {160, true, 1}, {480, true, 1}};
    unsigned played = 0;
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.ticks);
        for (; played < r.ticks; ++played) {
            const map2d_live_t::events_t e = live.tick(sample);
            EXPECT_TRUE(e.plot);
        }
        EXPECT_EQ(d.petrol_valid && d.gas_valid, r.fitted);
        EXPECT_EQ(std::count(car.notices.begin(), car.notices.end(), "ready"), r.ready_notices);
    }
    ASSERT_TRUE(d.proposal_ready);
    // Gas runs lean: the proposal enriches every entry; nothing was written by itself.
    for (int i = 1; i <= 12; ++i) EXPECT_GT(d.proposals[std::size_t(i)], 0) << i;
    EXPECT_TRUE(car.writes.empty());
}

TEST_F(Map2DLiveMapping, SamplesGoToTheFuelsTableOnlyWhileTheMappingRunsAndASampleWasRead) {
    const mapping_data_t& d = live.mapping();
    car.pressure = 1;
    enum class to { petrol, gas, none };
    struct row_t {
        std::uint32_t flags;
        bool running, gas;
        to table;
    };
    const row_t rows[] = {
        {LiveDataRead | LiveMappingSample, true, false, to::petrol},
        {LiveDataRead | LiveMappingSample, true, true, to::gas},
        {LiveDataRead, true, true, to::none},
        {LiveMappingSample, true, true, to::none},
        {LiveDataRead | LiveMappingSample, false, true, to::none},
    };
    // Each tick's sample has a time of its own; it is the newest in the table it went to.
    long double time = 3;
    for (const row_t& r : rows) {
        car.running = r.running;
        car.gas = r.gas;
        car.time = time += 0.25L;
        live.tick(r.flags);
        EXPECT_EQ(d.petrol.window.samples.back().time == time, r.table == to::petrol);
        EXPECT_EQ(d.gas.window.samples.back().time == time, r.table == to::gas);
    }
}

TEST_F(Map2DLiveMapping, TicksAddUpTheSumsAStepChangeLeftStaleWhetherOrNotTheMappingRuns) {
    mapping_data_t& d = live.mapping();
    // A second mean in every bin, which a finer step puts into a bin of its own.
    for (long double t = 2; t <= 20; t += 0.5L) file_mean(d.petrol, 0.15L + 0.08L * t, t + 0.3L);
    d.set_step(0.2L);
    const mapping_data_t fresh = d;
    auto stale = [&d] { return d.petrol.stale_means() + d.gas.stale_means(); };
    ASSERT_GT(stale(), 0u);
    car.running = false;
    for (int i = 0; i < 1000 && stale() > 0; ++i) live.tick(LiveDataRead);
    EXPECT_EQ(stale(), 0u);
    // Added up a little at a time, they are what the step would have left added up at once.
    for (std::size_t b = 0; b < d.petrol.bins().size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(d.petrol.bins()[b].power_sums(), fresh.petrol.bins()[b].power_sums());
        EXPECT_EQ(d.petrol.bins()[b].moment_sums(), fresh.petrol.bins()[b].moment_sums());
    }
}

}  // namespace
