// The autoadaptation run without a window: the guided procedure that measures the petrol
// injection time the car's engine computer commands, once on petrol and once on gas, and turns
// the relative change into a shift of the active enrichment correction (full mode), or into the
// idle injection-time correction (mapping prelude and idle correction). One step per live
// record; the controller, the live values and the clock are reached through autoadapt_io_t, so
// a run can be played in a test without a line or a wait.
#pragma once

#include <cstdint>
#include <vector>

enum class autoadapt_mode : int { none = 0, full = 1, prelude = 2, idle = 4 };

// Step states besides the steps 1 to 10.
constexpr unsigned autoadapt_idle = 0;
constexpr unsigned autoadapt_done = 1000;
constexpr unsigned autoadapt_aborted = 1001;

// The hints of the memo, by index.
enum autoadapt_hint : int {
    hint_start = 0,
    hint_done = 1,
    hint_warm_up = 2,
    hint_petrol = 3,
    hint_gas = 4,
    hint_hold_2500 = 5,
    hint_idle = 6,
    hint_aborted = 7,
};

// What a run reads and commands.
class autoadapt_io_t {
  public:
    virtual ~autoadapt_io_t() = default;
    // The live record.
    virtual int rpm() const = 0;
    virtual double petrol_time(int cylinder) const = 0;  // ms, also reported on gas
    virtual bool on_gas() const = 0;
    virtual bool on_petrol() const = 0;
    virtual int reducer_temperature() const = 0;
    virtual long double gas_pressure() const = 0;
    // The controller's settings and commands.
    virtual bool is_pikar() const = 0;
    virtual int cylinder_switch_time() const = 0;
    virtual void set_cylinder_switch_time(int index) = 0;
    virtual void switch_to_petrol() = 0;
    virtual void switch_to_lpg() = 0;
    virtual double idle_inj_time_corr() const = 0;
    virtual void set_idle_inj_time_corr(double ms) = 0;
    virtual double injector_type_idle_corr() const = 0;
    // Adds the shift (percent) to the active enrichment correction (its setters clamp).
    virtual void shift_correction(int shift) = 0;
    virtual double autoadapt_pressure() const = 0;
    virtual void set_autoadapt_pressure(double bar) = 0;
    virtual void set_switch_to_petrol_pressure(double bar) = 0;
    // The system time in 100 ns units.
    virtual std::uint64_t now() const = 0;
    // A pause of the line (the protocol's pause, never shorter than asked).
    virtual void pause(unsigned ms) = 0;
    // Starts the automatic mapping (the Map 2D tab's start button, which does not ask while the
    // prelude runs).
    virtual void start_mapping() = 0;
};

class autoadaptation_run_t {
  public:
    static constexpr unsigned samples_per_phase = 200;
    static constexpr int warm_reducer = 50;       // degrees
    static constexpr int idle_rpm = 1000;         // at most
    static constexpr int prelude_rpm_low = 2500;  // the prelude's engine-speed window
    static constexpr int prelude_rpm_high = 3000;
    static constexpr double min_cylinder_time = 0.1;  // ms: below it there is no such cylinder
    // A petrol reference below this is no measurement of a running engine: the run aborts
    // rather than divide by it.
    static constexpr double min_reference = 0.1;  // ms
    // The largest shift a run applies, in percent either way.
    static constexpr int max_shift = 100;
    static constexpr unsigned progress_warm = 20;
    static constexpr unsigned progress_short = 420;  // 20 + 2 x 200
    static constexpr unsigned progress_cylinders = 636;
    static constexpr std::uint64_t cylinder_step_ticks = 50'000'000;  // 5 s in 100 ns units
    static constexpr int cylinder_switch_five_seconds = 7;  // the switch-time choice "5,0"
    // The controller's time to take the petrol command before the mapping starts measuring.
    static constexpr unsigned mapping_start_pause = 30;  // ms

    explicit autoadaptation_run_t(autoadapt_io_t& io) : io_(&io) {}

    unsigned state() const { return state_; }
    bool running() const { return state_ >= 1 && state_ < autoadapt_done; }
    autoadapt_mode mode() const { return mode_; }
    // Set by the Map 2D tab before it starts a prelude or an idle correction; a run chooses
    // full when none was set.
    void set_mode(autoadapt_mode m) { mode_ = m; }
    int hint() const { return hint_; }
    unsigned progress() const { return progress_; }
    // The progress bar's maximum for the mode (full mode also by the switch time and family).
    unsigned progress_max() const;
    const std::vector<long double>& means() const { return means_; }
    const std::vector<long double>& samples() const { return samples_; }

    // The cylinder switch time the run puts back at its end (family Pikar), read from the
    // controller.
    void remember_switch_time() { saved_switch_time_ = io_->cylinder_switch_time(); }

    // START: a prelude or idle correction begins at step 1, a full run at step 4 (with the
    // idle correction set to the injector type's default).
    void start();
    // Ends a run in progress as aborted: the stop button, a controller error, leaving the tab
    // or a lost link. Back on petrol and the switch time restored; nothing more is applied.
    void abort();
    // Back to idle without any command (a new image or connection).
    void reset();
    // One live record: runs the step of the state.
    void tick();

    // What the tab must show after a call, collected until it takes them.
    struct events_t {
        bool hint = false;            // the hint changed
        bool ended = false;           // done or aborted
        bool not_on_gas = false;      // aborted in the cylinder steps: tell the installer
        bool idle_corrected = false;  // the idle correction was written (prelude, idle)
        bool correction_shifted = false;
        bool pressures = false;  // the end pressures were written
    };
    events_t take_events() {
        const events_t e = events_;
        events_ = {};
        return e;
    }

  private:
    void set_hint(int h);
    void end(unsigned state);
    // Records the cylinder's petrol time when the engine runs inside the window and the time
    // is a measurement; true when a sample was taken.
    bool sample(int cylinder, int rpm_low, int rpm_high);
    bool full_phase() const { return samples_.size() >= samples_per_phase; }
    long double take_mean();
    int shift_of(long double m, long double factor) const;
    void apply_shift(int shift, bool finish);
    void idle_phases();
    void full_phases();
    void cylinder_step();

    autoadapt_io_t* io_;
    unsigned state_ = autoadapt_idle;
    autoadapt_mode mode_ = autoadapt_mode::none;
    int hint_ = hint_start;
    unsigned progress_ = 0;
    std::vector<long double> petrol_, gas_, samples_, means_;
    std::uint64_t deadlines_[3] = {};
    int saved_switch_time_ = 0;
    bool switch_time_moved_ = false;  // by this run, on a Duro controller
    events_t events_;
};
