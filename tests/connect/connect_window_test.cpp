// Connecting from the Port menu and at start-up: the identification, the whole-image read with
// its progress, the blank controller's question and every message of connecting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "connect_fixture.h"
#include "diagnostics/obd_channel.h"
#include "link/frames.h"
#include "link/image_transfer.h"
#include "platform/modal_form.h"
#include "support/pty_pair.h"

namespace {

class ConnectWindow : public ConnectTest {};

TEST_F(ConnectWindow, ReadsTheWholeImageOfEitherFamily) {
    struct case_t {
        std::uint8_t type;
        const char* family;
        const char* caption;
        bool duro;
    };
    for (const case_t& c : {case_t{sim::type_duro, "duro", " D[(H):131 (S):18]", true},
                            case_t{sim::type_pikar, "pikar", " D[(H):68 (S):18]", false}}) {
        SCOPED_TRACE(c.family);
        controller_link() = ControllerLink{};
        parameter_image() = ParameterImage{};
        car_data() = CarData{};
        sim.set_identity(c.type, 18);
        for (int i = 0; i < 64; ++i) sim.set_car_word(i, static_cast<std::uint16_t>(0x4100 + i));
        sim.set_car_word(63, 0x2000);  // car data present (byte 126 = 0)
        sim.set_param(5, c.duro ? 0x0123 : 0x0321);
        make_window(c.family);
        message_box_script_t boxes;
        sim.clear_frames();

        form->MenuCOM3->trigger();

        EXPECT_TRUE(boxes.calls().empty());
        ASSERT_TRUE(is_connected());
        EXPECT_EQ(is_duro_family(), c.duro);
        EXPECT_EQ(bytes_of(parameter_image()), sim.image());
        for (int i = 0; i < 64; ++i) EXPECT_EQ(car_data().word(i), sim.car_word(i)) << i;
        request_list_t requests = controller_requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0], (std::vector<std::uint8_t>{'I', 0, 0, 0}));
        EXPECT_EQ(request_list_t(requests.begin() + 1, requests.end()), image_read_requests());
        EXPECT_TRUE(form->windowTitle().startsWith("Lantera 2008 OBD"));
        EXPECT_TRUE(form->windowTitle().contains(c.caption)) << form->windowTitle().toStdString();
        EXPECT_TRUE(form->MenuCOM3->isChecked());
        EXPECT_EQ(form->ProgressBarDownPanel->maximum(), read_image_steps);
        EXPECT_EQ(form->ProgressBarDownPanel->value(), read_image_steps);
        form.reset();
        com_port().close();
    }
}

// The image read lets the window take its events between items. A command that one of them
// starts (a port chosen, a fuel mode, as a posted event or an accessibility action sends them) is
// refused while the read runs: no second connect inside it, and no request beside its own.
TEST_F(ConnectWindow, ACommandStartedDuringTheReadStartsNoExchangeInsideIt) {
    make_window();
    message_box_script_t boxes;
    sim.clear_frames();
    int started = 0;
    bool counted_as_failed = false;
    QTimer::singleShot(0, form.get(), [&] {
        ++started;
        form->MenuCOM3->trigger();
        form->MenuSwitchToLPG->trigger();
        // Refused, not failed: a failed send would give the read's link up.
        const unsigned failures = send_failures();
        send_lpg();
        counted_as_failed = send_failures() != failures;
        send_obd_request('P', obd_no_protocol);
    });

    form->MenuCOM3->trigger();

    EXPECT_EQ(started, 1);
    EXPECT_FALSE(counted_as_failed);
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_TRUE(is_connected());
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
    const request_list_t requests = controller_requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0], (std::vector<std::uint8_t>{'I', 0, 0, 0}));
    EXPECT_EQ(request_list_t(requests.begin() + 1, requests.end()), image_read_requests());
    EXPECT_TRUE(form->MenuCOM3->isChecked());
    // Nothing went to the OBD interface during the read either (its frames are the short ones):
    // its frames come after the read's last request.
    const auto frames = sim.frames();
    const auto read_begins =
        std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.bytes[0] == 'd'; });
    const auto read_length = static_cast<std::ptrdiff_t>(image_read_requests().size());
    ASSERT_GE(frames.end() - read_begins, read_length);
    for (auto f = read_begins; f != read_begins + read_length; ++f) EXPECT_EQ(f->bytes.size(), 6u);
}

