// The line's timing model driven by tables of events and times, one table for each kind of line:
// no port, no clock. Each row happens at its time in ms; an ask row states what the model must
// answer, a read row what the reply must count as.
#include "link/line_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using time_point = line_model_t::time_point;

time_point at(int ms) {
    return time_point{} + std::chrono::hours(1) + milliseconds(ms);
}

// Requests by name: "V" the live record, "I" the identification, "d<n>" an item read, "S" the OBD
// interface's status query, "R<n>" an OBD PID.
struct request_t {
    std::string bytes;
    std::uint8_t code;
    std::size_t size;
};
request_t request(const std::string& name) {
    switch (name[0]) {
        case 'V':
            return {name, 'V', 67};
        case 'I':
            return {name, 'I', 5};
        case 'd':
            return {name, 'd', 6};
        case 'S':
            return {name, 'S', 12};
        default:
            return {name, 'R', 0};
    }
}

enum class step_t { ask, send, read, stray, waited };
constexpr auto goes_now = line_action_t::send_now;
constexpr auto leaves = line_action_t::leave_turn;
constexpr auto waits_until = line_action_t::wait_until;

struct row_t {
    int ms;
    step_t step;
    std::string name;  // ask, send
    line_caller_t caller = line_caller_t::tick;
    line_action_t::kind_t action = goes_now;
    int until_ms = -1;  // a wait's end
    read_end_t how = read_end_t::valid;
    reply_verdict_t verdict = reply_verdict_t::on_time;
    std::size_t bytes = 0;  // stray
};

row_t ask_at(int ms, std::string name, line_caller_t caller, line_action_t::kind_t action,
             int until_ms = -1) {
    return {ms, step_t::ask, std::move(name), caller, action, until_ms};
}
row_t sent_at(int ms, std::string name, line_caller_t caller = line_caller_t::tick) {
    return {ms, step_t::send, std::move(name), caller};
}
row_t read_at(int ms, read_end_t how, reply_verdict_t verdict) {
    row_t r{ms, step_t::read, {}};
    r.how = how;
    r.verdict = verdict;
    return r;
}
row_t stray_at(int ms, std::size_t bytes) {
    row_t r{ms, step_t::stray, {}};
    r.bytes = bytes;
    return r;
}
row_t waited_at(int ms) {
    return {ms, step_t::waited, {}};
}

constexpr auto as_tick = line_caller_t::tick;
constexpr auto as_deciding = line_caller_t::deciding_tick;
constexpr auto as_command = line_caller_t::command;
constexpr auto as_item = line_caller_t::item;
constexpr auto as_confirmation = line_caller_t::confirmation;
constexpr auto whole_valid = read_end_t::valid;
constexpr auto whole_bad = read_end_t::bad;
constexpr auto came_short = read_end_t::short_read;
constexpr auto counts_on_time = reply_verdict_t::on_time;
constexpr auto counts_late = reply_verdict_t::late;
constexpr auto counts_failed = reply_verdict_t::failed;

void run(const std::vector<row_t>& rows) {
    line_model_t model;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const row_t& r = rows[k];
        SCOPED_TRACE(testing::Message() << "row " << k << " at " << r.ms << " ms");
        switch (r.step) {
            case step_t::ask: {
                const request_t q = request(r.name);
                const line_action_t a = model.before_request(at(r.ms), q.bytes, q.code, r.caller);
                EXPECT_EQ(a.kind, r.action);
                if (r.until_ms >= 0) {
                    EXPECT_EQ(a.until, at(r.until_ms));
                }
                break;
            }
            case step_t::send: {
                const request_t q = request(r.name);
                model.request_sent(at(r.ms), q.bytes, q.code, q.size, r.caller);
                break;
            }
            case step_t::read:
                EXPECT_EQ(model.read_ended(at(r.ms), r.how), r.verdict);
                break;
            case step_t::stray:
                model.bytes_thrown_away(at(r.ms), r.bytes);
                break;
            case step_t::waited:
                model.waited();
                break;
        }
    }
}

}  // namespace

