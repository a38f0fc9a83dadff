// A line that fails while the window works with it: a controller that falls silent while polled,
// one whose every reply comes late during the whole-image read, a port where nothing answers the
// identification, a controller that falls behind until the link is given up and is found again by
// the port search. The link is given up at the fortieth failed check, nothing is sent after it,
// and no turn of the main loop waits on the line more than once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>

#include "connect_fixture.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/pause.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The most reads that ran out in one tick of the window's timer, seen after each tick.
class turn_waits_t {
  public:
    explicit turn_waits_t(QTimer* tick) {
        QObject::connect(tick, &QTimer::timeout, &watcher_, [this] {
            const unsigned now = com_port().waits_run_out();
            most_ = std::max(most_, now - last_);
            last_ = now;
            ++ticks_;
        });
    }
    void restart() {
        last_ = com_port().waits_run_out();
        most_ = 0;
    }
    unsigned most() const { return most_; }
    int ticks() const { return ticks_; }

  private:
    QObject watcher_;
    unsigned last_ = com_port().waits_run_out();
    unsigned most_ = 0;
    int ticks_ = 0;
};

class FailingLine : public ConnectTest {
  protected:
    // These tests are about the program's own waits on the line.
    void SetUp() override {
        ConnectTest::SetUp();
        com_port().set_timing(line_timing_t{});
    }

    // Requests with this code the simulator received after the line began to fail.
    std::vector<clock_type::time_point> requests_after(std::size_t first, char code) const {
        std::vector<clock_type::time_point> out;
        const auto frames = sim.frames();
        for (std::size_t k = first; k < frames.size(); ++k)
            if (frames[k].bytes.size() == 6 && frames[k].bytes[0] == std::uint8_t(code))
                out.push_back(frames[k].at);
        return out;
    }
    // Runs the event loop until done holds (the window's timer ticking), at most a minute. A
    // dialog still open then (a port search that finds nothing) is cancelled, or its own loop
    // would keep this one from ending.
    static bool run_until(const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (done()) loop.quit();
        });
        check.start(5);
        QTimer::singleShot(60000, &loop, [&loop] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            loop.quit();
        });
        loop.exec();
        return done();
    }
    // Runs the window until the link-lost question was answered, the port search found a
    // controller and read it, and the main loop polled it twice; prints what that cost from Yes
    // (at `yes`, when the simulator had taken `frames_at_yes` frames) to the first live poll.
    void run_until_polled_again(const message_box_script_t& boxes, const std::size_t& frames_at_yes,
                                const clock_type::time_point& yes, const std::string& what) {
        form->TimerVisualization->start();
        const bool polled = run_until([&] {
            return !boxes.calls().empty() && is_connected() &&
                   requests_after(frames_at_yes, 'V').size() >= 3;
        });
        form->TimerVisualization->stop();
        ASSERT_TRUE(polled);
        // The image read's last request is a live record; the main loop's first poll is the next.
        const auto first_poll = requests_after(frames_at_yes, 'V')[1];
        std::size_t requests = 0;
        for (const auto& f : sim.frames())
            requests += f.at > yes && f.at <= first_poll && f.bytes.size() == 6;
        std::cout << what << ": " << requests << " requests and "
                  << std::chrono::duration<double>(first_poll - yes).count()
                  << " s from Yes to the first live poll\n";
    }
    // Connects with the OBD interface found or not (at the long wait: connecting is not what
    // these tests are about), then lets the line fail from the next request on and runs the
    // window at the program's own waits until the link-lost question, and five ticks more. The
    // controller's requests sent meanwhile (live polls and barriers), as the simulator took them,
    // or nothing when the question never came or something was sent after it.
    std::optional<std::vector<sim::frame_record_t>> requests_until_given_up(
        sim::line_failure_t failure, bool obd, unsigned& most_waits) {
        sim.set_obd_interface(obd);
        com_port().set_timing(test_support::generous_line_timing());
        connect_window();
        turn_waits_t waits(form->TimerVisualization);
        EXPECT_EQ(obd_active(), obd);
        message_box_script_t boxes;
        boxes.answer(IDNO);  // no search for another port afterwards
        com_port().set_timing(line_timing_t{});
        sim.clear_frames();
        if (obd) sim.set_obd_loss(sim::obd_loss_t::silent);
        sim.set_line_failure(failure);
        waits.restart();
        form->TimerVisualization->start();
        EXPECT_TRUE(run_until([&] { return !boxes.calls().empty(); }));
        if (boxes.calls().empty()) return std::nullopt;
        const clock_type::time_point question = clock_type::now();
        EXPECT_EQ(boxes.calls()[0].text, LinkLostQuestion);
        EXPECT_FALSE(is_connected());
        const std::size_t at_question = sim.frames().size();
        const int ticks = waits.ticks();
        EXPECT_TRUE(run_until([&] { return waits.ticks() >= ticks + 5; }));
        form->TimerVisualization->stop();
        most_waits = waits.most();
        const auto frames = sim.frames();
        if (frames.size() != at_question) {
            ADD_FAILURE() << "sent after the link was given up";
            return std::nullopt;
        }
        std::vector<sim::frame_record_t> controller;
        std::string codes;
        for (const auto& f : frames) {
            if (f.bytes.size() != 6) continue;
            controller.push_back(f);
            codes += char(f.bytes[0]);
        }
        if (!controller.empty())
            std::cout << "given up: " << codes << ", the question "
                      << std::chrono::duration<double>(question - controller.front().at).count()
                      << " s after the first failed request\n";
        return controller;
    }
};

