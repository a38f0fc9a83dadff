// The Map 2D tab's live work without a window: the column of the live injection time, the
// automatic mapping's samples, fits and proposals, and the OBD fuel-trim correction that writes
// a settled map point on its own. One step per tick of the main window; the live record, the
// controller's map and what the tab must redraw are reached through map2d_live_io_t, so a drive
// can be played in a test without a line or a window.
#pragma once

#include <array>
#include <cstdint>

#include "maps/map2d_plot.h"
#include "maps/obd_correction.h"

// What the live work reads and writes.
class map2d_live_io_t {
  public:
    virtual ~map2d_live_io_t() = default;
    // The live record.
    virtual int inj_time_cell() const = 0;  // the column of the live injection time
    virtual bool on_gas() const = 0;
    virtual long double mapping_pressure() const = 0;  // bar
    virtual long double petrol_time() const = 0;       // ms, cylinder 1
    // The tab's state: the mapping runs; the correction kind is the OBD trims with the OBD link
    // found.
    virtual bool mapping_running() const = 0;
    virtual bool obd_trims_kind() const = 0;
    // The OBD trims of the last turn (percent); fresh while neither has been taken yet.
    virtual bool trims_fresh() const = 0;
    virtual long double short_trim() const = 0;
    virtual long double long_trim() const = 0;
    virtual void take_trims() = 0;
    // The controller's map: entries 1-12 and the injection-time axis 0-13. The setter writes at
    // once and returns what was stored (it clamps to the correction limits).
    virtual int map2d_value(int entry) const = 0;
    virtual int set_map2d_value(int entry, int percent) = 0;
    virtual long double inj_time_point(int i) const = 0;
    // Told at once, in the middle of a step, as the tab must act before the step goes on: a new
    // proposal became ready; a map entry was written.
    virtual void proposal_ready() = 0;
    virtual void map_written() = 0;
};

class map2d_live_t {
  public:
    explicit map2d_live_t(map2d_live_io_t& io) : io_(&io) {}
    map2d_live_t(const map2d_live_t&) = delete;
    map2d_live_t& operator=(const map2d_live_t&) = delete;

    // What the tab must redraw after a step.
    struct events_t {
        bool column = false;  // the grid: the live column moved
        bool plot = false;    // the plot: a sample or a trim was taken and nothing rewrote the map
    };
    // One tick of the main window with its live flags (LiveDataRead, LiveMappingSample,
    // LiveObdPolled).
    events_t tick(std::uint32_t live_flags);

    // The column holding the live injection time (1-12).
    int current_column() const { return current_column_; }
    // Back to the first column (a new image or connection).
    void reset_column() { current_column_ = 1; }

    mapping_data_t& mapping() { return mapping_; }
    const mapping_data_t& mapping() const { return mapping_; }
    obd_correction_calc_t& obd() { return obd_; }
    const obd_correction_calc_t& obd() const { return obd_; }

  private:
    void mapping_step();
    // The trims taken into the live column's point; true when the map point was rewritten.
    bool obd_step();

    map2d_live_io_t* io_;
    int current_column_ = 1;
    std::uint32_t ticks_ = 0;
    mapping_data_t mapping_;
    obd_correction_calc_t obd_;
};
