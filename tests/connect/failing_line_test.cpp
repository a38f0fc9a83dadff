// A line that fails while the window works with it: a controller that falls silent while polled,
// one whose every reply comes late during the whole-image read, a port where nothing answers the
// identification. The link is given up at the pace of the read waits, and the window keeps
// running its events meanwhile.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "connect_fixture.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/pause.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The longest time between two runs of the event loop while it watches, seen by a 10 ms timer.
class event_loop_gaps_t {
  public:
    event_loop_gaps_t() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start(10);
    }
    qint64 longest_ms() const { return longest_; }
    void restart() {
        longest_ = 0;
        since_.restart();
    }

  private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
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
    // Runs the event loop until done holds (the window's timer ticking), at most a minute.
    static bool run_until(const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (done()) loop.quit();
        });
        check.start(5);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }
    // Connects with the OBD interface found or not (at the long wait: connecting is not what
    // these tests are about), then lets the line fail from the next request on and runs the
    // window at the program's own waits until the link-lost question. The live polls sent
    // meanwhile, as the simulator took them.
    std::vector<clock_type::time_point> polls_until_given_up(sim::line_failure_t failure, bool obd,
                                                             event_loop_gaps_t& gaps) {
        sim.set_obd_interface(obd);
        com_port().set_timing(test_support::generous_line_timing());
        connect_window();
        EXPECT_EQ(obd_active(), obd);
        message_box_script_t boxes;
        boxes.answer(IDNO);  // no search for another port afterwards
        com_port().set_timing(line_timing_t{});
        sim.clear_frames();
        if (obd) sim.set_obd_loss(sim::obd_loss_t::silent);
        sim.set_line_failure(failure);
        gaps.restart();
        form->TimerVisualization->start();
        EXPECT_TRUE(run_until([&] { return !boxes.calls().empty(); }));
        form->TimerVisualization->stop();
        if (boxes.calls().empty()) return {};
        EXPECT_EQ(boxes.calls()[0].text, LinkLostQuestion);
        EXPECT_FALSE(is_connected());
        return requests_after(0, 'V');
    }
    static double ms(clock_type::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }
};

// Generous beside the 5 s an installer may wait: a loaded machine delays ticks, not their count.
constexpr double give_up_bound_ms = 10000;
// Generous beside the 100 ms asked of the window (bench/failing_line.sh measures that on a quiet
// machine): a wait on the line that kept the window's events out would take 240 ms or more.
constexpr qint64 gap_bound_ms = 230;

TEST_F(FailingLine, ASilentControllerIsGivenUpAfterFortyUnansweredPolls) {
    event_loop_gaps_t gaps;
    const auto polls = polls_until_given_up({sim::line_mode_t::silent, 0, 0, 'V'}, false, gaps);
    // Every poll went unanswered, forty in all.
    ASSERT_EQ(polls.size(), std::size_t(bad_replies_for_lost_link));
    EXPECT_LT(ms(polls.back() - polls.front()), give_up_bound_ms);
    EXPECT_LT(gaps.longest_ms(), gap_bound_ms);
}

TEST_F(FailingLine, AnImageReadWhoseEveryReplyIsLateFailsAtFortyBadReplies) {
    make_window();
    // Identified at the long wait (identifying is not what this test is about); the read runs at
    // the program's own waits, with word 0 answered on time and every item after it late.
    com_port().set_timing(test_support::generous_line_timing());
    ASSERT_TRUE(open_port(sim_port));
    ASSERT_EQ(identify_once(), identify_known_family);
    com_port().set_timing(line_timing_t{});
    sim.set_line_failure({sim::line_mode_t::late, 100, 1, 'd'});
    message_box_script_t boxes;
    event_loop_gaps_t gaps;
    sim.clear_frames();
    form->ReadControllerParameters();
    const auto failed_at = clock_type::now();

    expect_operation_failed(boxes);
    EXPECT_FALSE(is_connected());
    const auto frames = sim.frames();
    const auto first_late = std::find_if(frames.begin(), frames.end(), [](const auto& f) {
        return f.bytes[0] == 'd' && f.bytes[1] != 0;
    });
    ASSERT_NE(first_late, frames.end());
    const auto before_late = static_cast<std::size_t>(first_late - frames.begin());
    // A late reply never counts as on time, even where it holds the item's own value: the read
    // stops at the bad replies' count (a read more or two where the last may have been on time).
    ASSERT_TRUE(sim.wait_for_frames(before_late + bad_replies_for_lost_link, 30000));
    const std::size_t late_reads = sim.frames().size() - before_late;
    EXPECT_LE(late_reads, std::size_t(bad_replies_for_lost_link + 3));
    EXPECT_LT(ms(failed_at - first_late->at), give_up_bound_ms);
    EXPECT_LT(gaps.longest_ms(), gap_bound_ms);
    EXPECT_FALSE(writes_anything(controller_requests()));
}

