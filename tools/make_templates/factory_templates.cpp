#include "make_templates/factory_templates.h"

#include <fstream>

#include "link/units.h"

namespace templates {

namespace {

namespace pw = param_word;

// Injection times with the controller's usual prescaler of 64.
std::int32_t ms(double value) {
    return ms_to_ticks(value, false);
}

// The speeds of the templates' ignition system: two sparks per turn (DIS), which both families
// list as type 1.
constexpr std::int32_t ignition_type = 1;

std::int32_t rpm(std::uint16_t value, family_t family) {
    return rpm_to_ticks(value, ignition_type, family == family_t::duro);
}

// Signed settings as the controller reports them: the low 16 bits.
std::int32_t signed_word(int value) {
    return value & 0xFFFF;
}

std::int32_t percent(int value) {
    return value + 100;
}

std::int32_t reserve_volts(double volts) {
    return static_cast<std::int32_t>(volts * 833.3333333333334);
}

}  // namespace

ParameterImage factory_image(family_t family) {
    ParameterImage image;
    auto& w = image.param_words;
    w.fill(0);
    w[pw::marker] = ParameterImage::image_marker;
    w[pw::single_enrichment] = percent(15);
    // Injector type 0 with its defaults.
    w[pw::min_injection_open] = ms(2.8);
    w[pw::idle_inj_time_corr] = signed_word(ms(0.4));
    w[pw::switch_to_gas_temperature] = 35;
    w[pw::percentage_sustain] = 40 * 15;
    w[pw::full_injection_open] = ms(4.0);
    w[pw::max_injection_time] = ms(35.0);
    w[pw::turbo_correction] = percent(0);
    w[pw::injection_delay] = ms(0.9);
    w[pw::switch_to_gas_rpm] = rpm(1200, family);
    w[pw::switch_to_gas_delay] = 30000;  // ms
    w[pw::switch_to_petrol_pressure] = bar_to_counts(0.7);
    w[pw::switch_to_petrol_pressure2] = w[pw::switch_to_petrol_pressure];
    w[pw::switch_to_petrol_delay] = 50;  // 500 ms
    w[pw::ignition_system_type] = ignition_type;
    // Injector type 0, reserve indicator type 0 (falling), 5 V engine-speed signal, heating off,
    // no switching back above the maximum speed, under-pressure sensor connected.
    w[pw::flags22] = word22::underpressure_sensor;
    // The thresholds of reserve indicator type 0.
    w[pw::reserve_threshold1] = reserve_volts(4.5);
    w[pw::reserve_threshold1 + 1] = reserve_volts(4.08);
    w[pw::reserve_threshold1 + 2] = reserve_volts(3.72);
    w[pw::reserve_threshold1 + 3] = reserve_volts(2.64);
    w[pw::reserve_glass_refreshing] = 1000;  // 10 s
    w[pw::heating_temperature] = 34;         // one below the switch-to-gas temperature
    w[pw::heating_time] = 100;               // preset level 1, kept for when heating is chosen
    w[pw::heating_impulse] = ms(1.0);
    w[pw::switch_to_petrol_max_rpm] = rpm(6000, family);
    // 2D map correction, petrol below the minimum gas temperature, buzzer on, LPG, sensor "S".
    w[pw::flags47] = word47::petrol_below_min_gas_temperature | 2 << word47::corr_kind_shift;
    w[pw::min_gas_temperature] = signed_word(-10);
    w[pw::isp_time] = ms(0.5);
    w[pw::switches51] = word51::coi_off | word51::isp_off;
    w[pw::coi_value] = 0;
    // 0.2 s between cylinder switch-overs, MF off.
    w[pw::flags54] = 1 << word54::cylinder_switch_time_shift;
    // Only the Duro family has lambda inputs.
    const std::int32_t lambda = family == family_t::duro ? 1 : 0;  // 0 - 1 V, or disconnected
    w[pw::lambda_probe1_type] = lambda;
    w[pw::lambda_probe2_type] = lambda;
    w[pw::heating_level] = 0;
    w[pw::mf_dt] = ms(1.0);
    w[pw::mf_min_rpm] = rpm(1500, family);
    w[pw::mf_min_inj_time] = ms(3.0);

    image.extra_words.fill(0);

    constexpr std::uint16_t rpm_axis[] = {1000, 2000, 3000, 4000, 5000, 6000};
    constexpr double time_axis[] = {1.5, 2, 3, 4.5, 6, 8, 10, 12, 14, 16, 18};
    for (int i = 0; i < ParameterImage::rpm_axis_point_count; ++i) {
        image.axis_points[i] = rpm(rpm_axis[i], family);
    }
    for (int i = 0; i < 11; ++i) {
        image.axis_points[ParameterImage::rpm_axis_point_count + i] = ms(time_axis[i]);
    }

    // Short injections need a little more gas than long ones; at high speed a little more again.
    constexpr int map2d[ParameterImage::map2d_entry_count] = {18, 18, 17, 16, 15, 15,
                                                              14, 14, 13, 13, 12, 12};
    for (int r = 0; r < ParameterImage::map3d_rows; ++r) {
        image.map2d[r] = static_cast<std::uint8_t>(percent(map2d[r]));
        for (int c = 0; c < ParameterImage::map3d_columns; ++c) {
            image.map3d_cell(r, c) = static_cast<std::uint8_t>(percent(map2d[r] + c / 2));
        }
    }
    image.map_gas_values.fill(static_cast<std::uint8_t>(percent(0)));
    image.map_gas_points = {5, 15, 30, 45, 60};
    return image;
}

image_bytes_t factory_template_bytes(family_t family) {
    return image_to_bytes(factory_image(family));
}

const char* template_file_name(family_t family) {
    return family == family_t::duro ? duro_template_name : pikar_template_name;
}

bool write_factory_templates(const std::filesystem::path& dir) {
    for (family_t family : {family_t::duro, family_t::pikar}) {
        const image_bytes_t bytes = factory_template_bytes(family);
        std::ofstream out(dir / template_file_name(family), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return false;
    }
    return true;
}

}  // namespace templates
