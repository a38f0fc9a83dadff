#include "maps/measure_table.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/canvas.h"
#include "platform/colour.h"
#include "platform/truncate.h"
#include "plots/plot2d.h"

mapping_settings_t MappingSettings;

void measure_buffer_t::add(const measure_t& m) {
    while (!samples.empty() && samples.size() >= length) samples.pop_front();
    samples.push_back(m);
}

bool measure_buffer_t::is_stable(long double h, long double pressure_interval) const {
    if (samples.empty() || samples.size() < length) return false;
    long double t_lo = samples.front().time, t_hi = t_lo;
    long double p_lo = samples.front().pressure, p_hi = p_lo;
    for (const measure_t& m : samples) {
        t_lo = std::min(t_lo, m.time);
        t_hi = std::max(t_hi, m.time);
        p_lo = std::min(p_lo, m.pressure);
        p_hi = std::max(p_hi, m.pressure);
    }
    const long double t_mean = mean().time;
    const long double dt = t_hi - t_lo;
    bool time_steady;
    if (t_mean < 4) {
        time_steady = dt < h;
    } else if (t_mean < 10) {
        time_steady = dt < h * (t_mean / 2 - 1);
    } else {
        time_steady = dt <= 4 * h;
    }
    return time_steady && p_hi - p_lo < pressure_interval;
}

measure_t measure_buffer_t::mean() const {
    measure_t sum;
    for (const measure_t& m : samples) sum += m;
    // A stable window holds exactly `length` samples; dividing by the count also keeps a window
    // length of 0 from dividing by zero.
    if (!samples.empty()) sum /= static_cast<long double>(samples.size());
    return sum;
}

void av_measure_buffer_t::push(const measure_t& m) {
    const bool current = sums_current();
    const bool dropped = !means.empty() && means.size() >= capacity;
    while (!means.empty() && means.size() >= capacity) means.pop_front();
    means.push_back(m);
    // A stale bin adds its newcomers when it is brought up to date; after a drop it starts over.
    if (!current) {
        if (dropped) mark_stale();
        return;
    }
    // Adding the newcomer repeats exactly what a recount would do; a dropped mean is taken out
    // by a recount rather than by subtraction, which would let rounding creep into the sums.
    if (dropped) {
        recount();
    } else {
        add_one_to_sums(m, 0, max_power_sums);
        summed_ = means.size();
    }
}

void av_measure_buffer_t::clear() {
    means.clear();
    power_sums_.fill(0);
    moment_sums_.fill(0);
    summed_ = 0;
    terms_ = max_power_sums;
}

void av_measure_buffer_t::mark_stale() {
    power_sums_.fill(0);
    moment_sums_.fill(0);
    summed_ = 0;
    terms_ = 0;
}

void av_measure_buffer_t::sum_terms(int terms) const {
    terms = std::clamp(terms, 0, max_power_sums);
    // With no mean summed yet, only the terms asked for are worth adding.
    if (summed_ == 0) terms_ = means.empty() ? max_power_sums : 0;
    const auto first_unsummed = means.cbegin() + std::ptrdiff_t(summed_);
    if (terms > terms_) {
        add_to_sums(means.cbegin(), first_unsummed, terms_, terms);
        terms_ = terms;
    }
    add_to_sums(first_unsummed, means.cend(), 0, terms_);
    summed_ = means.size();
}

void av_measure_buffer_t::add_to_sums(const_iterator first, const_iterator last, int from,
                                      int to) const {
    if (from >= to) return;
    // The fit's means go through in pairs; the sums come out exactly as when they are added
    // one at a time, since each sum still receives its terms in the means' order.
    const measure_t* waiting = nullptr;
    for (; first != last; ++first) {
        if (!(first->time >= fit_min_time)) continue;
        if (waiting == nullptr) {
            waiting = &*first;
            continue;
        }
        add_two_to_sums(*waiting, *first, from, to);
        waiting = nullptr;
    }
    if (waiting != nullptr) add_one_to_sums(*waiting, from, to);
}