TEST_F(FailingLine, ASilentPortIsIdentifiedThreeTimesAtTheReadWaitsPace) {
    set_pauses_skipped(false);  // the pause before each identification is part of the spacing
    sim.set_line_failure({sim::line_mode_t::silent, 0, 0, 'V'});
    make_window();
    message_box_script_t boxes;
    event_loop_gaps_t gaps;
    sim.clear_frames();
    form->MenuCOM3->trigger();

    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].caption, "COM 3 (1)");
    const auto tries = requests_after(0, 'I');
    ASSERT_EQ(tries.size(), 3u);
    // A pause of 20 ms and one read wait apart; no wait for a late reply comes between. The
    // simulator stamps a request when its thread takes it: the first stamp may come late, so
    // the spacing is held over both gaps together.
    const double spacing_ms = 20 + ms(com_port().timing().read_wait);
    EXPECT_GE(ms(tries[2] - tries[0]), 2 * spacing_ms - 15);
    for (std::size_t k = 1; k < tries.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(ms(tries[k] - tries[k - 1]), spacing_ms + 200);
    }
    EXPECT_LT(gaps.longest_ms(), gap_bound_ms);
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

// Every failing line is given up at the fortieth failed live poll, whatever the ticks' timing: a
// reply that may be the late answer to the poll before never counts as on time. Where the
// fortieth was such a reply, the decision waits until nothing is owed, a few polls more at most.
TEST_P(FailingLineGivenUp, AtTheFortiethFailedPoll) {
    const failing_line_case_t& c = GetParam();
    event_loop_gaps_t gaps;
    const auto polls = polls_until_given_up({c.mode, c.delay_ms, 0, 'V'}, c.obd, gaps);
    ASSERT_GE(polls.size(), std::size_t(bad_replies_for_lost_link));
    EXPECT_LE(polls.size(), std::size_t(bad_replies_for_lost_link + 3));
    EXPECT_LT(ms(polls.back() - polls.front()), c.obd ? give_up_bound_ms * 1.6 : give_up_bound_ms);
    EXPECT_LT(gaps.longest_ms(), gap_bound_ms);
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

// A controller silent for thirty-nine polls that answers the fortieth and every one after it on
// time is kept: the fortieth answer may look like the late reply of a poll before, and the
// decision waits until nothing is owed.
TEST_F(FailingLine, AControllerBackAtTheFortiethPollIsKept) {
    sim.set_obd_interface(false);
    com_port().set_timing(test_support::generous_line_timing());
    connect_window();
    message_box_script_t boxes;
    com_port().set_timing(line_timing_t{});
    sim.clear_frames();
    sim.inject({sim::fault_kind_t::no_reply, bad_replies_for_lost_link - 1, 0, 'V'});
    form->TimerVisualization->start();
    ASSERT_TRUE(run_until([&] {
        return requests_after(0, 'V').size() >= std::size_t(bad_replies_for_lost_link + 20);
    }));
    form->TimerVisualization->stop();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(is_connected());
    // Replies a busy machine held back may have come late since.
    EXPECT_LT(bad_reply_count(), bad_replies_for_lost_link);
}
