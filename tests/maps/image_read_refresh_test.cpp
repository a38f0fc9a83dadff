// The whole-image read with the window refreshed in its middle by an event that is not input
// (a tab shown by a posted event, as an accessibility action does): the views then compute from
// an image partly read and partly left from before, and nothing of that may reach the
// controller.
#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <string>

#include "link/parameter_accessors.h"
#include "link/parameter_file.h"
#include "link/parameter_image.h"
#include "link/units.h"
#include "map_sim_fixture.h"
#include "settings_tabs/settings_tabs.h"

namespace {

namespace pw = param_word;

std::vector<std::uint8_t> bytes_of(const ParameterImage& image) {
    const image_bytes_t b = image_to_bytes(image);
    return {b.begin(), b.end()};
}

// The requests among `requests` that are no reads: every one of them changes the controller.
expected::requests_t writes_among(const expected::requests_t& requests) {
    const std::string reads = "dq2L}|.PVI";
    expected::requests_t writes;
    for (const auto& q : requests)
        if (reads.find(char(q[0])) == std::string::npos) writes.push_back(q);
    return writes;
}

class ImageReadRefresh : public SimulatedMapWindow {
  protected:
    void SetUp() override {
        SimulatedMapWindow::SetUp();
        more_modules[static_cast<int>(module_id::Parameters)] = make_parameters_tab;
    }

    // Runs the event loop until the corrections held after the read are out.
    void finish_write_back() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (form->WriteBackRunning() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents();
        ASSERT_FALSE(form->WriteBackRunning());
    }
};

// Words whose correction depends on a word the read fetches later: the map correction of +70 %
// is within the turbo's limit (word 47), 150 without it; 4608 is 1500 rpm for ignition type 2
// (word 21), twice as fast for the type 0 of an image not yet read.
TEST_F(ImageReadRefresh, ATabShownDuringTheReadWritesNothingTheControllerDidNotHold) {
    ASSERT_NO_FATAL_FAILURE(connect_window());
    sim.set_param(pw::flags47, static_cast<std::uint16_t>(sim.param(pw::flags47) | word47::turbo));
    sim.set_param(pw::single_enrichment, 170);
    sim.set_param(pw::ignition_system_type, 2);
    sim.set_param(pw::switch_to_gas_rpm, 4608);
    const std::vector<std::uint8_t> controller = sim.image();
    form->ShowTab(form->TabMap3D->objectName());
    sent();

    // Once the read has passed words 1 and 14 but not yet 21 and 47, a posted event shows the
    // Parameters tab, which refreshes every view.
    constexpr int after_word_15 = 16;
    int shown_at = 0;
    QObject::connect(form->ProgressBarDownPanel, &QProgressBar::valueChanged, form.get(),
                     [&](int position) {
                         if (position != after_word_15 || shown_at != 0) return;
                         QTimer::singleShot(0, form.get(), [&] {
                             shown_at = form->ProgressBarDownPanel->value();
                             form->ButtonLeftPanelParameters->click();
                         });
                     });
    ASSERT_TRUE(form->ConnectToPort(port, false));
    const expected::requests_t read = sent();
    ASSERT_NO_FATAL_FAILURE(finish_write_back());
    const expected::requests_t write_back = sent();

    EXPECT_GE(shown_at, after_word_15);
    EXPECT_LE(shown_at, pw::ignition_system_type);
    EXPECT_EQ(form->GetShownTabName(), form->TabParameters->objectName());
    EXPECT_EQ(requests_text(writes_among(read)), "");
    EXPECT_EQ(requests_text(writes_among(write_back)), "");
    EXPECT_EQ(sim.image(), controller);
    EXPECT_EQ(bytes_of(parameter_image()), controller);
    EXPECT_EQ(single_enrichment(), 70);
    EXPECT_EQ(switch_to_gas_rpm(), 1500);
}

}  // namespace
