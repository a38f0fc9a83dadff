/*
 * Runs the autoadaptation as a state machine that tick advances. States 1-3 measure petrol and
 * then gas injection times, at idle or within the prelude's speed band, and add their difference
 * to the idle correction. States 4-6 compare a gas mean with a petrol reference and shift the
 * correction. States 7-10 measure cylinders as the controller moves them to gas one by one. All
 * hardware access goes through io_, and samples_ collects times until full_phase. end switches
 * back to petrol, may write back the cylinder switch time, and raises the ended event that callers
 * read from events_.
 */
#include "maps/autoadaptation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

unsigned autoadaptation_run_t::progress_max() const {
    if (mode_ == autoadapt_mode::prelude || mode_ == autoadapt_mode::idle) return progress_short;
    // The cylinder-scale progress is used only for a Pikar controller with a nonzero switch time.
    return io_->cylinder_switch_time() == 0 || !io_->is_pikar() ? progress_short
                                                                : progress_cylinders;
}

void autoadaptation_run_t::reset() {
    state_ = autoadapt_idle;
    petrol_.clear();
    gas_.clear();
    samples_.clear();
    means_.clear();
    progress_ = 0;
    set_hint(hint_start);
}

void autoadaptation_run_t::start() {
    if (running()) return;
    // A run started with no mode chosen becomes a full run.
    if (mode_ == autoadapt_mode::none) mode_ = autoadapt_mode::full;
    petrol_.clear();
    gas_.clear();
    samples_.clear();
    means_.clear();
    progress_ = 0;
    if (mode_ == autoadapt_mode::full) {
        state_ = 4;
        // A full run starts at state 4 and first resets the idle correction to the injector type's
        // value; the other modes start at state 1.
        io_->set_idle_inj_time_corr(io_->injector_type_idle_corr());
    } else {
        state_ = 1;
    }
}

void autoadaptation_run_t::abort() {
    if (running()) end(autoadapt_aborted);
}

void autoadaptation_run_t::end(unsigned state) {
    state_ = state;
    petrol_.clear();
    gas_.clear();
    samples_.clear();
    means_.clear();
    // A Duro controller's switch time is not the installer's to remember, but a run that moved
    // it still puts back what it found.
    if (io_->is_pikar() || switch_time_moved_) io_->set_cylinder_switch_time(saved_switch_time_);
    switch_time_moved_ = false;
    io_->switch_to_petrol();
    set_hint(state == autoadapt_done ? hint_done : hint_aborted);
    // A finished run fills the progress bar and an aborted one empties it.
    progress_ = state == autoadapt_done ? progress_max() : 0;
    events_.ended = true;
}

void autoadaptation_run_t::set_hint(int h) {
    // The hint event fires only on a change, so repeating the same hint on each tick raises
    // nothing.
    if (h == hint_) return;
    hint_ = h;
    events_.hint = true;
}

bool autoadaptation_run_t::sample(int cylinder, int rpm_low, int rpm_high) {
    const int r = io_->rpm();
    const double t = io_->petrol_time(cylinder);
    // A stopped engine commands no time: its zero would be taken for a measurement.
    if (r <= 0 || r < rpm_low || r > rpm_high || !(t > 0)) return false;
    samples_.push_back(t);
    ++progress_;
    return true;
}

long double autoadaptation_run_t::take_mean() {
    // An empty sample set gives 0, which later fails the min_reference check.
    const long double m = samples_.empty()
                              ? 0
                              : std::accumulate(samples_.begin(), samples_.end(), 0.0L) /
                                    static_cast<long double>(samples_.size());
    samples_.clear();
    return m;
}

int autoadaptation_run_t::shift_of(long double m, long double factor) const {
    const long double m0 = means_.empty() ? 0 : means_.front();
    // Without a usable reference (no means, or a first mean below min_reference or NaN), no shift
    // is made.
    if (!(m0 >= min_reference)) return 0;
    // For example, with m0 4.0, m 4.2 and factor 150, (1.05 - 1) × 150 = 7.5, which truncates to 7
    // before the clamp.
    const long double x = std::trunc((m / m0 - 1) * factor);
    return static_cast<int>(std::clamp<long double>(x, -max_shift, max_shift));
}

void autoadaptation_run_t::apply_shift(int shift, bool finish) {
    io_->shift_correction(shift);
    events_.correction_shifted = true;
    if (!finish) return;
    const long double p = io_->gas_pressure();
    io_->set_autoadapt_pressure(static_cast<double>(p));
    // At or above 1.3 bar, the switch-back pressure lies 0.25 below the stored autoadapt pressure;
    // below that, it is fixed at 1.05.
    io_->set_switch_to_petrol_pressure(p >= 1.3L ? io_->autoadapt_pressure() - 0.25 : 1.05);
    events_.pressures = true;
    end(autoadapt_done);
}

void autoadaptation_run_t::tick() {
    // Any other state does nothing here.
    if (state_ >= 1 && state_ <= 3) {
        idle_phases();
    } else if (state_ >= 4 && state_ <= 6) {
        full_phases();
    } else if (state_ >= 7 && state_ <= 10) {
        cylinder_step();
    }
}