TEST_F(FailingLine, ASilentControllerIsGivenUpAtTheFortiethFailedCheck) {
    unsigned most_waits = 0;
    const auto requests =
        requests_until_given_up({sim::line_mode_t::silent, 0, 0, 'V'}, false, most_waits);
    ASSERT_TRUE(requests);
    // The first poll went unanswered, then the identification, listened for until the controller
    // owes nothing; then, the controller still not known, another identification, never a poll:
    // fewer requests than failed checks, and never two identifications out.
    ASSERT_FALSE(requests->empty());
    EXPECT_LE(requests->size(), std::size_t(line_model_t::failed_checks_for_lost_link));
    // An identification follows another only once the reach has passed between them (less a read
    // wait for when the simulator took each): on a machine too busy to tick within it. Time only
    // grows there, so this bound holds however busy.
    const auto reach = line_timing_t{}.read_wait * (line_model_t::reach_in_read_waits - 1);
    EXPECT_EQ(requests->front().bytes[0], 'V');
    for (std::size_t k = 1; k < requests->size(); ++k) {
        const auto& r = (*requests)[k];
        EXPECT_EQ(r.bytes[0], 'I') << "request " << k;
        if (k > 1) {
            EXPECT_GE(r.at - (*requests)[k - 1].at, reach) << "request " << k;
        }
    }
    EXPECT_GE(requests->size(), 3u);
    EXPECT_EQ(most_waits, 1u);
}

TEST_F(FailingLine, AnImageReadWhoseEveryReplyIsLateFailsAtFortyBadReplies) {
    make_window();
    // Identified at the long wait (identifying is not what this test is about); the read runs at
    // the program's own waits, with word 0 answered on time and every item after it late.
    com_port().set_timing(test_support::generous_line_timing());
    ASSERT_TRUE(open_port(sim_port));
    ASSERT_EQ(port_identification_t{}.ask(), identify_known_family);
    com_port().set_timing(line_timing_t{});
    sim.set_line_failure({sim::line_mode_t::late, 100, 1, 'd'});
    message_box_script_t boxes;
    sim.clear_frames();
    const unsigned sent_before = com_port().requests_sent();
    const unsigned failed_before = com_port().failed_reads();
    form->ReadControllerParameters();

    expect_operation_failed(boxes);
    EXPECT_FALSE(is_connected());
    // Word 0, then the late line: every data read fails, and the barrier after it is sent once and
    // listened for until its reply comes. The read stops at the fortieth failed check, each at
    // most one data request and its barrier. (A busy machine that reads late may find a barrier's
    // reply, or even a late data reply, already there: a request with no failed check of its own,
    // so a request to each failed check is not a promise the program can keep there.)
    const unsigned failed = com_port().failed_reads() - failed_before;
    const unsigned requests = com_port().requests_sent() - sent_before;
    EXPECT_GE(failed, unsigned(line_model_t::failed_checks_for_lost_link));
    EXPECT_LE(requests, 1u + 2u * failed);
    EXPECT_FALSE(writes_anything(controller_requests()));
}

