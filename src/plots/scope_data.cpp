// Traces and value axes of the live-plot engine.
#include <algorithm>
#include <cmath>

#include "plots/multiscope.h"

// ---- scope_data_t ----

scope_data_t::scope_data_t(multiscope_group_t& group) : group_(&group) {
    // set_visible(false) also resets the colour and empties the window, so a new trace starts
    // hidden and empty.
    positions_.reserve(reserved_values);
    values_.reserve(reserved_values);
    set_visible(false);
}

void scope_data_t::clear() {
    // The live values are values_[start_, start_ + count_), with positions_ in step. Older entries
    // stay stored until trim drops them.
    start_ = 0;
    count_ = 0;
    positions_.clear();
    values_.clear();
}

void scope_data_t::set_visible(bool visible) {
    shown_ = visible;
    if (!visible) colour_ = TColor();
    clear();
}

// Makes room for one value that add pushes next. Example with samples 3: at count 3, start 0 and
// size 3, start becomes 1 and the push makes the window [1, 4). After three more calls start
// reaches 4, which exceeds 3, so all but 2 values are erased and the push leaves [0, 3).
void scope_data_t::trim() {
    const int n = group_->owner().samples();
    if (count_ < n) {
        ++count_;
        return;
    }
    // When samples() has shrunk, the surplus goes too. With count 5 and n 3, start advances by 3,
    // and after the push the 3 newest remain.
    start_ += count_ - n + 1;
    if (start_ > n) {
        // Dead values are dropped in one move once they outnumber the window, so the arrays
        // never hold more than twice the sample count and adding costs the same every time.
        const auto keep = static_cast<std::ptrdiff_t>(n - 1);
        values_.erase(values_.begin(), values_.end() - keep);
        positions_.erase(positions_.begin(), positions_.end() - keep);
        start_ = 0;
    }
    count_ = n;
}

void scope_data_t::add(long double value) {
    trim();
    values_.push_back(value);
    // The position is computed once, from the group's range at this moment. set_range does not
    // recompute stored positions.
    positions_.push_back(group_->normalize(value));
}

// Only the window shrinks to the newest n. The storage stays until trim reclaims it.
void scope_data_t::narrow(int n) {
    if (count_ <= n) return;
    start_ += count_ - n;
    count_ = n;
}

// The positions are the k passed to newest. Because the comparisons are strict, ties keep the
// first k found.
scope_data_t::extremes_t scope_data_t::extremes() const {
    extremes_t e;
    e.min = e.max = newest(0);
    for (int k = 1; k < count_; ++k) {
        const long double v = newest(k);
        if (v < e.min) {
            e.min = v;
            e.min_position = k;
        }
        if (v > e.max) {
            e.max = v;
            e.max_position = k;
        }
    }
    return e;
}

const std::vector<QPoint>& scope_data_t::points() const {
    // The pointer is the oldest live position. The owner turns count positions into pixels using
    // this group's vertical offset.
    return group_->points(positions_.data() + start_, count_);
}

// ---- multiscope_group_t ----

multiscope_group_t::multiscope_group_t(multiscope_t& owner, std::string name)
    : owner_(&owner), name_(std::move(name)) {}

// A linear search that creates the channel on the first lookup of a key, so each key appears once.
// The unique_ptr keeps returned references valid when channels_ grows.
scope_data_t& multiscope_group_t::channel(scope_key_t key) {
    for (auto& [k, channel] : channels_)
        if (k == key) return *channel;
    channels_.emplace_back(key, std::make_unique<scope_data_t>(*this));
    return *channels_.back().second;
}

void multiscope_group_t::set_range(const rpoint2d_t& range) {
    range_ = range;
    span_ = range_[1] - range_[0];
}

long double multiscope_group_t::normalize(long double value) const {
    // A zero span is caught here, before dividing.
    if (span_ == 0) return 0;
    // Measured down from range_[1]: with range (0, 100), a value of 25 gives 0.75. A value above
    // the top gives a negative fraction and maps to 0, one below the bottom maps to 1, and NaN
    // maps to 0.
    const long double p = (range_[1] - value) / span_;
    if (std::isnan(p) || p < 0) return 0;
    if (p > 1) return 1;
    return p;
}

bool multiscope_group_t::has_visible() const {
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const auto& c) { return c.second->visible(); });
}

TColor multiscope_group_t::first_visible_color() const {
    for (const auto& c : channels_)
        if (c.second->visible()) return c.second->color();
    return TColor();
}

const std::vector<QPoint>& multiscope_group_t::points(const long double* first, int count) const {
    return owner_->points(first, count, offset_);
}

std::array<QPoint, 3> multiscope_group_t::tick_points(long double value, int x,
                                                      const spoint2d_t& d1,
                                                      const spoint2d_t& d2) const {
    // Example: owner height 200, offset 10, value 25 in range (0, 100) gives 0.75 × 200 + 10,
    // which is pixel 160.
    const auto y = static_cast<int>(std::trunc(normalize(value) * owner_->size().y() + offset_));
    const QPoint p0(x, y);
    return {p0, p0 + QPoint(static_cast<int>(d1.x()), static_cast<int>(d1.y())),
            p0 + QPoint(static_cast<int>(d2.x()), static_cast<int>(d2.y()))};
}
