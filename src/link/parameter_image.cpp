/*
 * Keeps the program's one parameter image, a function-local static built on first use, and puts it
 * back to the disconnected defaults. The reset writes the maps, chosen words, flag bits and axis
 * points in place and marks the link disconnected. It runs the registered model hooks last, so
 * they see the reset values and the default controller type.
 */
#include "link/parameter_image.h"

#include "link/car_data.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/fuel_mode.h"
#include "link/items.h"
#include "link/live_data.h"
#include "link/model_hooks.h"
#include "link/units.h"

ParameterImage& parameter_image() {
    static ParameterImage image;
    return image;
}

namespace {

// Clears through the unsigned view: word 0x8800 with mask 0x0800 leaves 0x8000.
void clear_bits(std::int32_t& word, std::uint32_t mask) {
    word = static_cast<std::int32_t>(static_cast<std::uint32_t>(word) & ~mask);
}

}  // namespace

void reset_controller_model() {
    drop_held_item_writes();
    ParameterImage& image = parameter_image();
    auto& w = image.param_words;
    ControllerLink& link = controller_link();

    // 115 is +15 % in the percent + 100 encoding.
    image.map2d.fill(115);
    image.map3d.fill(115);

    reset_bad_reply_count();
    clear_auto_mode();
    set_injector_mask_changed(false);
    link.connected = false;
    link.image_valid = false;

    live_data().words[live_word::current_errors] = 0;
    live_data().words[live_word::history_errors] = 0;

    w[param_word::ignition_system_type] = 0;
    w[param_word::turbo_correction] = 100;
    // Only the low injector and reserve type bits are cleared here. Their high bits in word 54 are
    // left alone below.
    clear_bits(w[param_word::flags22], word22::injector_type_low | word22::reserve_type_low);
    w[param_word::switch_to_gas_temperature] = 0;
    // The unclamped period of 0 rpm cut to 16 bits (57,344, read back as 450 rpm): the value
    // controllers and saved files have always held after a reset.
    w[param_word::switch_to_gas_rpm] =
        low16(rpm_to_period_ticks(0, w[param_word::ignition_system_type], is_duro_family()));
    w[param_word::switch_to_gas_delay] = 0;
    w[param_word::switch_to_petrol_pressure] = bar_to_counts(1.15);
    // The car word holds 0xFFFF minus the pressure counts, so it must be written after the 1.15
    // bar value above.
    car_data().set_word(
        autoadapt_pressure_car_word,
        static_cast<std::uint16_t>(0xFFFF - w[param_word::switch_to_petrol_pressure]));
    w[param_word::switch_to_petrol_delay] = 0;
    w[param_word::single_enrichment] = 115;

    // The prescaler (word 22 bit 12) stays as the last controller reported it.
    clear_bits(w[param_word::flags22], word22::rpm_signal_12v | word22::heating_on |
                                           word22::petrol_above_max_rpm |
                                           word22::underpressure_sensor);
    clear_bits(w[param_word::flags47], word47::petrol_below_min_gas_temperature |
                                           word47::map_gas_on | word47::temperature_sensor_k |
                                           word47::turbo | word47::cng);
    clear_bits(w[param_word::flags54],
               word54::mf_on | word54::cylinder_switch_time | word54::unused_bit8);
    // A plain assignment, so COI and ISP are off and every COI injector bit is clear.
    w[param_word::switches51] = word51::coi_off | word51::isp_off;
    w[param_word::lambda_probe1_type] = 0;
    w[param_word::lambda_probe2_type] = 0;

    constexpr std::uint16_t default_rpm[] = {1000, 2000, 3000, 4000, 5000, 6000};
    for (int i = 0; i < ParameterImage::rpm_axis_point_count; ++i) {
        // Converted with ignition type 0, the value just stored in word 21, keeping only the low
        // 16 bits.
        image.axis_points[i] = low16(rpm_to_ticks(default_rpm[i], 0, is_duro_family()));
    }
    constexpr double default_ms[] = {1.5, 2, 3, 4.5, 6, 8, 10, 12, 14, 16, 18};
    // Runs 17 - 6 = 11 times, filling points 6-16 from default_ms.
    for (int i = 0; i < ParameterImage::axis_point_count - ParameterImage::rpm_axis_point_count;
         ++i) {
        image.axis_points[ParameterImage::rpm_axis_point_count + i] = ms_to_ticks(default_ms[i]);
    }

    link.controller_type = link.default_type;

    run_model_reset_hooks();
}