// A silent controller: the live poll goes out every tick (its own late reply would hold the same
// record) and every one fails; a different request leaves the tick's turn, a command waits for the
// owed reply's window.
TEST(LineModel, SilentLine) {
    run({
        ask_at(0, "V", as_tick, goes_now),
        sent_at(0, "V"),
        read_at(61, came_short, counts_failed),
        ask_at(100, "V", as_tick, goes_now),
        sent_at(100, "V"),
        read_at(161, came_short, counts_failed),
        ask_at(200, "V", as_tick, goes_now),
        // Another reply code cannot be taken for the record.
        ask_at(200, "S", as_tick, goes_now),
        ask_at(200, "I", as_command, goes_now),
        sent_at(200, "V"),
        read_at(261, came_short, counts_failed),
        // The identification's own earlier try: the same request goes at once.
        sent_at(300, "I"),
        read_at(361, came_short, counts_failed),
        ask_at(361, "I", as_command, goes_now),
    });
}

// Every reply comes 150 ms late, each in the read of the poll after its own: it holds the same
// record but never counts as on time; while a lost link is decided, the poll waits until nothing
// is owed, and the stray reply that comes meanwhile is seen.
TEST(LineModel, LateLine) {
    run({
        sent_at(0, "V"),
        read_at(61, came_short, counts_failed),
        sent_at(100, "V"),
        read_at(150, whole_valid, counts_late),  // the first poll's reply
        sent_at(200, "V"),
        read_at(250, whole_valid, counts_late),
        // A as_deciding poll leaves its turn while any record is owed (the last until 500 ms).
        ask_at(300, "V", as_deciding, leaves),
        // The last owed record comes as a stray: nothing is owed once the line is quiet again.
        stray_at(350, 67),
        ask_at(360, "V", as_deciding, leaves),
        ask_at(371, "V", as_deciding, goes_now),
    });
}

// A controller silent for a while that answers again on time: its answers may be late replies of
// the polls before and count as late while those are remembered; the poll that decides a lost
// link waits until nothing is owed in the late window (the link keeps the controller when its
// answers then come with no stray reply between them).
TEST(LineModel, SilentThenAnsweringLine) {
    run({
        sent_at(0, "V"),
        read_at(61, came_short, counts_failed),
        sent_at(100, "V"),
        read_at(161, came_short, counts_failed),
        sent_at(200, "V"),
        read_at(201, whole_valid,
                counts_late),  // on time really, but the two polls before are owed
        ask_at(300, "V", as_deciding, leaves),
        ask_at(400, "V", as_deciding, leaves),
        ask_at(500, "V", as_deciding, goes_now),  // the owed replies are given up by now
        sent_at(500, "V"),
        read_at(501, whole_valid, counts_late),
        // Once the lost replies are no longer remembered, an answer is on time again.
        sent_at(4600, "V"),
        read_at(4601, whole_valid, counts_on_time),
    });
}

// Whole replies with bad sums: nothing is owed, but a command waits for a moment of quiet before
// it goes; a turn of the main loop does not (the rest of a bad reply only fails another check).
TEST(LineModel, BadSumLine) {
    run({
        sent_at(0, "V"),
        read_at(13, whole_bad, counts_failed),
        ask_at(14, "V", as_tick, goes_now),
        ask_at(14, "R12", as_tick, goes_now),
        ask_at(14, "I", as_command, waits_until, 33),
        ask_at(33, "I", as_command, goes_now),
    });
}

// A babbling line: bytes keep coming, each batch pushes the quiet further away.
TEST(LineModel, BabblingLine) {
    run({
        sent_at(0, "V"),
        read_at(6, whole_bad, counts_failed),
        stray_at(8, 12),
        ask_at(10, "I", as_command, waits_until, 28),
        stray_at(20, 12),
        ask_at(22, "I", as_command, waits_until, 40),
        ask_at(22, "V", as_tick, goes_now),
        // Nor does any other kind of request of a turn: none keeps the line to itself.
        ask_at(22, "S", as_tick, goes_now),
    });
}

// The OBD interface silent, the controller answering: the interface's owed status reply cannot be
// taken for the live record, so the live poll goes on at once and counts on time; the next OBD
// turn asks its status again (the same request).
TEST(LineModel, SilentObdInterface) {
    run({
        sent_at(0, "S"),
        read_at(61, came_short, counts_failed),
        ask_at(100, "V", as_tick, goes_now),
        sent_at(100, "V"),
        read_at(113, whole_valid, counts_on_time),
        ask_at(300, "S", as_tick, goes_now),
        // A PID's reply could be taken for another PID's: a turn leaves while one is owed.
        sent_at(300, "R12"),
        read_at(361, came_short, counts_failed),
        ask_at(361, "R13", as_tick, leaves),
        ask_at(361, "R12", as_tick, goes_now),
        ask_at(601, "R13", as_tick, goes_now),
    });
}