// Three identifications of the connect's own go out; each is the line's barrier, so the tries
// after it listen for its reply until it can no longer come, and only then is the next sent.
TEST_F(FailingLine, ASilentPortIsAskedThreeTimesAtTheReadWaitsPace) {
    sim.set_line_failure({sim::line_mode_t::silent, 0, 0, 'V'});
    make_window();
    message_box_script_t boxes;
    sim.clear_frames();
    const unsigned waits_before = com_port().waits_run_out();
    int identify_pauses = 0;
    set_pause_listener([&identify_pauses](unsigned ms, bool) { identify_pauses += ms == 20; });
    // The window takes its events between the tries: a timer of its own keeps firing.
    int ticks = 0;
    QTimer window_timer;
    QObject::connect(&window_timer, &QTimer::timeout, [&ticks] { ++ticks; });
    window_timer.start(1);
    form->MenuCOM3->trigger();
    window_timer.stop();
    set_pause_listener(nullptr);
    EXPECT_GT(ticks, 0);

    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].caption, "COM 3 (1)");
    EXPECT_EQ(requests_after(0, 'I').size(), 3u);
    // A pause of 20 ms and one read wait each try, and nothing waited for besides: counted, not
    // timed, so that a loaded machine cannot make the spacing look shorter or longer.
    EXPECT_GE(identify_pauses, 3);
    EXPECT_LE(identify_pauses, 3 + 2 * line_model_t::controller_listens);
    EXPECT_EQ(com_port().waits_run_out() - waits_before, unsigned(identify_pauses));
}

}  // namespace

namespace {

// How the line fails in a row of the give-up table.
struct failing_line_case_t {
    const char* name;
    sim::line_mode_t mode;
    int delay_ms;
    bool obd;  // the OBD interface found at connect, then silent
};

std::string case_name(const testing::TestParamInfo<failing_line_case_t>& info) {
    return std::string(info.param.name) + (info.param.obd ? "WithObd" : "");
}

class FailingLineGivenUp : public FailingLine,
                           public testing::WithParamInterface<failing_line_case_t> {};

}  // namespace