void av_measure_buffer_t::add_one_to_sums(const measure_t& m, int from, int to) const {
    if (!(m.time >= fit_min_time)) return;
    for_each_chebyshev(scale_.u(m.time), to, [&](int k, long double tk) {
        if (k < from) return;
        power_sums_[k] += tk;
        if (k < max_fit_coefficients) moment_sums_[k] += m.pressure * tk;
    });
}

void av_measure_buffer_t::add_two_to_sums(const measure_t& a, const measure_t& b, int from,
                                          int to) const {
    // for_each_chebyshev for two means side by side. Reading and writing a long double sum in
    // memory costs more than the arithmetic, and this does it once for both means; two is as
    // many recurrences as the x87 registers hold without spilling. The later terms come from
    // the same recurrence, so they are the same whichever terms are added.
    const long double ua = scale_.u(a.time), ub = scale_.u(b.time);
    const long double a2 = 2 * ua, b2 = 2 * ub;
    long double a_k = 1, a_next = ua, b_k = 1, b_next = ub;  // T_k and T_(k+1)
    auto advance = [&] {
        const long double a_after = a2 * a_next - a_k;
        const long double b_after = b2 * b_next - b_k;
        a_k = a_next;
        a_next = a_after;
        b_k = b_next;
        b_next = b_after;
    };
    int k = 0;
    for (; k < from; ++k) advance();
    for (; k < std::min(to, max_fit_coefficients); ++k) {
        power_sums_[k] = power_sums_[k] + a_k + b_k;
        moment_sums_[k] = moment_sums_[k] + a.pressure * a_k + b.pressure * b_k;
        advance();
    }
    for (; k < to; ++k) {
        power_sums_[k] = power_sums_[k] + a_k + b_k;
        advance();
    }
}

void av_measure_buffer_t::recount() {
    power_sums_.fill(0);
    moment_sums_.fill(0);
    add_to_sums(means.begin(), means.end(), 0, max_power_sums);
    summed_ = means.size();
    terms_ = max_power_sums;
}

void measure_table_t::add_sample(long double pressure, long double time) {
    // Written so that NaN fails every test and is dropped too.
    if (!(time >= time_min_ && time <= time_max_)) return;
    if (!(pressure >= pressure_min && pressure <= pressure_max)) return;
    if (bins_.empty()) return;  // no range set yet
    window.add({pressure, time});
    if (!window.is_stable(time_step_ / 2, MappingSettings.pressure_interval)) return;
    const measure_t m = window.mean();
    if (!(m.time >= seen_time_min_)) seen_time_min_ = std::floor(m.time);
    if (m.time > seen_time_max_) seen_time_max_ = std::floor(m.time);
    const std::size_t b = bin_of(m.time);
    bins_[b].push(m);
    // A stale bin stays stale when it receives a mean.
    if (!bins_[b].sums_current(stale_terms_)) stale_from_ = std::min(stale_from_, b);
    ++revision_;
}

std::size_t measure_table_t::bin_of(long double time) const {
    // The mean of accepted times can round a hair past the last bin's edge; hold it there.
    return std::min(steps_in(time - time_min_), bins_.size() - 1);
}

std::size_t measure_table_t::steps_in(long double offset) const {
    return trunc_to<std::size_t>(offset / time_step_);
}

long double measure_table_t::least_offset_in(std::size_t bin) const {
    // bin * step lies within a few representable values of it.
    long double x = static_cast<long double>(bin) * time_step_;
    while (steps_in(x) >= bin) x = std::nextafter(x, 0.0L);
    while (steps_in(x) < bin) x = std::nextafter(x, std::numeric_limits<long double>::infinity());
    return x;
}