// An item whose reply is late once: the retry waits for it (thrown away when it comes) and is
// answered on time, one retry.
TEST(LineModel, ItemLateOnce) {
    run({
        sent_at(0, "d20"),
        read_at(61, came_short, counts_failed),
        ask_at(66, "d20", as_item, waits_until, 300),
        stray_at(150, 6),
        ask_at(150, "d20", as_item, goes_now),
        waited_at(150),
        sent_at(150, "d20"),
        read_at(151, whole_valid, counts_on_time),
        // The next item goes once the line has been quiet after the stray reply.
        ask_at(156, "d21", as_item, waits_until, 170),
        ask_at(170, "d21", as_item, goes_now),
    });
}

// An item read that keeps failing: the image read waits twice in the run, then reads in the
// shadow of the failed item, where a valid reply may be that item's and must be confirmed by a
// read with nothing owed (a confirmation, too, only waits within the allowance).
TEST(LineModel, ItemInTheShadowOfAnother) {
    run({
        sent_at(0, "d20"),
        read_at(61, came_short, counts_failed),
        ask_at(66, "d20", as_item, waits_until, 300),
        waited_at(300),
        sent_at(300, "d20"),
        read_at(361, came_short, counts_failed),
        ask_at(366, "d20", as_item, waits_until, 600),
        waited_at(600),
        sent_at(600, "d20"),
        read_at(661, came_short, counts_failed),
        ask_at(666, "d21", as_item, goes_now),  // the allowance is spent
        sent_at(666, "d21"),
        read_at(700, whole_valid, counts_late),
        ask_at(705, "d21", as_confirmation, goes_now),
    });
    run({
        sent_at(0, "d20"),
        read_at(61, came_short, counts_failed),
        sent_at(66, "d21"),
        read_at(100, whole_valid, counts_late),
        // Its own reply is owed in place of the other item's, as long as that one would be:
        // the confirmation waits for that window.
        ask_at(105, "d21", as_confirmation, waits_until, 300),
        ask_at(300, "d21", as_confirmation, goes_now),
        sent_at(300, "d21"),
        // Its own earlier reply is still remembered: late, but the item's own value.
        read_at(301, whole_valid, counts_late),
    });
}

// One item never answered: the items after it are read in the shadow of its lost replies and
// confirmed. A confirmation read in a shadow only remembered does not put the next item in a
// fresh late window, so the read goes on without waiting.
TEST(LineModel, ItemsAfterALostOne) {
    run({
        sent_at(0, "d20"),
        read_at(61, came_short, counts_failed),
        waited_at(300),
        sent_at(300, "d20"),
        read_at(361, came_short, counts_failed),
        waited_at(600),
        sent_at(600, "d20"),
        read_at(661, came_short, counts_failed),
        ask_at(1000, "d21", as_item, goes_now),
        sent_at(1000, "d21"),
        read_at(1001, whole_valid, counts_on_time),
        ask_at(1002, "d21", as_confirmation, goes_now),
        sent_at(1002, "d21", as_confirmation),
        read_at(1003, whole_valid, counts_late),
        ask_at(1004, "d22", as_item, goes_now),
        // The lost replies are forgotten in their time: then nothing needs confirming.
        sent_at(4700, "d22"),
        read_at(4701, whole_valid, counts_on_time),
        ask_at(4702, "d23", as_item, goes_now),
    });
}

// A line later than the late window: each reply lands in a read long after its poll's window.
// A poll that reads one where the lost replies are only remembered still owes its own, so the
// next deciding poll waits for it.
TEST(LineModel, LineLaterThanTheWindow) {
    run({
        sent_at(0, "V"),
        read_at(61, came_short, counts_failed),
        sent_at(100, "V"),
        read_at(161, came_short, counts_failed),
        ask_at(500, "V", as_deciding, goes_now),
        sent_at(500, "V", as_deciding),
        read_at(501, whole_valid, counts_late),
        ask_at(600, "V", as_deciding, leaves),
        ask_at(801, "V", as_deciding, goes_now),
    });
}
