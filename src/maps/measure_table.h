// The filtered store of the automatic mapping: raw (manifold pressure, petrol injection time)
// samples pass a short steadiness window, the mean of every steady window is filed into a bin by
// its injection time, and each bin keeps only its newest means. The curve fit of the mapping
// works on the kept means (curve_fit.h).
#pragma once

#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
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
    long double pressure_interval = default_pressure_interval;  // bar: a steady window spreads less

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

// The fit leaves out means below this time.
constexpr long double fit_min_time = 2.0L;
// The fit workspace holds at most this many polynomial coefficients.
constexpr int max_fit_coefficients = 40;
constexpr int max_power_sums = 2 * max_fit_coefficients - 1;

// The fit works in the scaled time u = (t - centre) / half_span, which runs from -1 to 1 over
// the table's time range, and with the Chebyshev polynomials T_k(u) in place of the powers of
// t: their sums stay of the order of the number of means and the equations stay well
// conditioned at every degree, where powers of t up to t^38 would swamp long double.
struct time_scale_t {
    long double centre = 0;
    long double half_span = 1;

    long double u(long double t) const { return (t - centre) / half_span; }
};

// Calls f(k, T_k(u)) for k = 0 .. count - 1, by T_0 = 1, T_1 = u, T_(k+1) = 2u T_k - T_(k-1)
// (stable for |u| <= 1).
template <class F>
void for_each_chebyshev(long double u, int count, F&& f) {
    const long double u2 = 2 * u;
    long double prev = 1, cur = u;
    if (count > 0) f(0, prev);
    for (int k = 1; k < count; ++k) {
        f(k, cur);
        const long double next = u2 * cur - prev;
        prev = cur;
        cur = next;
    }
}

// One bin. Besides its means it keeps the fit's sums over them (means below fit_min_time left
// out), so that a fit adds up bins instead of visiting every kept mean again: at the largest
// settings a table holds some 240,000 means.
//
// Each sum is the terms of the bin's means added in the means' order, and whenever it is read it
// holds exactly that. A bin whose means were filed again by a step change may not have added them
// yet: it does so when its sums are read, or when the table works through its stale bins
// (measure_table_t::sum_stale), so that a step change itself only moves means.
class av_measure_buffer_t {
  public:
    std::deque<measure_t> means;  // oldest first
    unsigned capacity = 0;

    // Drops the oldest means while the bin holds capacity or more, then appends.
    void push(const measure_t& m);
    void clear();

    // Sums over the fit's means of T_k(u), and of p * T_k(u).
    const std::array<long double, max_power_sums>& power_sums() const {
        sum_terms(max_power_sums);
        return power_sums_;
    }
    const std::array<long double, max_fit_coefficients>& moment_sums() const {
        sum_terms(max_power_sums);
        return moment_sums_;
    }
    // Whether the first `terms` sums already hold the terms of every mean.
    bool sums_current(int terms = max_power_sums) const {
        return summed_ == means.size() && terms_ >= terms;
    }

  private:
    friend class measure_table_t;
    using const_iterator = std::deque<measure_t>::const_iterator;

    // Brings the first `terms` power sums, and the moment sums among them, up to date over every
    // mean.
    void sum_terms(int terms) const;
    // Adds terms [from, to) of the means of [first, last) to the sums in their order.
    void add_to_sums(const_iterator first, const_iterator last, int from, int to) const;
    void add_one_to_sums(const measure_t& m, int from, int to) const;
    void add_two_to_sums(const measure_t& a, const measure_t& b, int from, int to) const;
    void recount();
    // Forgets the sums; they are added again when next needed.
    void mark_stale();

    time_scale_t scale_;
    // The first terms_ sums hold the terms of the first summed_ means; the other sums hold none.
    mutable std::size_t summed_ = 0;
    mutable int terms_ = max_power_sums;
    mutable std::array<long double, max_power_sums> power_sums_{};
    mutable std::array<long double, max_fit_coefficients> moment_sums_{};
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
    // A new bin width; the kept means are filed again, bin by bin and oldest first, into the
    // new bins, each of which keeps its newest. The result is that of pushing them one by one.
    // Bins that no old bin makes up alone are left stale (see av_measure_buffer_t).
    void set_step(long double step);
    // Brings the first `terms` sums of stale bins up to date, lowest bin first, until some
    // `means` means have been summed (a bin begun is finished); true when no bin is left whose
    // first `terms` sums are stale. A fit of n coefficients reads the first 2n - 1.
    bool sum_stale(std::size_t means, int terms = max_power_sums);
    // The means of the bins whose first `terms` sums are stale.
    std::size_t stale_means(int terms = max_power_sums) const;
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
    // Counts every change of the kept means, so that what is drawn from them can be kept
    // until they change.
    std::uint64_t revision() const { return revision_; }