void measure_table_t::set_range(long double min, long double max, long double step) {
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step)) return;
    if (!(step > 0) || !(max >= min)) return;
    time_min_ = min;
    time_max_ = max;
    time_step_ = step;
    scale_.centre = (min + max) / 2;
    scale_.half_span = max > min ? (max - min) / 2 : 1;
    bins_.clear();
    ++revision_;
    stale_from_ = 0;
    bins_.resize(trunc_to<std::size_t>((max - min) / step + 1));
    for (av_measure_buffer_t& b : bins_) {
        b.capacity = averages_per_bin_;
        b.scale_ = scale_;
    }
}

void measure_table_t::set_step(long double step) {
    if (!std::isfinite(step) || !(step > 0)) return;
    std::vector<av_measure_buffer_t> old = std::move(bins_);
    bins_.clear();
    set_range(time_min_, time_max_, step);
    if (bins_.empty()) return;
    // bin_of never falls as the time rises, so the means of an old bin go to the new bins from
    // that of its earliest mean to that of its latest, most often one or two. Between them, a
    // mean is filed by comparing its offset from time_min_ with the least offset each of those
    // bins takes: exactly as bin_of files it, without a division for every mean.
    std::size_t first_nb = 0;
    std::vector<long double> edges;  // the least offsets of the new bins after first_nb
    auto spread = [&](const std::deque<measure_t>& means) {
        const auto [earliest, latest] = std::minmax_element(
            means.cbegin(), means.cend(),
            [](const measure_t& a, const measure_t& b) { return a.time < b.time; });
        first_nb = bin_of(earliest->time);
        const std::size_t last_nb = bin_of(latest->time);
        edges.clear();
        for (std::size_t nb = first_nb + 1; nb <= last_nb; ++nb)
            edges.push_back(least_offset_in(nb));
    };
    auto new_bin_of = [&](const measure_t& m) {
        const auto above = std::upper_bound(edges.cbegin(), edges.cend(), m.time - time_min_);
        return first_nb + std::size_t(above - edges.cbegin());
    };

    // Filed one by one, bin by bin and oldest first, each new bin would keep the last `keep` of
    // the means it receives. Counting them first moves every kept mean once and leaves the
    // others behind. Nothing here grows with the number of means: memory that a step touches
    // for the first time can cost more than all the rest of its work.
    const std::size_t keep = std::max(averages_per_bin_, 1u);
    constexpr std::uint32_t several = UINT32_MAX;
    std::vector<std::uint32_t> all_to(old.size(), several);  // where all its means go
    std::vector<std::size_t> to_drop(bins_.size(), 0);
    for (std::size_t ob = 0; ob < old.size(); ++ob) {
        const std::deque<measure_t>& means = old[ob].means;
        if (means.empty()) continue;
        spread(means);
        if (edges.empty()) {
            all_to[ob] = static_cast<std::uint32_t>(first_nb);
            to_drop[first_nb] += means.size();
        } else {
            for (const measure_t& m : means) ++to_drop[new_bin_of(m)];
        }
    }
    for (std::size_t& n : to_drop) n -= std::min(n, keep);

    // An old bin whose means all go to one new bin and open what it keeps passes on its means
    // and its sums as they are; the sums of the means after them continue from there. The other
    // new bins are left to add up their means when their sums are needed: the sums of a bin are
    // those of its means added in order, and that is what they stay. Each old bin gives back its
    // memory once it is re-filed, for the new bins' means to take.
    for (std::size_t ob = 0; ob < old.size(); ++ob) {
        av_measure_buffer_t& from = old[ob];
        if (all_to[ob] != several) {
            av_measure_buffer_t& to = bins_[all_to[ob]];
            std::size_t& drop = to_drop[all_to[ob]];
            const std::size_t skip = std::min(drop, from.means.size());
            drop -= skip;
            if (skip == 0 && to.means.empty()) {
                to.means.swap(from.means);
                to.power_sums_ = from.power_sums_;
                to.moment_sums_ = from.moment_sums_;
                to.summed_ = from.summed_;
                to.terms_ = from.terms_;
            } else {
                to.means.insert(to.means.end(), from.means.cbegin() + std::ptrdiff_t(skip),
                                from.means.cend());
            }
        } else if (!from.means.empty()) {
            spread(from.means);
            for (const measure_t& m : from.means) {
                const std::size_t nb = new_bin_of(m);
                if (to_drop[nb] > 0) {
                    --to_drop[nb];
                    continue;
                }
                bins_[nb].means.push_back(m);
            }
        }
        from.means.clear();
    }
    ++revision_;
}

