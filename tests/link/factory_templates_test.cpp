/*
 * Checks the factory parameter templates for both controller families. Each test runs as its
 * family's default controller type, with the generated image loaded as the shared parameter image.
 * One test compares the shipped data file byte for byte with freshly generated bytes. The others
 * read settings, axes and maps back through the accessors and hold them to fixed limits.
 */
#include "make_templates/factory_templates.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "link/controller_link.h"
#include "link/parameter_accessors.h"
#include "link/parameter_file.h"
#include "link/parameter_image.h"

using templates::family_t;

namespace {

// Reads the whole shipped template of a family from LANTERA_DATA_DIR as raw bytes; a file that
// cannot be read gives an empty vector, which then fails the comparison.
std::vector<std::uint8_t> shipped(family_t family) {
    std::ifstream in(
        std::filesystem::path(LANTERA_DATA_DIR) / templates::template_file_name(family),
        std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class FactoryTemplates : public ::testing::TestWithParam<family_t> {
  protected:
    void SetUp() override {
        // Each instance runs as a controller of its family's default type, with that family's
        // template as the parameter image.
        controller_link().controller_type =
            GetParam() == family_t::duro ? duro_default_type : pikar_default_type;
        parameter_image() = templates::factory_image(GetParam());
    }
};

TEST_P(FactoryTemplates, ShippedFilesAreTheGeneratedOnes) {
    const image_bytes_t generated = templates::factory_template_bytes(GetParam());
    // A mismatch means the shipped file differs from what the generator now writes; the message
    // names the command that rewrites it.
    EXPECT_EQ(shipped(GetParam()), std::vector<std::uint8_t>(generated.begin(), generated.end()))
        << "run lantera-make-templates data";
}

TEST_P(FactoryTemplates, HoldEverySettingWithinTheLimitsOfTheViews) {
    const bool duro = GetParam() == family_t::duro;
    EXPECT_EQ(parameter_image().param_words[0], 0xAAAA);
    // Choice limits differ by family: ignition system types stay below 7 for duro and below 4 for
    // pikar.
    EXPECT_LT(ignition_system_type(), duro ? 7 : 4);
    EXPECT_LT(injector_type(), duro ? 7 : 8);
    EXPECT_LT(reserve_glass_type(), duro ? 7 : 3);
    EXPECT_LE(lambda_probe1_type(), 6);
    EXPECT_LE(lambda_probe2_type(), 6);
    EXPECT_LE(mixt_enrichment_corr_kind(), 2);

    EXPECT_GE(switch_to_gas_temperature(), 0);
    EXPECT_LE(switch_to_gas_temperature(), 90);
    EXPECT_GE(switch_to_gas_rpm(), 300);
    EXPECT_LE(switch_to_gas_rpm(), 3000);
    EXPECT_GE(switch_to_gas_delay(), 1);
    EXPECT_LE(switch_to_gas_delay(), 65000);
    EXPECT_GE(switch_to_petrol_max_rpm(), 500);
    EXPECT_LE(switch_to_petrol_max_rpm(), 8000);
    EXPECT_GE(switch_to_petrol_pressure(), 0.3);
    EXPECT_LE(switch_to_petrol_pressure(), 2.5);
    EXPECT_EQ(switch_to_petrol_pressure2(), switch_to_petrol_pressure());
    // The delay times ten must not pass 2000, so the delay is at most 200.
    EXPECT_LE(switch_to_petrol_delay() * 10, 2000);
    EXPECT_GE(switch_to_petrol_gas_min_temperature(), -20);
    EXPECT_LE(switch_to_petrol_gas_min_temperature(), 0);

    EXPECT_GE(max_injection_time(), 15);
    EXPECT_LE(max_injection_time(), 120);
    EXPECT_LE(min_injection_open(), 5);
    EXPECT_GE(full_injection_open(), 1);
    EXPECT_LE(full_injection_open(), 10);
    EXPECT_GE(percentage_sustain(), 10);
    EXPECT_LE(percentage_sustain(), 70);
    EXPECT_LE(injection_delay(), 3);
    EXPECT_GE(injectors_heating_impulse(), 0.5);
    EXPECT_LE(injectors_heating_impulse(), 5);
    EXPECT_LE(injectors_heating_time(), 1000);
    EXPECT_LE(injectors_heating_temperature(), 50);
    EXPECT_LE(injectors_heating_temperature(), switch_to_gas_temperature());
    EXPECT_LE(injectors_heating_level(), 5);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_GE(reserve_threshold(n), 0);
        EXPECT_LE(reserve_threshold(n), 5);
    }
    EXPECT_LE(reserve_glass_refreshing() / 100, 500);

    EXPECT_GE(coi_value(), -1);
    EXPECT_LE(coi_value(), 3);
    EXPECT_GT(isp_time(), 0);
    EXPECT_LE(isp_time(), 2);
    EXPECT_GE(mf_min_inj_time(), 1);
    EXPECT_LE(mf_min_inj_time(), 20);
    EXPECT_GE(mf_min_rpm(), 600);
    EXPECT_LE(mf_min_rpm(), 2500);
    EXPECT_GE(mf_dt(), 0.5);
    EXPECT_LE(mf_dt(), 3);
    EXPECT_FALSE(turbo());
    EXPECT_EQ(turbo_correction(), 0);
}

TEST_P(FactoryTemplates, HoldTheDefaultAxesAndMapsWithinTheirLimits) {
    // Each of the six rpm points lies within 50 of 1000 times its index, so point 3 lies between
    // 2950 and 3050.
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(rpm_point(i), 1000 * i, 50) << i;
    const double times[] = {1.5, 2, 3, 4.5, 6, 8, 10, 12, 14, 16, 18};
    // Injection time point i must be within 0.01 of times[i - 1], so point 1 sits near 1.5 and
    // point 11 near 18.
    for (int i = 1; i <= 11; ++i) EXPECT_NEAR(inj_time_point(i), times[i - 1], 0.01) << i;
    // A value that clamp_correction returns unchanged already lies inside the correction range;
    // this must hold for the single enrichment and every 2D and 3D map cell.
    EXPECT_EQ(clamp_correction(single_enrichment()), single_enrichment());
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(clamp_correction(map2d_value(r)), map2d_value(r)) << r;
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(clamp_correction(map3d_value(c, r)), map3d_value(c, r));
    }
    // Gas points must rise strictly, with point k between k and 95 + k; comparing with k - 1 also
    // reads point 0.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_GE(map_gas_point(k), k);
        EXPECT_GT(map_gas_point(k), map_gas_point(k - 1));
        EXPECT_LE(map_gas_point(k), 95 + k);
    }
    for (int i = 1; i <= 6; ++i) {
        EXPECT_GE(map_gas_value(i), map_gas_value_min);
        EXPECT_LE(map_gas_value(i), map_gas_value_max);
    }
}

// Runs every test once for each family, with the instances named Duro and Pikar.
INSTANTIATE_TEST_SUITE_P(BothFamilies, FactoryTemplates,
                         ::testing::Values(family_t::duro, family_t::pikar), [](const auto& info) {
                             return info.param == family_t::duro ? "Duro" : "Pikar";
                         });