void autoadaptation_run_t::idle_phases() {
    const bool prelude = mode_ == autoadapt_mode::prelude;
    // The prelude samples only within its speed band; idle accepts anything from 1 rpm to
    // idle_rpm.
    const int low = prelude ? prelude_rpm_low : 1;
    const int high = prelude ? prelude_rpm_high : idle_rpm;
    const int rpm_hint = prelude ? hint_hold_2500 : hint_idle;
    switch (state_) {
        case 1:
            if (io_->reducer_temperature() < warm_reducer) {
                set_hint(hint_warm_up);
                return;
            }
            state_ = 2;
            io_->switch_to_petrol();
            progress_ = progress_warm;
            return;
        case 2:
            if (!io_->on_petrol()) {
                set_hint(hint_petrol);
                return;
            }
            set_hint(rpm_hint);
            sample(1, low, high);
            if (!full_phase()) return;
            petrol_ = std::move(samples_);
            // The moved-from vector is cleared so the gas phase starts from a known empty set.
            samples_.clear();
            state_ = 3;
            if (!io_->on_gas()) io_->switch_to_lpg();
            return;
        default: {
            if (!io_->on_gas()) {
                set_hint(hint_gas);
                return;
            }
            set_hint(rpm_hint);
            sample(1, low, high);
            if (!full_phase()) return;
            const long double g = take_mean();
            // The petrol samples go back into samples_ so that take_mean can average them.
            samples_ = std::move(petrol_);
            const long double p = take_mean();
            // The engine computer commands longer on a lean gas mixture: the idle correction
            // takes up the difference.
            io_->set_idle_inj_time_corr(io_->idle_inj_time_corr() + static_cast<double>(g - p));
            events_.idle_corrected = true;
            end(autoadapt_done);
            // Petrol once more: the live record read before the end still says gas, so the
            // command goes out again, and the mapping's first samples are taken on petrol.
            io_->switch_to_petrol();
            if (prelude) {
                io_->pause(mapping_start_pause);
                io_->start_mapping();
            }
            return;
        }
    }
}

void autoadaptation_run_t::full_phases() {
    switch (state_) {
        case 4:
            if (io_->reducer_temperature() < warm_reducer) {
                set_hint(hint_warm_up);
                return;
            }
            state_ = 5;
            io_->switch_to_petrol();
            progress_ = progress_warm;
            return;
        case 5: {
            if (!io_->on_petrol()) {
                set_hint(hint_petrol);
                return;
            }
            set_hint(hint_idle);
            sample(1, 1, idle_rpm);
            if (!full_phase()) return;
            const long double m0 = take_mean();
            means_.push_back(m0);
            // A petrol reference below min_reference leaves no ratio to compare against, so the
            // run aborts.
            if (!(m0 >= min_reference)) {
                end(autoadapt_aborted);
                return;
            }
            // A Duro controller without a switch time measures all cylinders on gas at once in
            // state 6; every other case steps through cylinders.
            if (io_->cylinder_switch_time() == 0 && !io_->is_pikar()) {
                state_ = 6;
            } else {
                state_ = 7;
                // The controller moves one cylinder after another to gas, 5 s apart.
                if (!io_->is_pikar()) {
                    saved_switch_time_ = io_->cylinder_switch_time();
                    switch_time_moved_ = true;
                }
                io_->set_cylinder_switch_time(cylinder_switch_five_seconds);
                const std::uint64_t t = io_->now();
                for (int a = 0; a < 3; ++a)
                    deadlines_[a] = t + cylinder_step_ticks * std::uint64_t(a + 1);
            }
            io_->switch_to_lpg();
            return;
        }
        default: {
            if (!io_->on_gas()) {
                set_hint(hint_gas);
                return;
            }
            set_hint(hint_idle);
            sample(1, 1, idle_rpm);
            if (!full_phase()) return;
            const long double m = take_mean();
            means_.push_back(m);
            apply_shift(shift_of(m, 150), true);
            return;
        }
    }
}

void autoadaptation_run_t::cylinder_step() {
    if (!io_->on_gas()) {
        // Leaving gas during the cylinder steps aborts the run and flags not_on_gas.
        events_.not_on_gas = true;
        end(autoadapt_aborted);
        return;
    }
    set_hint(hint_idle);
    if (state_ == 10) {
        sample(1, 1, idle_rpm);
        if (!full_phase()) return;
        const long double m = take_mean();
        means_.push_back(m);
        apply_shift(shift_of(m, 37.5L), true);
        return;
    }
    // States 7, 8 and 9 measure cylinders 1, 2 and 3.
    const int a = int(state_) - 6;
    if (deadlines_[a - 1] <= io_->now()) {
        // A cylinder measured too briefly contributes nothing.
        if (samples_.size() >= 11) {
            const long double m = take_mean();
            means_.push_back(m);
            // The factor falls as more cylinders run on gas, giving 150, 75 and 50; the run goes
            // on afterwards.
            apply_shift(shift_of(m, 150.0L / a), false);
        } else {
            // A zero keeps one entry in means_ per cylinder step.
            means_.push_back(0);
        }
        samples_.clear();
        // Cylinder 1 ends at 292 and cylinder 3 at 436, the value a missing cylinder also jumps
        // to.
        progress_ = 220 + 72 * unsigned(a);
        ++state_;
        return;
    }
    // A petrol time below min_cylinder_time is taken as no such cylinder, and the run skips to the
    // final measurement.
    if (io_->petrol_time(a) >= min_cylinder_time) {
        sample(a, 1, idle_rpm);
    } else {
        // The engine has no cylinder a.
        samples_.clear();
        state_ = 10;
        progress_ = 436;
    }
}