// A command posted while the read lets events through is neither run inside it nor lost: it runs
// once the read is over.
TEST_F(ConnectWindow, ACommandPostedDuringTheReadRunsAfterIt) {
    make_window();
    message_box_script_t boxes;
    sim.clear_frames();
    QTimer::singleShot(0, form.get(),
                       [&] { form->PostMenuCommand(&TMainForm::MenuSwitchToAutoClick); });

    form->MenuCOM3->trigger();
    ASSERT_TRUE(is_connected());
    const std::size_t read = 1 + image_read_requests().size();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (const auto& f : sim.frames())
            if (f.bytes.size() == 6 && f.bytes[0] == 'A') loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();

    const request_list_t requests = controller_requests();
    ASSERT_EQ(requests.size(), read + 1);
    EXPECT_EQ(request_list_t(requests.begin() + 1, requests.begin() + read), image_read_requests());
    EXPECT_EQ(requests[read], (std::vector<std::uint8_t>{'A', 0, 0, 0}));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(ConnectWindow, TellsWhenThePortCannotBeOpened) {
    publish(6, "/nonexistent/lantera-port");
    make_window();
    message_box_script_t boxes;
    form->MenuCOM6->trigger();
    expect_one_box(boxes,
                   "The port cannot be opened.\nIt does not exist or another program is using it.",
                   "COM 6", MB_OK | MB_ICONWARNING);
    EXPECT_FALSE(is_connected());
    EXPECT_FALSE(form->MenuCOM6->isChecked());
}

TEST_F(ConnectWindow, TellsWhenNoControllerOfAKnownFamilyAnswers) {
    test_support::pty_pair_t silent;
    publish(5, silent.device());
    sim.set_identity(0x45, 1);  // a family the program does not know
    make_window();
    struct case_t {
        QAction* item;
        const char* caption;
    };
    for (const case_t& c :
         {case_t{form->MenuCOM5, "COM 5 (1)"}, case_t{form->MenuCOM3, "COM 3 (2)"}}) {
        message_box_script_t boxes;
        c.item->trigger();
        SCOPED_TRACE(c.caption);
        expect_one_box(boxes,
                       "No controller answers on this port.\nCheck the cable and the controller's "
                       "power supply.",
                       c.caption, MB_OK | MB_ICONWARNING);
        EXPECT_FALSE(is_connected());
        EXPECT_FALSE(com_port().is_open());
        EXPECT_EQ(bad_reply_count(), 0);
    }
}

TEST_F(ConnectWindow, SetsUpABlankControllerFromTheFamilysTemplateOnYes) {
    sim.set_param(0, 0x1234);
    make_window();
    message_box_script_t boxes;
    boxes.answer(IDYES);
    form->MenuCOM3->trigger();

    expect_one_box(boxes, BlankControllerQuestion, "COM 3", MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(BlankControllerQuestion.startsWith("The controller holds no valid settings"));
    ASSERT_TRUE(is_connected());
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());

    // The controller now holds the template, marked as set up, without work-time counters.
    ASSERT_EQ(load_image_file(folder.program().toStdString() + "/" + duro_template_name),
              image_file_status_t::ok);
    ParameterImage expected = parameter_image();
    expected.param_words[0] = ParameterImage::image_marker;
    EXPECT_EQ(sim.image(), bytes_of(expected));
    EXPECT_EQ(sim.param(0), 0xAAAA);
    EXPECT_EQ(form->ProgressBarDownPanel->value(), read_image_steps);
}

TEST_F(ConnectWindow, ReportsAMissingTemplateAndShowsTheBlankController) {
    QFile::remove(folder.program() + "/" + duro_template_name);
    sim.set_param(0, 0x1234);
    make_window();
    message_box_script_t boxes;
    boxes.answer(IDYES);
    form->MenuCOM3->trigger();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "The operation could not be completed.");
    EXPECT_EQ(boxes.calls()[1].caption, "Error");
    EXPECT_TRUE(is_connected());
    EXPECT_FALSE(writes_anything(controller_requests()));
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
}

