// The correction of the 2D map from OBD fuel trims: one accumulator per map point turns the
// trims the car's engine computer reports (percent, as the OBD core decodes them) into a
// smoothed estimate of the point's correction, and tells when a point has settled.
#pragma once

#include <optional>
#include <span>
#include <vector>

class obd_correction_calc_t;

class obd_single_data_t {
  public:
    static constexpr std::size_t history_length = 15;
    static constexpr std::size_t settle_window = 12;
    static constexpr long double settle_spread = 2.0L;  // percent
    static constexpr unsigned divisor_step = 4;
    static constexpr unsigned stale_ticks = 600;
    static constexpr long double min_trim = 0.1L;  // percent

    explicit obd_single_data_t(const obd_correction_calc_t* owner) : owner_(owner) {}

    // Takes one pair of readings (short-term and long-term trim, percent). Ignored, with no
    // effect at all, when either is below 0.1 % in size or not a number, and while the point
    // holds no estimate yet (it must be seeded from the map first). True when it was taken.
    bool add(long double short_trim, long double long_trim);
    // The newest estimate truncated toward zero; none before the point is seeded.
    std::optional<int> value() const;
    // Settled: no sample taken during the last 600 processed trim samples, or the newest 12 of
    // a full history spread by less than 2 %.
    bool is_settled() const;
    // Empties the history and forgets the last sample's tick (the full count stays).
    void clear();
    // Moves every estimate by the same amount so that the newest becomes x; a point without
    // estimates starts from x.
    void shift_to(long double x);
    // Appends an estimate as it is (seeding a cleared point with its map value); the oldest goes
    // when the history is full.
    void append(long double estimate);

    const std::vector<long double>& history() const { return history_; }
    unsigned full_count() const { return full_count_; }
    unsigned last_tick() const { return last_tick_; }

  private:
    std::vector<long double> history_;  // oldest first
    unsigned full_count_ = 0;
    unsigned last_tick_ = 0;
    const obd_correction_calc_t* owner_;
};

class obd_correction_calc_t {
  public:
    static constexpr int point_count = 12;

    obd_correction_calc_t();
    // The points refer back to their calculator.
    obd_correction_calc_t(const obd_correction_calc_t&) = delete;
    obd_correction_calc_t& operator=(const obd_correction_calc_t&) = delete;

    // Map point i, 1 to 12 (held to that range).
    obd_single_data_t& point(int i);
    const obd_single_data_t& point(int i) const;
    // Every point cleared and the tick counter back to 0.
    void clear();
    // Shifts point i so that its newest estimate equals values[i - 1], for the points given.
    void seed(std::span<const long double> values);

    // Trim samples processed, advanced by the map tab for every sample it hands to a point.
    unsigned tick = 0;

  private:
    std::vector<obd_single_data_t> points_;
};
