#include "maps/map2d_live.h"

#include <algorithm>
#include <optional>

#include "maps/map2d_edit.h"
#include "shell/change_flags.h"

map2d_live_t::events_t map2d_live_t::tick(std::uint32_t live_flags) {
    ++ticks_;
    events_t e;
    // Sums a step change left stale are added up a little every tick, so that few are left for
    // the next fit; a fit adds up only the sums it reads, so its own tick leaves them to it.
    if (ticks_ % mapping_fit_ticks != 0) mapping_.sum_stale_for(tick_sum_budget);
    if (live_flags & LiveDataRead) {
        const int c = io_->inj_time_cell();
        if (c != current_column_) {
            current_column_ = std::clamp(c, 1, map2d_entries);
            e.column = e.plot = true;
        }
        if (io_->mapping_running() && (live_flags & LiveMappingSample)) {
            mapping_step();
            e.plot = true;
        }
    }
    if ((live_flags & LiveObdPolled) && io_->obd_trims_kind() && io_->on_gas() &&
        io_->trims_fresh()) {
        // A rewritten map point redraws the whole tab.
        e.plot = !obd_step();
    }
    return e;
}

void map2d_live_t::mapping_step() {
    mapping_data_t& d = mapping_;
    (io_->on_gas() ? d.gas : d.petrol).add_sample(io_->mapping_pressure(), io_->petrol_time());
    if (ticks_ % mapping_fit_ticks != 0) return;
    d.petrol_valid = d.petrol.fit(d.petrol_coefficients);
    d.gas_valid = d.gas.fit(d.gas_coefficients);
    if (!d.petrol_valid || !d.gas_valid || ticks_ % mapping_proposal_ticks != 0) return;
    std::array<int, map2d_entries> entries{};
    for (int i = 0; i < map2d_entries; ++i) entries[std::size_t(i)] = io_->map2d_value(i + 1);
    std::array<long double, 14> axis{};
    for (int i = 0; i < 14; ++i) axis[std::size_t(i)] = io_->inj_time_point(i);
    const bool was_ready = d.proposal_ready;
    propose_map2d(d, axis, entries);
    if (d.proposal_ready && !was_ready) io_->proposal_ready();
}

bool map2d_live_t::obd_step() {
    obd_single_data_t& point = obd_.point(current_column_);
    point.add(io_->short_trim(), io_->long_trim());
    io_->take_trims();
    ++obd_.tick;
    const std::optional<int> v = point.value();
    if (!v || *v == io_->map2d_value(current_column_)) return false;
    const int stored = io_->set_map2d_value(current_column_, *v);
    // The setter clamps to the correction limits: the estimate follows, or it would keep
    // growing past what the controller can hold.
    if (stored != *v) point.shift_to(stored);
    io_->map_written();
    return true;
}