// Every failing line is given up at the fortieth failed check, whatever the ticks' timing, with
// nothing sent after it; a barrier's listens are checks without requests. No turn waits on the
// line more than once.
TEST_P(FailingLineGivenUp, AtTheFortiethFailedCheck) {
    const failing_line_case_t& c = GetParam();
    unsigned most_waits = 0;
    const auto requests = requests_until_given_up({c.mode, c.delay_ms, 0, 'V'}, c.obd, most_waits);
    ASSERT_TRUE(requests);
    EXPECT_LE(requests->size(), std::size_t(2 * line_model_t::failed_checks_for_lost_link));
    EXPECT_LE(most_waits, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FailingLineGivenUp,
    testing::ValuesIn(std::vector<failing_line_case_t>{
        {"Silent", sim::line_mode_t::silent, 0, false},
        // Just past the read's wait: 62 ms leaves a loaded machine's scheduler the last word.
        {"Late70", sim::line_mode_t::late, 70, false},
        {"Late100", sim::line_mode_t::late, 100, false},
        {"Late150", sim::line_mode_t::late, 150, false},
        {"Late400", sim::line_mode_t::late, 400, false},
        {"Late1000", sim::line_mode_t::late, 1000, false},
        {"BadSums", sim::line_mode_t::bad_sum, 0, false},
        {"Babbling", sim::line_mode_t::babbling, 0, false},
        {"Silent", sim::line_mode_t::silent, 0, true},
        {"Late100", sim::line_mode_t::late, 100, true},
        {"Late400", sim::line_mode_t::late, 400, true},
        {"BadSums", sim::line_mode_t::bad_sum, 0, true},
        {"Babbling", sim::line_mode_t::babbling, 0, true},
    }),
    case_name);

// A controller silent for thirty-nine polls that answers the fortieth and every one after it is
// kept: the barriers between the polls are answered, and the first poll read in step clears the
// count.
TEST_F(FailingLine, AControllerBackAtTheFortiethPollIsKept) {
    sim.set_obd_interface(false);
    com_port().set_timing(test_support::generous_line_timing());
    connect_window();
    message_box_script_t boxes;
    // Only the unanswered polls fail: a reply a busy machine (or the simulator's jitter) holds
    // back still makes its read, or the line would not be healthy after them.
    com_port().set_timing(test_support::long_late_line_timing());
    sim.clear_frames();
    sim.inject(
        {sim::fault_kind_t::no_reply, line_model_t::failed_checks_for_lost_link - 1, 0, 'V'});
    form->TimerVisualization->start();
    ASSERT_TRUE(run_until([&] {
        return requests_after(0, 'V').size() >=
               std::size_t(line_model_t::failed_checks_for_lost_link + 20);
    }));
    form->TimerVisualization->stop();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(is_connected());
    EXPECT_EQ(bad_reply_count(), 0);
}

namespace {

// Answers every box with Yes, first running `on_box` (the moment the link is given up).
class answer_yes_after_t : public message_box_script_t {
  public:
    explicit answer_yes_after_t(std::function<void()> on_box) : on_box_(std::move(on_box)) {}
    int show(const QString& text, const QString& caption, unsigned flags) override {
        on_box_();
        answer(IDYES);
        return message_box_script_t::show(text, caption, flags);
    }

  private:
    std::function<void()> on_box_;
};

}  // namespace

// A controller a second behind with every reply until a moment after the link is given up, on
// time again from then on while it still owes what was asked before: Yes starts the port search,
// which opens the port again. Whether the port stays closed briefly or longer than a reply can be
// late, the search finds the controller, the image read back is the controller's byte for byte,
// and nothing is written to it.
TEST_F(FailingLine, AControllerThatFellBehindIsFoundAgainByTheSearchAndReadWhole) {
    for (const bool closed_long : {false, true}) {
        SCOPED_TRACE(closed_long ? "closed longer than a reply can be late" : "closed briefly");
        publish(1, "/nonexistent/lantera-port");
        publish(2, "/nonexistent/lantera-port");
        sim.set_obd_interface(false);
        com_port().set_timing(test_support::generous_line_timing());
        connect_window();
        form->SetLastPort(sim_port);
        const std::vector<std::uint8_t> image = sim.image();
        com_port().set_timing(line_timing_t{});
        sim.set_line_failure({sim::line_mode_t::late, 1000, 3, 'V'});
        clock_type::time_point given_up{};
        std::size_t frames_at_yes = 0;
        std::thread on_time_again;
        answer_yes_after_t boxes([&] {
            on_time_again = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                sim.set_line_failure({});
            });
            if (closed_long)
                std::this_thread::sleep_for(line_timing_t{}.read_wait *
                                            (line_model_t::reach_in_read_waits + 1));
            given_up = clock_type::now();
            frames_at_yes = sim.frames().size();
        });
        run_until_polled_again(boxes, frames_at_yes, given_up,
                               closed_long ? "closed long" : "closed briefly");
        if (on_time_again.joinable()) on_time_again.join();
        if (HasFatalFailure()) return;

        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, LinkLostQuestion);
        EXPECT_EQ(bytes_of(parameter_image()), image);
        EXPECT_EQ(sim.image(), image);
        EXPECT_FALSE(writes_anything(controller_requests()));
        form.reset();
        com_port().close();
    }
}