    // The fit of the mapping (curve_fit.cpp): n polynomial coefficients, highest power of t
    // first, of the curve through p(1 ms) = 0.1 bar whose residuals are orthogonal to t^1 to
    // t^(n-1) (least squares under that constraint for every power but t^0). Writes n
    // coefficients whenever n fits the workspace and the output; true only when they are valid.
    bool fit(std::span<long double> coefficients, int n);
    bool fit(std::span<long double> coefficients) {
        return fit(coefficients, MappingSettings.curve_degree);
    }

    // The steps of fit, public for inspection: the sums of the fit's means over all bins, the
    // augmented equations for the curve's Chebyshev coefficients (row 0 the constraint at 1 ms,
    // row i the orthogonality to t * T_(i-1)(u)), and their Gauss-Jordan solution (true when
    // every column found a pivot), which leaves the Chebyshev coefficients in the last column.
    void build_sums(int n);
    void build_equations(int n);
    bool solve(int n);
    const time_scale_t& time_scale() const { return scale_; }

    std::array<long double, max_power_sums> power_sums{};
    std::array<long double, max_fit_coefficients> moment_sums{};
    std::array<std::array<long double, max_fit_coefficients + 1>, max_fit_coefficients>
        normal_matrix{};

  private:
    std::size_t bin_of(long double time) const;
    // Whole steps in an offset from time_min_, as bin_of counts them before holding the last bin.
    std::size_t steps_in(long double offset) const;
    // The least offset from time_min_ that bin_of files into `bin` or above (0 < bin < bins).
    long double least_offset_in(std::size_t bin) const;
    bool ensure_pivot(int i, int n);
    void scale_row(int i, int n, long double f);
    void subtract_row(int j, int i, int n, long double f);
    // Whether the fit's means hold at least `needed` different times: fewer leave the normal
    // equations singular, which rounding can hide from the pivot test.
    bool has_distinct_times(int needed) const;

    // The Chebyshev coefficients a_0 .. a_(n-1) as powers of t, highest first.
    void to_powers_of_t(int n, std::span<long double> out) const;

    std::vector<av_measure_buffer_t> bins_;
    time_scale_t scale_;
    unsigned averages_per_bin_ = default_averages_per_bin;
    long double time_min_ = 0;
    long double time_max_ = 0;
    long double time_step_ = 0;
    long double seen_time_min_ = 26;
    long double seen_time_max_ = 0;
    // The bins below stale_from_ hold the first stale_terms_ sums of all their means.
    std::size_t stale_from_ = 0;
    int stale_terms_ = max_power_sums;
    std::uint64_t revision_ = 0;
};

// The squares of a table's kept means on a plot: each mean a square of half size s around its
// point (x = time, y = pressure), filled with the canvas's brush colour. A full table keeps some
// 240,000 means on a few thousand pixels, so each distinct square is drawn once, and the squares
// are worked out again only when the table, the plot's scale or the size changed since the last
// draw.
class sample_marks_t {
  public:
    // `area` is the size of the canvas's device; squares wholly outside it are left out.
    void draw(TCanvas& canvas, int s, const measure_table_t& table, const plot2d_t& plot,
              QSize area);
    // The squares of the last draw.
    const std::vector<QRect>& squares() const { return squares_; }

  private:
    struct key_t {
        const measure_table_t* table = nullptr;
        std::uint64_t revision = 0;
        int s = 0;
        QSize area;
        long double x_scale = 0, x_offset = 0, y_scale = 0, y_offset = 0;
        bool operator==(const key_t&) const = default;
    };
    void rebuild(const key_t& key, const measure_table_t& table, const plot2d_t& plot);

    key_t key_;
    bool valid_ = false;
    std::vector<QRect> squares_;
    std::vector<std::uint64_t> seen_;  // one bit per pixel of the area
};