bool measure_table_t::sum_stale(std::size_t means, int terms) {
    terms = std::clamp(terms, 0, max_power_sums);
    if (terms > stale_terms_) stale_from_ = 0;
    stale_terms_ = terms;
    for (; stale_from_ < bins_.size(); ++stale_from_) {
        av_measure_buffer_t& b = bins_[stale_from_];
        if (b.sums_current(terms)) continue;
        if (means == 0) return false;
        means -= std::min(means, b.means.size());
        b.sum_terms(terms);
    }
    return true;
}

std::size_t measure_table_t::stale_means(int terms) const {
    std::size_t n = 0;
    const std::size_t from = terms <= stale_terms_ ? std::min(stale_from_, bins_.size()) : 0;
    for (std::size_t b = from; b < bins_.size(); ++b)
        if (!bins_[b].sums_current(terms)) n += bins_[b].means.size();
    return n;
}

void measure_table_t::set_averages_per_bin(unsigned n) {
    averages_per_bin_ = n;
    for (av_measure_buffer_t& b : bins_) b.capacity = n;
    ++revision_;
}

void measure_table_t::clear() {
    for (av_measure_buffer_t& b : bins_) b.clear();
    ++revision_;
    seen_time_min_ = 26;
    seen_time_max_ = 0;
}

unsigned measure_table_t::seen_min() const {
    return trunc_to<unsigned>(seen_time_min_);
}
unsigned measure_table_t::seen_max() const {
    return trunc_to<unsigned>(seen_time_max_);
}

void sample_marks_t::draw(TCanvas& canvas, int s, const measure_table_t& table,
                          const plot2d_t& plot, QSize area) {
    const key_t key{&table,         table.revision(), s, area, plot.x_scale(), plot.x_offset(),
                    plot.y_scale(), plot.y_offset()};
    if (!valid_ || !(key == key_)) rebuild(key, table, plot);
    if (squares_.empty() || canvas.Brush.Style == bsClear) return;
    QPainter& p = canvas.painter();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(to_qcolor(canvas.Brush.Color));
    p.drawRects(squares_.data(), int(squares_.size()));
    p.restore();
}

void sample_marks_t::rebuild(const key_t& key, const measure_table_t& table, const plot2d_t& plot) {
    key_ = key;
    valid_ = true;
    squares_.clear();
    const int w = key.area.width(), h = key.area.height(), s = key.s;
    if (w <= 0 || h <= 0) return;
    // A square is kept when its centre lies where some of it shows; the bitmap over that
    // widened area marks the centres already taken.
    const int bw = w + 2 * s, bh = h + 2 * s;
    seen_.assign((std::size_t(bw) * std::size_t(bh) + 63) / 64, 0);
    for (const av_measure_buffer_t& b : table.bins())
        for (const measure_t& m : b.means) {
            const QPoint c = plot.to_screen(m.time, m.pressure);
            const int x = c.x() + s, y = c.y() + s;
            if (x < 0 || y < 0 || x >= bw || y >= bh) continue;
            const std::size_t bit = std::size_t(y) * std::size_t(bw) + std::size_t(x);
            std::uint64_t& word = seen_[bit / 64];
            const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
            if (word & mask) continue;
            word |= mask;
            squares_.emplace_back(c.x() - s, c.y() - s, 2 * s, 2 * s);
        }
}