// The installer moves the cable to another car with the adapter left in: a Duro falls silent
// while polled, and a Pikar answers on the same device, either half a second into the silence,
// while the program is still connected, or a moment after the link was given up. After a silence
// nothing but identifications goes out until one is answered, so the Pikar answers nothing but an
// identification before its first identification reply; connected, that reply, unlike the Duro's,
// ends the link at once. Yes starts the port search, which connects the Pikar as itself and reads
// it whole, and nothing of the Duro's image is written into it.
TEST_F(FailingLine, AnotherControllerOnThePortIsFoundByTheSearchAndReadWhole) {
    const struct {
        const char* name;
        bool while_connected;
    } swaps[] = {{"half a second into the silence", true}, {"after the question", false}};
    for (const auto& c : swaps) {
        SCOPED_TRACE(c.name);
        publish(1, "/nonexistent/lantera-port");
        publish(2, "/nonexistent/lantera-port");
        sim.set_identity(sim::type_duro, 0x12);
        sim.set_obd_interface(false);
        com_port().set_timing(test_support::generous_line_timing());
        connect_window();
        ASSERT_TRUE(is_duro_family());
        form->SetLastPort(sim_port);
        com_port().set_timing(line_timing_t{});
        sim.clear_frames();
        sim.set_line_failure({sim::line_mode_t::silent, 0, 3, 'V'});
        std::vector<std::uint8_t> pikar_image;
        const auto plug_in_the_pikar = [&] {
            sim.lose_owed_replies();
            sim.set_param(7, 0x1234);
            sim.set_param(9, 0x0042);
            pikar_image = sim.image();
            sim.set_identity(sim::type_pikar, 0x20);
            sim.set_line_failure({});
        };
        std::size_t at_swap = 0;
        std::thread swap;
        if (c.while_connected) {
            swap = std::thread([&] {
                // The fourth poll is the first the Duro leaves unanswered.
                for (int k = 0; k < 2000 && requests_after(0, 'V').size() < 4; ++k)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                at_swap = sim.frames().size();
                plug_in_the_pikar();
            });
        }
        clock_type::time_point yes{};
        std::size_t frames_at_yes = 0;
        std::size_t frames_at_question = 0;
        answer_yes_after_t boxes([&] {
            frames_at_question = sim.frames().size();
            if (!c.while_connected) {
                at_swap = sim.frames().size();
                swap = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    plug_in_the_pikar();
                });
            }
            yes = clock_type::now();
            frames_at_yes = sim.frames().size();
        });
        run_until_polled_again(boxes, frames_at_yes, yes, std::string("swap ") + c.name);
        if (swap.joinable()) swap.join();
        if (HasFatalFailure()) return;

        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, LinkLostQuestion);
        // Connected, the Pikar's first identification reply ended the link: nothing more was sent
        // before the question.
        if (c.while_connected) {
            EXPECT_EQ(frames_at_question, at_swap + 1);
        }
        EXPECT_TRUE(is_pikar_family());
        EXPECT_EQ(controller_type(), sim::type_pikar);
        EXPECT_EQ(controller_version(), 0x20);
        EXPECT_EQ(bytes_of(parameter_image()), pikar_image);
        EXPECT_EQ(sim.image(), pikar_image);
        const auto frames = sim.frames();
        ASSERT_GT(frames.size(), at_swap);
        // The first request the Pikar took is an identification.
        EXPECT_EQ(frames[at_swap].bytes[0], 'I');
        request_list_t since_swap;
        for (std::size_t k = at_swap; k < frames.size(); ++k)
            if (frames[k].bytes.size() == 6)
                since_swap.emplace_back(frames[k].bytes.begin(), frames[k].bytes.begin() + 4);
        EXPECT_FALSE(writes_anything(since_swap));
        if (c.while_connected) {
            // What it cost from the Pikar's first reply to the main loop's first poll of it.
            const auto polls = requests_after(frames_at_yes, 'V');
            if (polls.size() >= 2)
                std::cout << "swap while connected: "
                          << std::chrono::duration<double>(polls[1] - frames[at_swap].at).count()
                          << " s from the Pikar's first reply to its first live poll\n";
        }
        form.reset();
        com_port().close();
    }
}