TEST_F(ConnectWindow, LetsGoOfABlankControllerOnNo) {
    sim.set_param(0, 0x1234);
    make_window();
    message_box_script_t boxes;
    boxes.answer(IDNO);
    sim.clear_frames();
    form->MenuCOM3->trigger();
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_FALSE(is_connected());
    EXPECT_FALSE(com_port().is_open());
    EXPECT_FALSE(writes_anything(controller_requests()));
    EXPECT_EQ(sim.param(0), 0x1234);
    EXPECT_FALSE(form->windowTitle().contains("D[")) << form->windowTitle().toStdString();
}

TEST_F(ConnectWindow, DisconnectsWhenAnItemCannotBeRead) {
    make_window();
    sim.inject({sim::fault_kind_t::no_reply, item_read_tries, 0, 'L', 5});
    message_box_script_t boxes;
    form->MenuCOM3->trigger();
    expect_operation_failed(boxes);
    EXPECT_FALSE(is_connected());
    EXPECT_FALSE(com_port().is_open());
}

// Word 20 answered late used to be stored as word 21, and the refresh after the read wrote such
// values back. Now the controller keeps its image either way.
TEST_F(ConnectWindow, AControllerThatAnswersLateKeepsItsImage) {
    for (int late_replies : {1, item_read_tries}) {
        SCOPED_TRACE(late_replies);
        const std::vector<std::uint8_t> before = sim.image();
        make_window();
        message_box_script_t boxes;
        // Late against a read wait long enough that only the injected delay makes a reply late,
        // however busy the machine.
        com_port().set_timing(test_support::long_late_line_timing());
        sim.inject(
            {sim::fault_kind_t::delay, late_replies, test_support::long_late_delay_ms, 'd', 20});
        form->MenuCOM3->trigger();
        // One late reply costs the item a retry; late on every try, the item fails.
        if (late_replies == 1) {
            EXPECT_TRUE(boxes.calls().empty());
            ASSERT_TRUE(is_connected());
            EXPECT_EQ(bytes_of(parameter_image()), before);
        } else {
            expect_operation_failed(boxes);
            EXPECT_FALSE(is_connected());
        }
        EXPECT_FALSE(writes_anything(controller_requests()));
        EXPECT_EQ(sim.image(), before);
        form.reset();
        com_port().close();
        ASSERT_TRUE(sim.wait_until_idle(10000));  // no late reply reaches the next round
        sim.clear_frames();
    }
}

TEST_F(ConnectWindow, ConnectsSilentlyToTheStoredPortAtStartUp) {
    sim.set_identity(sim::type_pikar, 7);
    make_window("duro");
    form->PanelsState.StartupActions = with_startup_port(StartupConnect, sim_port);
    message_box_script_t boxes;
    form->TimerVisualizationTimer();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(is_connected());
    EXPECT_TRUE(is_pikar_family());
}

TEST_F(ConnectWindow, FallsBackToAutodetectionWhenTheStoredPortDoesNotAnswer) {
    for (int port : {1, 2, 6}) publish(port, "/nonexistent/lantera-port");
    make_window();
    form->SetLastPort(8);
    form->PanelsState.StartupActions = with_startup_port(StartupConnect, 6);
    message_box_script_t boxes;
    form->TimerVisualizationTimer();
    EXPECT_FALSE(is_connected());

    auto* autodetect = form->Dialog(dialog_id::AutodetectCOMForm);
    ASSERT_NE(autodetect, nullptr);
    when_shown(
        autodetect, [] {}, -99, 20000);  // only a watchdog: the ticks find the port
    form->TimerVisualization->start();
    QCoreApplication::processEvents();  // the posted autodetection command runs its dialog
    form->TimerVisualization->stop();

    EXPECT_EQ(autodetect->result(), mrCancel);
    EXPECT_EQ(form->PanelsState.CurrentModalForm, autodetect);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(is_connected());
    EXPECT_EQ(com_port().port_number(), sim_port);
}

}  // namespace
