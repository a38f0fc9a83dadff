// Piecewise-linear geometry functions. Every number that places a control (left or top edge,
// width or height, font height, a few extras) is a function of one size of its parent: the
// parent's width for the horizontal numbers, its height for the vertical ones. The functions are
// registered once as breakpoints at the window's design sizes and afterwards only evaluated,
// copied and read.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <vector>

// A registration that breaks the engine's rules (keys out of order, a wrong number of values, a
// breakpoint after finishing, an unknown geometry name): a programming error, never a user's.
class layout_error : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Whole pixels from a layout value: truncated toward zero, never rounded. A value a rounding
// error short of a whole number (1099.9999999999 for 1100) counts as that number; values
// outside the int range (a broken table) are held at its ends.
int layout_trunc(long double value);

// The segments of one function. Segment i serves the keys from breakpoint i of the owning
// stream up to the next one. Each segment is anchored at its start breakpoint and divides last,
// so a key on a breakpoint yields exactly the registered value and a key whose exact result is a
// whole number (640 x 670 / 800) yields that number, not a hair below it.
class coeff_stream_t {
  public:
    // Appends the segment of the line through (k1, v1) and (k2, v2).
    void add_segment(long double k1, long double k2, long double v1, long double v2);
    // Appends the continuation of the last segment beyond its end; nothing when empty.
    void repeat_last();
    // The function on segment i at key k.
    long double value(std::size_t i, long double k) const {
        const segment_t& s = segments_[i];
        return s.value + s.rise * (k - s.key) / s.run;
    }
    long double slope(std::size_t i) const { return segments_[i].rise / segments_[i].run; }
    std::size_t size() const { return segments_.size(); }
    bool empty() const { return segments_.empty(); }

  private:
    struct segment_t {
        long double key;    // where the segment starts
        long double value;  // its value there
        long double rise;   // value change over the segment
        long double run;    // key change over the segment
    };
    std::vector<segment_t> segments_;
};

// n functions of one key.
class size_stream_t {
  public:
    explicit size_stream_t(unsigned n = 0);
    size_stream_t(const size_stream_t&) = default;
    // Replaces the whole stream (breakpoints, segments and the last results) with a copy of
    // another of the same count; assigning one of another count is a layout_error.
    size_stream_t& operator=(const size_stream_t& other);

    unsigned count() const { return count_; }

    // Registers one breakpoint: `key` (greater than the previous one) and exactly count()
    // values in value-index order. Returns the stream, so breakpoints chain.
    size_stream_t& add(long double key, std::span<const int> values);
    size_stream_t& add(long double key, std::initializer_list<int> values) {
        return add(key, std::span<const int>(values.begin(), values.size()));
    }

    // Prepares evaluation beyond the last breakpoint (the last segment is extended); once,
    // after the last add. A second call changes nothing.
    void finish();
    bool finished() const { return finished_; }

    // Computes every value for the key into values(). Below the first breakpoint the values
    // run in proportion from 0 at key 0. Allocation-free.
    void evaluate(long double key);

    // The results of the last evaluation (all 0 before the first), indexed by value index.
    const std::vector<long double>& values() const { return values_; }
    long double value(unsigned i) const { return values_[i]; }

    // The registered breakpoint keys, 0 first.
    const std::vector<long double>& keys() const { return keys_; }
    const coeff_stream_t& coeffs(unsigned i) const { return coeffs_[i]; }
    // Breakpoints registered (not counting the key 0 every stream starts with).
    std::size_t breakpoint_count() const { return keys_.size() - 1; }

  private:
    friend class size_stream_pair_t;  // takes the smaller of two results in place

    unsigned count_;
    std::vector<long double> keys_;
    std::vector<long double> last_values_;
    std::vector<coeff_stream_t> coeffs_;
    std::vector<long double> values_;
    bool finished_ = false;
};

// A horizontal stream (keyed by the parent's width) and a vertical one (keyed by its height) of
// the same count, with per-value take-the-minimum flags: a set flag i stores the smaller of the
// two results i in the horizontal value i (the vertical one keeps its own).
class size_stream_pair_t {
  public:
    explicit size_stream_pair_t(unsigned n);

    unsigned count() const { return horizontal_.count(); }
    size_stream_t& horizontal() { return horizontal_; }
    const size_stream_t& horizontal() const { return horizontal_; }
    size_stream_t& vertical() { return vertical_; }
    const size_stream_t& vertical() const { return vertical_; }

    void evaluate(long double width, long double height);
    void finish();

    size_stream_pair_t& set_min(unsigned i, unsigned char flag = 1);
    unsigned char& min_flag(unsigned i) { return min_flags_.at(i); }
    unsigned char min_flag(unsigned i) const { return min_flags_.at(i); }

  private:
    size_stream_t horizontal_;
    size_stream_t vertical_;
    std::vector<unsigned char> min_flags_;
};

// A stream pair with a switch. Switched off it is never evaluated and serves as a template whose
// streams are copied into other pairs; switched on it is evaluated with its parent's children.
class switch_size_stream_pair_t : public size_stream_pair_t {
  public:
    switch_size_stream_pair_t(unsigned n, bool on) : size_stream_pair_t(n), on_(on) {}

    bool on() const { return on_; }
    void evaluate(long double width, long double height) {
        if (on_) size_stream_pair_t::evaluate(width, height);
    }
    switch_size_stream_pair_t& set_min(unsigned i, unsigned char flag = 1) {
        size_stream_pair_t::set_min(i, flag);
        return *this;
    }

  private:
    bool on_;
};
