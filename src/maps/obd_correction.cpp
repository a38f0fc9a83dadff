/*
 * Keeps a short history of smoothed correction estimates for each map point (at most 15, oldest
 * first), and the calculator owns twelve such points, each pointing back to it for its tick
 * counter. A point takes trims only after shift_to or append gives it a first estimate. add stamps
 * each sample with the owner's tick, and is_settled compares against that stamp.
 */
#include "maps/obd_correction.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/truncate.h"

bool obd_single_data_t::add(long double a, long double b) {
    // Negated so that NaN counts as unusable too.
    if (!(std::fabs(a) >= min_trim) || !(std::fabs(b) >= min_trim)) return false;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    if (history_.empty()) return false;
    long double base;
    // With a full history the base is the mean of all 15, the oldest value drops so the size stays
    // 15, and full_count_ grows.
    if (history_.size() >= history_length) {
        base = std::accumulate(history_.begin(), history_.end(), 0.0L) /
               static_cast<long double>(history_.size());
        history_.erase(history_.begin());
        ++full_count_;
    } else {
        base = history_.back();
        // Any sample taken before the history fills resets the count to 3, so the divisor restarts
        // at 5.
        full_count_ = 3;
    }
    // The longer a point is fed, the smaller each step: the divisor grows by one every four
    // samples of a full history.
    const unsigned divisor = full_count_ / divisor_step + 5;
    history_.push_back(base + (a + b) / divisor);
    last_tick_ = owner_->tick;
    return true;
}

std::optional<int> obd_single_data_t::value() const {
    if (history_.empty()) return std::nullopt;
    return trunc_to<int>(history_.back());
}

bool obd_single_data_t::is_settled() const {
    // A tick counter below the point's last tick (it was set back) counts as no time passed.
    const unsigned now = owner_->tick;
    if (now > last_tick_ && now - last_tick_ > stale_ticks) return true;
    if (history_.size() < history_length) return false;
    // Reached only with 15 values, so the newest 12 exist.
    const auto [lo, hi] = std::minmax_element(history_.end() - settle_window, history_.end());
    return *hi - *lo < settle_spread;
}

void obd_single_data_t::clear() {
    history_.clear();
    last_tick_ = 0;
}

void obd_single_data_t::shift_to(long double x) {
    if (history_.empty()) {
        history_.push_back(x);
        return;
    }
    const long double d = x - history_.back();
    // Every value moves by the same d, so the spread that is_settled tests is unchanged.
    for (long double& e : history_) e += d;
}

void obd_single_data_t::append(long double estimate) {
    if (history_.size() >= history_length) history_.erase(history_.begin());
    history_.push_back(estimate);
}

obd_correction_calc_t::obd_correction_calc_t() : points_(point_count, obd_single_data_t(this)) {}

obd_single_data_t& obd_correction_calc_t::point(int i) {
    // Example: 0 maps to points_[0] and 13 maps to points_[11].
    return points_[std::size_t(std::clamp(i, 1, point_count) - 1)];
}

const obd_single_data_t& obd_correction_calc_t::point(int i) const {
    return points_[std::size_t(std::clamp(i, 1, point_count) - 1)];
}

void obd_correction_calc_t::clear() {
    for (obd_single_data_t& p : points_) p.clear();
    tick = 0;
}

void obd_correction_calc_t::seed(std::span<const long double> values) {
    const std::size_t n = std::min(values.size(), points_.size());
    for (std::size_t i = 0; i < n; ++i) points_[i].shift_to(values[i]);
}
