// The main window with its own modules and the connection dialogs, on the real serial code,
// with the controller simulator as COM3. The protocol's pauses are skipped: these tests check
// what crosses the line and what the window shows, not the pace.
#pragma once

#include <stdlib.h>

#include <QProgressBar>
#include <string>
#include <vector>

#include "controller_sim/controller_sim.h"
#include "link/car_data.h"
#include "link/controller_link.h"
#include "link/fuel_mode.h"
#include "link/parameter_file.h"
#include "link/pause.h"
#include "platform/message_box.h"
#include "shell/connection.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "support/sim_port.h"
#include "support/sim_requests.h"
#include "support/when_shown.h"

using request_list_t = std::vector<std::vector<std::uint8_t>>;

// The requests of a whole-image read, word 0 first, each as [code, p1, p2, p3].
inline request_list_t image_read_requests() {
    request_list_t r;
    auto add = [&r](char code, int p1, int p2 = 0) {
        r.push_back({std::uint8_t(code), std::uint8_t(p1), std::uint8_t(p2), 0});
    };
    for (int i = 0; i < 64; ++i) add('d', i);
    for (int i = 0; i < 16; ++i) add('q', i);
    for (int e = 0; e < 12; ++e) add('2', e, e);
    for (int k = 0; k < 84; ++k) add('L', k / 7, k % 7);
    for (int i = 0; i < 17; ++i) add('}', i);
    for (int e = 0; e < 6; ++e) add('|', e, e);
    for (int e = 0; e < 5; ++e) add('.', e, e);
    for (int i = 0; i < 64; ++i) add('P', i);
    add('V', 0);
    return r;
}

// Whether any of the requests changes something in the controller.
inline bool writes_anything(const request_list_t& requests) {
    const std::string write_codes = "KEDQ!F]^%47>_MUBGAXO";
    for (const auto& r : requests)
        if (write_codes.find(char(r[0])) != std::string::npos) return true;
    return false;
}

class ConnectTest : public ShellTest {
  protected:
    static constexpr int sim_port = 3;

    void SetUp() override {
        ShellTest::SetUp();
        set_pauses_skipped(true);
        for (const char* name : {duro_template_name, pikar_template_name}) {
            QFile::copy(QStringLiteral(LANTERA_SOURCE_DIR "/data/") + name,
                        folder.program() + "/" + name);
        }
        ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, sim_port));
    }

    void TearDown() override {
        form.reset();
        test_support::stop_sim_on_port(sim, sim_port);
        for (int port : published) test_support::forget_port(port);
        set_file_chooser({});
        set_pauses_skipped(false);
        ShellTest::TearDown();
    }

    // Makes `device` the device of COM<port> for this test.
    void publish(int port, const std::string& device) {
        test_support::publish_port(port, device);
        published.push_back(port);
    }

    // The window as start-up makes it (for the family preset of `family`), with its dialogs,
    // in English, its first activation done and its timer stopped (tests tick it themselves).
    void make_window(const char* family = "duro") {
        main_form_options_t options;
        options.arguments = {"lantera", family};
        form = std::make_unique<TMainForm>(std::move(options));
        form->TimerVisualization->stop();
        for (const window_factory_t& make : startup_plan_t::default_dialog_factories())
            if (make) make(*form);
        trash->GetLocalization().current_language().clear();  // a new window applies it anew
        form->MenuEnglish->trigger();
        form->PanelsState.Activated = true;
    }

    // A window connected to the simulator through the Port menu.
    void connect_window(std::uint8_t type = sim::type_duro, const char* family = "duro") {
        sim.set_identity(type, 18);
        make_window(family);
        message_box_script_t boxes;
        form->MenuCOM3->trigger();
        ASSERT_TRUE(is_connected());
        ASSERT_TRUE(boxes.calls().empty());
        sim.clear_frames();
    }

    // Every request sent so far (see synced_frames), the controller's requests only, each as
    // [code, p1, p2, p3]; the OBD interface's requests are left out.
    request_list_t controller_requests() const {
        request_list_t out;
        for (const sim::frame_record_t& f : test_support::synced_frames(sim))
            if (f.bytes.size() == 6) out.emplace_back(f.bytes.begin(), f.bytes.begin() + 4);
        return out;
    }

    static std::vector<std::uint8_t> bytes_of(const ParameterImage& image) {
        const image_bytes_t b = image_to_bytes(image);
        return {b.begin(), b.end()};
    }

    // Exactly one message box was shown, with this text, caption and flags.
    static void expect_one_box(const message_box_script_t& boxes, const QString& text,
                               const QString& caption, unsigned flags) {
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, text);
        EXPECT_EQ(boxes.calls()[0].caption, caption);
        EXPECT_EQ(boxes.calls()[0].flags, flags);
    }
    static void expect_operation_failed(const message_box_script_t& boxes) {
        expect_one_box(boxes, "The operation could not be completed.", "Error",
                       MB_OK | MB_ICONERROR);
    }
    // The same box for a file that was not saved, with the file and the system's reason.
    static void expect_save_failed(const message_box_script_t& boxes, const QString& path,
                                   const QString& reason) {
        expect_one_box(boxes, "The operation could not be completed.\n\n" + path + ": " + reason,
                       "Error", MB_OK | MB_ICONERROR);
    }

    template <class Dialog>
    Dialog* dialog(dialog_id id) const {
        return qobject_cast<Dialog*>(form->Dialog(id));
    }

    sim::controller_sim_t sim;
    std::vector<int> published;
};
