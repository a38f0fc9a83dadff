#include "layout/size_stream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

int layout_trunc(long double value) {
    if (std::isnan(value)) return 0;
    // Far below a pixel, far above the error of a few long double operations on pixel values.
    constexpr long double noise = 1e-9L;
    value += value < 0 ? -noise : noise;
    if (value >= static_cast<long double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<long double>(INT_MIN)) return INT_MIN;
    // Toward zero. A direct long double to int conversion switches the x87 rounding mode twice,
    // which stalls the pipeline on every control of every pass; an adjacent whole number from
    // rint, stepped toward zero when it lies beyond the value, is exact and converts through a
    // double without loss.
    long double whole = std::rint(value);
    if (value >= 0 && whole > value) whole -= 1;
    if (value < 0 && whole < value) whole += 1;
    return static_cast<int>(static_cast<double>(whole));
}

void coeff_stream_t::add_segment(long double k1, long double k2, long double v1, long double v2) {
    segments_.push_back({k1, v1, v2 - v1, k2 - k1});
}

void coeff_stream_t::repeat_last() {
    if (segments_.empty()) return;
    segment_t next = segments_.back();
    // The same line, anchored where the last segment ends, so the last breakpoint is exact too.
    next.key += next.run;
    next.value += next.rise;
    segments_.push_back(next);
}

size_stream_t::size_stream_t(unsigned n)
    : count_(n), keys_{0.0L}, last_values_(n, 0.0L), coeffs_(n), values_(n, 0.0L) {}

size_stream_t& size_stream_t::operator=(const size_stream_t& other) {
    if (this == &other) return *this;
    if (other.count_ != count_) {
        throw layout_error("a stream of " + std::to_string(other.count_) +
                           " values assigned to one of " + std::to_string(count_));
    }
    keys_ = other.keys_;
    last_values_ = other.last_values_;
    coeffs_ = other.coeffs_;
    values_ = other.values_;
    finished_ = other.finished_;
    return *this;
}

size_stream_t& size_stream_t::add(long double key, std::span<const int> values) {
    if (finished_) throw layout_error("a breakpoint added to a finished stream");
    if (values.size() != count_) {
        throw layout_error("a breakpoint of " + std::to_string(values.size()) +
                           " values for a stream of " + std::to_string(count_));
    }
    const long double previous = keys_.back();
    if (!(key > previous)) throw layout_error("breakpoint keys must increase from 0");
    keys_.push_back(key);
    for (unsigned i = 0; i < count_; ++i) {
        const long double v = values[i];
        coeffs_[i].add_segment(previous, key, last_values_[i], v);
        last_values_[i] = v;
    }
    return *this;
}

void size_stream_t::finish() {
    if (finished_) return;
    for (coeff_stream_t& c : coeffs_) c.repeat_last();
    finished_ = true;
}

void size_stream_t::evaluate(long double key) {
    const auto above = std::upper_bound(keys_.begin(), keys_.end(), key);
    std::size_t s = above == keys_.begin() ? 0 : std::size_t(above - keys_.begin()) - 1;
    for (unsigned i = count_; i-- > 0;) {
        const coeff_stream_t& c = coeffs_[i];
        if (c.empty()) {
            values_[i] = 0;
            continue;
        }
        // An unfinished stream extends its last segment instead of reading past it.
        values_[i] = c.value(std::min(s, c.size() - 1), key);
    }
}

size_stream_pair_t::size_stream_pair_t(unsigned n)
    : horizontal_(n), vertical_(n), min_flags_(n, 0) {}

void size_stream_pair_t::evaluate(long double width, long double height) {
    horizontal_.evaluate(width);
    vertical_.evaluate(height);
    for (unsigned i = count(); i-- > 0;) {
        if (min_flags_[i] != 0 && vertical_.value(i) < horizontal_.value(i)) {
            horizontal_.values_[i] = vertical_.values_[i];
        }
    }
}

void size_stream_pair_t::finish() {
    horizontal_.finish();
    vertical_.finish();
}

size_stream_pair_t& size_stream_pair_t::set_min(unsigned i, unsigned char flag) {
    min_flags_.at(i) = flag;
    return *this;
}
