#include "link/image_transfer.h"

#include <functional>
#include <vector>

#include "link/car_data.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/fuel_mode.h"
#include "link/items.h"
#include "link/line_use.h"
#include "link/live_data.h"
#include "link/parameter_file.h"
#include "link/parameter_image.h"
#include "link/pause.h"

namespace {

// Counts the steps of a transfer onto its progress callback.
class progress_counter_t {
  public:
    progress_counter_t(const transfer_progress_t& progress, int start, int maximum)
        : progress_(progress), position_(start), maximum_(maximum) {
        report();
    }
    void step() {
        ++position_;
        report();
    }

  private:
    void report() const {
        if (progress_) progress_(position_, maximum_);
    }
    const transfer_progress_t& progress_;
    int position_;
    int maximum_;
};

// One read, tried again while it fails. A try that was no try of the item's own (its request
// could not go out, its line out of step and the barrier not answered, or its read met the reply
// of a barrier before it) is not counted: the line decides how long that lasts, by coming back
// in step or by being lost.
template <class Read>
bool read_with_retries(Read read, bool pause_first) {
    const com_port_t& port = com_port();
    for (int tries = 0, attempt = 0; tries < item_read_tries; ++attempt) {
        if (attempt > 0) line_idle();
        if (pause_first || attempt > 0) link_sleep(5);
        const unsigned refused = port.refusals();
        if (read()) return true;
        if (controller_link_lost()) return false;
        if (port.refusals() == refused) ++tries;
    }
    return false;
}

bool read_marker() {
    drain_input();
    return read_with_retries([] { return read_param(param_word::marker); }, false);
}

// Reads every item after word 0; returns how many failed. Stops when the line is lost.
int read_items(progress_counter_t& progress) {
    int failed = 0;
    bool lost = false;
    auto item = [&](auto read) {
        if (lost) {
            ++failed;
            return;
        }
        if (!read_with_retries(read, true)) ++failed;
        lost = controller_link_lost();
        progress.step();
        line_idle();
    };
    const ParameterImage& image = parameter_image();
    for (int i = 1; i < ParameterImage::param_word_count; ++i) item([i] { return read_param(i); });
    for (int i = 0; i < ParameterImage::extra_word_count; ++i) {
        item([i] { return read_extra_word(i); });
    }
    for (int e = 0; e < ParameterImage::map2d_entry_count; ++e) {
        item([e] { return read_map2d_entry(e); });
    }
    for (int k = 0; k < ParameterImage::map3d_cell_count; ++k) {
        item([k] { return read_map3d_cell(k); });
    }
    for (int i = 0; i < ParameterImage::axis_point_count; ++i) {
        item([i] { return read_axis_point(i); });
    }
    for (std::size_t e = 0; e < image.map_gas_values.size(); ++e) {
        item([e] { return read_map_gas_value(static_cast<int>(e)); });
    }
    for (std::size_t e = 0; e < image.map_gas_points.size(); ++e) {
        item([e] { return read_map_gas_point(static_cast<int>(e)); });
    }
    for (int i = 0; i < CarData::word_count; ++i) item([i] { return read_car_word(i); });
    item([] { return read_live_data(); });
    return failed;
}

// Reads again the items a write was asked for while the image was read, one after another (the
// program takes its events only between the tries of one that failed); returns how many failed.
int read_noted_items(image_read_guard_t& guard) {
    int failed = 0;
    for (int round = 0; round < noted_item_read_rounds; ++round) {
        const std::vector<std::function<bool()>> reads = guard.take_noted_reads();
        if (reads.empty()) return failed;
        for (const std::function<bool()>& read : reads)
            if (controller_link_lost() || !read_with_retries(read, true)) ++failed;
    }
    return failed + static_cast<int>(guard.take_noted_reads().size());
}

}  // namespace

void write_image(const transfer_progress_t& progress) {
    progress_counter_t bar(progress, 0, write_image_steps);
    ParameterImage& image = parameter_image();
    auto each = [&bar](int count, auto write) {
        for (int i = 0; i < count; ++i) {
            write(i);
            link_sleep(10);
            bar.step();
        }
    };
    auto settle = [&bar] {
        for (int i = 0; i < 20; ++i) {
            link_sleep(50);
            bar.step();
        }
    };

    // Word 0 goes last: until it arrives the controller does not count as set up.
    for (int i = ParameterImage::param_word_count - 1; i >= 1; --i) {
        write_param(i);
        link_sleep(10);
        bar.step();
    }
    link_sleep(30);
    each(ParameterImage::extra_word_count, write_extra_word);
    link_sleep(30);
    each(ParameterImage::map2d_entry_count, write_map2d_entry);
    link_sleep(30);
    for (int c = 0; c < ParameterImage::map3d_columns; ++c) {
        each(ParameterImage::map3d_rows, [c](int r) { write_map3d_cell(c, r); });
    }
    link_sleep(30);
    each(ParameterImage::axis_point_count, write_axis_point);
    link_sleep(30);
    each(ParameterImage::map_gas_value_count, write_map_gas_value);
    link_sleep(30);
    each(ParameterImage::map_gas_point_count, write_map_gas_point);
    settle();
    image.param_words[param_word::marker] = ParameterImage::image_marker;
    write_param(param_word::marker);
    settle();
    switch_to_petrol(true);
    settle();
}

namespace {

image_read_result_t read_image_once(const image_read_options_t& options) {
    image_read_guard_t guard;
    image_read_result_t result;
    auto fail = [&result](int failed) {
        controller_link().image_valid = false;
        result.status = image_read_status_t::failed;
        result.failed_items = failed;
        return result;
    };

    // A reply lost to noise must not make a set-up controller look blank: the question comes
    // only after word 0 was really read.
    if (!read_marker()) return fail(1);
    if (!is_image_valid()) {
        result.blank_controller = true;
        // The question lets events through: nothing they start may use the line meanwhile.
        const bool set_up = [&options] {
            const line_events_t events;
            return options.set_up_blank_controller && options.set_up_blank_controller();
        }();
        if (!set_up) {
            result.status = image_read_status_t::declined;
            return result;
        }
        const std::filesystem::path path = factory_template_path(options.template_dir);
        if (path.empty() || load_image_file(path) != image_file_status_t::ok) {
            // Nothing was written: show the controller as it is.
            result.template_failed = true;
        } else {
            if (options.before_template_write) {
                const line_events_t events;
                options.before_template_write();
            }
            guard.own_writes([&options] { write_image(options.progress); });
            result.template_written = true;
            if (!read_marker()) return fail(1);
        }
    }

    progress_counter_t bar(options.progress, 1, read_image_steps);
    int failed = read_items(bar);
    if (failed == 0) failed = read_noted_items(guard);
    if (failed > 0) return fail(failed);
    result.status = image_read_status_t::complete;
    return result;
}

}  // namespace

image_read_result_t read_controller_parameters(const image_read_options_t& options) {
    const line_hold_t hold;
    for (int found = 0;; ++found) {
        const image_read_result_t result = read_image_once(options);
        // Another controller answered an identification of the read (the cable moved during a
        // silence): nothing of the image read so far is its, so it is read whole, as itself.
        if (result.status != image_read_status_t::failed || found >= controllers_found_in_read ||
            !take_controller_found())
            return result;
    }
}
