// The program's global state as it starts: no port open, the link, the image, the records and
// (in the tests above the link, which have it) the OBD channel and its texts fresh, the
// protocol's pauses real and unobserved. Every test starts from here (see start_each_test_fresh),
// so no test sees what the one before it in the same run left behind.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#if LANTERA_TESTS_WITH_OBD
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_texts.h"
#endif
#include "link/car_data.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/fuel_mode.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "link/pause.h"

namespace test_support {

inline void reset_program_state() {
    com_port().close();
    com_port().set_timing({});
    parameter_image() = ParameterImage{};
    car_data() = CarData{};
    live_data() = LiveData{};
    controller_link() = ControllerLink{};
    request_buffer() = {};
    clear_auto_mode();
    set_injector_mask_changed(false);
    set_pause_listener(nullptr);
    set_pauses_skipped(false);
#if LANTERA_TESTS_WITH_OBD
    obd_channel() = ObdChannel{};
    init_obd_pid_table();
    fill_fuel_system_status_texts([](std::uint16_t) { return std::optional<QString>(); });
#endif
}

// Resets the program's state before every test of the run.
inline void start_each_test_fresh() {
    class fresh_state_t : public ::testing::EmptyTestEventListener {
        void OnTestStart(const ::testing::TestInfo&) override { reset_program_state(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_state_t);
}

}  // namespace test_support
