// The filtered store of the automatic mapping: raw (manifold pressure, petrol injection time)
// samples pass a short steadiness window, the mean of every steady window is filed into a bin by
// its injection time, and each bin keeps only its newest means. The curve fit of the mapping
// works on the kept means (curve_fit.h).
#pragma once

#include <array>
#include <deque>
#include <span>
#include <vector>

class TCanvas;
class plot2d_t;

// The program-wide settings of the automatic mapping; in memory only, every start begins with
// the defaults.
struct mapping_settings_t {
    static constexpr int default_curve_degree = 6;
    static constexpr long double default_pressure_interval = 0.1L;

    int curve_degree = default_curve_degree;  // number of polynomial coefficients of the fit
    long double pressure_interval = default_pressure_interval;  // bar: largest steady spread

    void set_defaults() { *this = mapping_settings_t{}; }
};
extern mapping_settings_t MappingSettings;

// One sample or one mean.
struct measure_t {
    long double pressure = 0;  // bar
    long double time = 0;      // ms, petrol injection time of cylinder 1

    measure_t() = default;
    measure_t(long double p, long double t) : pressure(p), time(t) {}
    measure_t& operator+=(const measure_t& o) {
        pressure += o.pressure;
        time += o.time;
        return *this;
    }
    measure_t& operator/=(long double d) {
        pressure /= d;
        time /= d;
        return *this;
    }
    friend measure_t operator+(measure_t a, const measure_t& b) { return a += b; }
    friend measure_t operator/(measure_t a, long double d) { return a /= d; }
};

// The sliding window. `length` is written directly by the mapping settings.
struct measure_buffer_t {
    std::deque<measure_t> samples;  // arrival order
    unsigned length = 0;

    void add(const measure_t& m);
    // Steady enough to file a mean: the window is full, its times stay within a spread that
    // grows with the mean time (h at up to 4 ms, to 4h at 10 ms and above) and its pressures
    // within pressure_interval.
    bool is_stable(long double h, long double pressure_interval) const;
    measure_t mean() const;
};

// The fit reads only means at or above this time: shorter injections are not steady enough to
// tell the fuels apart.
constexpr long double fit_min_time = 2.0L;
// The fit workspace holds at most this many polynomial coefficients.
constexpr int max_fit_coefficients = 40;
constexpr int max_power_sums = 2 * max_fit_coefficients - 1;

// One bin. Besides its means it keeps the fit's power sums over them (means below fit_min_time
// left out), so that a fit adds up bins instead of raising every kept mean to every power again:
// at the largest settings a table holds some 240,000 means.
class av_measure_buffer_t {
  public:
    std::deque<measure_t> means;  // oldest first
    unsigned capacity = 0;

    // Drops the oldest means while the bin holds capacity or more, then appends.
    void push(const measure_t& m);
    void clear();

    // Sum over the fit's means of t^k, and of p * t^k.
    const std::array<long double, max_power_sums>& power_sums() const { return power_sums_; }
    const std::array<long double, max_fit_coefficients>& moment_sums() const {
        return moment_sums_;
    }

  private:
    friend class measure_table_t;
    void push_unsummed(const measure_t& m);
    void add_to_sums(const measure_t& m);
    void recount();

    std::array<long double, max_power_sums> power_sums_{};
    std::array<long double, max_fit_coefficients> moment_sums_{};
};

class measure_table_t {
  public:
    static constexpr long double pressure_min = 0.1L;  // bar
    static constexpr long double pressure_max = 2.0L;
    static constexpr unsigned default_averages_per_bin = 10;

    measure_buffer_t window;

    // Files one raw sample; samples outside the time range or 0.1 to 2.0 bar are dropped.
    void add_sample(long double pressure, long double time);
    // Discards every kept mean and lays out fresh bins over [min, max]. A step that is not
    // positive, or a range that is not finite or runs backwards, leaves the table as it was.
    void set_range(long double min, long double max, long double step);
    // A new bin width; the kept means are filed again into the new bins.
    void set_step(long double step);
    long double step() const { return time_step_; }
    long double time_min() const { return time_min_; }
    long double time_max() const { return time_max_; }
    unsigned averages_per_bin() const { return averages_per_bin_; }
    void set_averages_per_bin(unsigned n);
    // Forgets the kept means and the seen range; bins, range and window stay.
    void clear();
    // The smallest and largest steady injection time seen since the last clear, in whole ms
    // (26 and 0 when none was seen).
    unsigned seen_min() const;
    unsigned seen_max() const;
    const std::vector<av_measure_buffer_t>& bins() const { return bins_; }

    // Draws every kept mean as a square of half size s around its point (x = time,
    // y = pressure) in the plot, with the canvas's pen and brush.
    void draw_samples(TCanvas& canvas, int s, const plot2d_t& plot) const;

    // The fit of the mapping (curve_fit.cpp): n polynomial coefficients, highest power first,
    // through p(1 ms) = 0.1 bar and least squares for the powers t^1 to t^(n-1). Writes n
    // coefficients whenever n fits the workspace and the output; true only when they are valid.
    // The equations in powers of t lose accuracy fast with the degree: about 1e-10 bar at the
    // default 6, 1e-5 bar at 8, tenths of a bar from 10 on.
    bool fit(std::span<long double> coefficients, int n);
    bool fit(std::span<long double> coefficients) {
        return fit(coefficients, MappingSettings.curve_degree);
    }

    // The steps of fit, public for inspection: the power and moment sums of the fit's means,
    // the augmented normal equations, and their Gauss-Jordan solution (true when every column
    // found a pivot).
    void build_sums(int n);
    void build_equations(int n);
    bool solve(int n);

    std::array<long double, max_power_sums> power_sums{};
    std::array<long double, max_fit_coefficients> moment_sums{};
    std::array<std::array<long double, max_fit_coefficients + 1>, max_fit_coefficients>
        normal_matrix{};

  private:
    std::size_t bin_of(long double time) const;
    bool ensure_pivot(int i, int n);
    void scale_row(int i, int n, long double f);
    void subtract_row(int j, int i, int n, long double f);
    // Whether the fit's means hold at least `needed` different times: fewer leave the normal
    // equations singular, which rounding can hide from the pivot test.
    bool has_distinct_times(int needed) const;

    std::vector<av_measure_buffer_t> bins_;
    unsigned averages_per_bin_ = default_averages_per_bin;
    long double time_min_ = 0;
    long double time_max_ = 0;
    long double time_step_ = 0;
    long double seen_time_min_ = 26;
    long double seen_time_max_ = 0;
    std::vector<measure_t> gathered_;
};