// A connect right after one whose identifications went unanswered (the controller not answering
// yet) listens for the one still owed, then asks on its own and connects.
TEST_F(FailingLine, AConnectRightAfterAnUnansweredOneListensThenAsks) {
    sim.set_obd_interface(false);
    sim.set_line_failure({sim::line_mode_t::silent, 0, 0, 'I'});
    make_window();
    message_box_script_t boxes;
    form->MenuCOM3->trigger();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].caption, "COM 3 (1)");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sim.set_line_failure({});
    const std::size_t frames_before = sim.frames().size();
    const auto asked = clock_type::now();
    form->MenuCOM3->trigger();
    const auto connected = clock_type::now();
    EXPECT_TRUE(is_connected());
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
    // The connect's own identifications, before the image read's first request (a line whose
    // replies are held back now and then may need barriers during the read).
    const auto reads = requests_after(frames_before, 'd');
    ASSERT_FALSE(reads.empty());
    std::vector<clock_type::time_point> identifications;
    for (const auto at : requests_after(frames_before, 'I'))
        if (at < reads.front()) identifications.push_back(at);
    ASSERT_EQ(identifications.size(), 1u);
    std::cout << "connect after an unanswered one: "
              << std::chrono::duration<double>(identifications.front() - asked).count()
              << " s to its identification, "
              << std::chrono::duration<double>(connected - asked).count()
              << " s to the image read\n";
}

// A controller with no OBD interface whose every reply has bytes of no reply ahead of it and a
// few milliseconds behind it: the interface's query is never answered, and the controller is
// connected, read whole and polled with no failed read and no identification after the connect.
// Once the line's reach has passed the interface owes nothing: its answer's terminator in a live
// record behind noise (where a spoilt answer would end) is then no reason to fail the read.
TEST_F(FailingLine, AControllerWithNoObdInterfaceAndNoiseAroundItsRepliesIsPolledWhole) {
    sim.set_obd_interface(false);
    // Not even the controller's word that there is none: the query goes unanswered.
    sim.set_obd_loss(sim::obd_loss_t::silent);
    sim::random_faults_t noisy;
    noisy.lead = 1;
    noisy.trailer = 1;
    noisy.trailer_gap_ms = 5;
    sim.set_random_faults(noisy);
    com_port().set_timing(test_support::generous_line_timing());
    connect_window();
    EXPECT_FALSE(obd_interface_present());
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
    // Polled at a wait a late reply still makes, once the reach (in those waits) has passed
    // since the query.
    const line_timing_t polls = test_support::long_late_line_timing();
    com_port().set_timing(polls);
    std::this_thread::sleep_for(polls.read_wait * (line_model_t::reach_in_read_waits + 1));
    // Bytes 3 to 5 of the live record: '%', the interface's terminator.
    sim.set_live_word(1, 0x2525);
    sim.set_live_word(2, 0x2525);
    const std::size_t frames_before = sim.frames().size();
    const unsigned failed_before = com_port().failed_reads();
    form->TimerVisualization->start();
    ASSERT_TRUE(run_until([&] { return requests_after(frames_before, 'V').size() >= 30; }));
    form->TimerVisualization->stop();
    EXPECT_EQ(com_port().failed_reads(), failed_before);
    EXPECT_EQ(requests_after(frames_before, 'I').size(), 0u);
    EXPECT_GT(sim.random_fault_counts(sim::reply_side_t::controller).lead, 250);
    EXPECT_TRUE(is_connected());
}
