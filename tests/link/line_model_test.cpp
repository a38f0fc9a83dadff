// The line's step rule driven by tables of events, one table for each kind of line: no port, no
// clock. After each event the table states whether each side is in step, what a data read counted
// as, and the ctl's count of failed checks.
#include "link/line_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/frames.h"

namespace {

constexpr auto ctl = line_side_t::controller;  // the controller
constexpr auto ifc = line_side_t::obd;         // the OBD interface

const std::string identity_frame = "I\x83\x12\x95;";
const std::string interface_answer = std::string("S \x24\x43\x02\x85%", 7);

enum class event_t {
    read,
    unasked,
    failed_read_bytes,
    barrier_found,
    barrier_failed,
    barrier_sent
};

struct row_t {
    event_t event;
    line_side_t side = ctl;
    read_end_t how = read_end_t::valid;
    std::string bytes;  // unasked, or dropped before a barrier's reply
    // What must hold after the event.
    bool good = false;  // a read's answer
    bool controller_in_step = true;
    bool obd_in_step = true;
    int count = 0;
};

row_t data_read(line_side_t side, read_end_t how, bool good, bool c, bool o, int count) {
    return {event_t::read, side, how, {}, good, c, o, count};
}
row_t unasked(const std::string& bytes, bool c, bool o, int count) {
    return {event_t::unasked, ctl, {}, bytes, false, c, o, count};
}
// The side's barrier reply found, with what came before it.
row_t found(line_side_t side, const std::string& dropped, bool c, bool o, int count) {
    return {event_t::barrier_found, side, {}, dropped, false, c, o, count};
}
// The bytes of a read that failed.
row_t failed_read(const std::string& bytes, bool c, bool o, int count) {
    return {event_t::failed_read_bytes, ctl, {}, bytes, false, c, o, count};
}
row_t sent(line_side_t side, bool c, bool o, int count) {
    return {event_t::barrier_sent, side, {}, {}, false, c, o, count};
}
row_t failed(line_side_t side, bool c, bool o, int count) {
    return {event_t::barrier_failed, side, {}, {}, false, c, o, count};
}

constexpr auto whole = read_end_t::valid;
constexpr auto spoilt = read_end_t::bad;
constexpr auto cut_short = read_end_t::short_read;

const std::uint8_t* bytes_of(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

void play(line_model_t& model, const std::vector<row_t>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        const row_t& r = rows[i];
        switch (r.event) {
            case event_t::read:
                EXPECT_EQ(model.data_read_ended(r.side, r.how), r.good);
                break;
            case event_t::unasked:
                model.bytes_unasked(bytes_of(r.bytes), r.bytes.size());
                break;
            case event_t::failed_read_bytes:
                model.failed_read_bytes(bytes_of(r.bytes), r.bytes.size());
                break;
            case event_t::barrier_found: {
                const std::string came = r.bytes + model.barrier(r.side);
                EXPECT_TRUE(model.barrier_reply_in(r.side, bytes_of(came), came.size()));
                break;
            }
            case event_t::barrier_sent:
                model.barrier_sent(r.side);
                break;
            case event_t::barrier_failed:
                model.barrier_failed(r.side);
                break;
        }
        EXPECT_EQ(model.in_step(ctl), r.controller_in_step);
        EXPECT_EQ(model.in_step(ifc), r.obd_in_step);
        EXPECT_EQ(model.failed_checks(), r.count);
    }
}

struct line_case_t {
    const char* name;
    std::vector<row_t> rows;
};

}  // namespace

TEST(LineModel, KeepsEachKindOfLineInStepOnlyThroughItsBarrier) {
    const std::string obd_reply = "R\x01\x05\x7B%";
    const line_case_t cases[] = {
        {"healthy: every reply read in step is good",
         {data_read(ctl, whole, true, true, true, 0), data_read(ifc, whole, true, true, true, 0),
          data_read(ctl, whole, true, true, true, 0)}},
        {"a lost reply costs the barrier and the retry",
         {data_read(ctl, cut_short, false, false, true, 1), found(ctl, "", true, true, 1),
          data_read(ctl, whole, true, true, true, 0)}},
        {"noise before a reply: the rest of it comes unasked and the barrier drops it",
         {data_read(ctl, spoilt, false, false, true, 1), unasked("\x12\x95;", false, true, 1),
          found(ctl, "d\x01\x12", true, true, 1), data_read(ctl, whole, true, true, true, 0)}},
        {"bytes that start no reply of either side change nothing, in step or out",
         {unasked("\x01\x02\x03", true, true, 0), unasked("\x00\xFF;%", true, true, 0),
          data_read(ctl, whole, true, true, true, 0),
          data_read(ifc, cut_short, false, true, false, 0), unasked("\x00\xFF;", true, false, 0),
          found(ifc, "", true, true, 0)}},
        {"the barrier's own reply late: the earlier barrier's reply can only fail a data read",
         {data_read(ctl, cut_short, false, false, true, 1), failed(ctl, false, true, 2),
          found(ctl, identity_frame, true, true, 2), data_read(ctl, spoilt, false, false, true, 3),
          found(ctl, identity_frame, true, true, 3), data_read(ctl, whole, true, true, true, 0)}},
        {"a spontaneous controller frame between polls: a valid read after it is not trusted",
         {data_read(ctl, whole, true, true, true, 0), unasked("e\x01\x02\x03\x06;", false, true, 0),
          data_read(ctl, whole, false, false, true, 1)}},
        {"a stray frame of the OBD interface while the controller is in step puts only the "
         "interface out of step",
         {unasked(obd_reply, true, false, 0), data_read(ctl, whole, true, true, false, 0),
          data_read(ifc, whole, false, true, false, 0), found(ifc, "", true, true, 0),
          data_read(ifc, whole, true, true, true, 0)}},
        {"bytes that may hold both sides' replies put both out of step",
         {unasked("dS", false, false, 0)}},
        {"a ctl barrier that drops an OBD reply puts the interface out of step",
         {data_read(ctl, cut_short, false, false, true, 1),
          found(ctl, "S\x19\x00\x00\x00\x01%", true, false, 1),
          data_read(ctl, whole, true, true, false, 0)}},
        {"an OBD barrier that drops a ctl reply puts the ctl out of step",
         {data_read(ifc, cut_short, false, true, false, 0), found(ifc, "V\x01\x02", false, true, 0),
          failed(ctl, false, true, 1), found(ctl, "", true, true, 1)}},
        {"a ctl barrier found behind the interface's barrier reply brings both in step",
         {data_read(ifc, cut_short, false, true, false, 0), sent(ifc, true, false, 0),
          data_read(ctl, cut_short, false, false, false, 1),
          found(ctl, "d\x01" + interface_answer, true, true, 1)}},
        {"an OBD reply after the interface's barrier reply keeps the interface out of step",
         {data_read(ifc, cut_short, false, true, false, 0), sent(ifc, true, false, 0),
          data_read(ctl, cut_short, false, false, false, 1),
          found(ctl, interface_answer + obd_reply, true, false, 1)}},
        {"a barrier's reply in a failed read of the other side counts as found there",
         {data_read(ctl, cut_short, false, false, true, 1), sent(ctl, false, true, 1),
          data_read(ifc, spoilt, false, false, false, 1),
          failed_read("S\x19" + identity_frame, true, false, 1),
          data_read(ctl, whole, true, true, false, 0)}},
        {"a failed read judges no side whose barrier reply it does not hold",
         {data_read(ifc, spoilt, false, true, false, 0), failed_read("d\x01V", true, false, 0)}},
        {"OBD failures never count toward the ctl's link",
         {data_read(ifc, cut_short, false, true, false, 0), failed(ifc, true, false, 0),
          data_read(ifc, spoilt, false, true, false, 0)}},
    };
    for (const line_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        line_model_t model;
        model.set_barrier(ctl, identity_frame);
        model.set_barrier(ifc, interface_answer);
        // Both sides in use: each was asked lately.
        model.request_sent(ctl);
        model.request_sent(ifc);
        play(model, c.rows);
    }
}

TEST(LineModel, LosesTheLinkAtTheFortiethFailedCheckAndNotBefore) {
    line_model_t model;
    model.set_barrier(ctl, identity_frame);
    // A silent line: the first read, then barriers that never come back.
    model.data_read_ended(ctl, cut_short);
    for (int i = 2; i < line_model_t::failed_checks_for_lost_link; ++i) {
        model.barrier_failed(ctl);
        ASSERT_FALSE(model.link_lost()) << i;
    }
    EXPECT_EQ(model.failed_checks(), 39);
    // Thirty-nine, then a healthy line: the barrier alone does not clear the count, the data
    // reply read in step does.
    EXPECT_TRUE(model.barrier_reply_in(ctl, bytes_of(identity_frame), identity_frame.size()));
    EXPECT_EQ(model.failed_checks(), 39);
    EXPECT_TRUE(model.data_read_ended(ctl, whole));
    EXPECT_EQ(model.failed_checks(), 0);

    for (int i = 0; i < line_model_t::failed_checks_for_lost_link; ++i)
        model.data_read_ended(ctl, spoilt);
    EXPECT_TRUE(model.link_lost());
    // The count stops at its limit rather than wrapping back under forty.
    for (int i = 0; i < 300; ++i) model.barrier_failed(ctl);
    EXPECT_EQ(model.failed_checks(), line_model_t::count_limit);
    EXPECT_TRUE(model.link_lost());
    model.clear_failed_checks();
    EXPECT_FALSE(model.link_lost());
}

TEST(LineModel, ALinkGivenUpStaysLostUntilItsCountStartsAgain) {
    line_model_t model;
    model.lose_link();
    EXPECT_TRUE(model.link_lost());
    EXPECT_TRUE(model.data_read_ended(ctl, whole));
    EXPECT_TRUE(model.link_lost());
    model.clear_failed_checks();
    EXPECT_FALSE(model.link_lost());
}

TEST(LineModel, AResetLineIsInStepWithNoBarrierKnown) {
    line_model_t model;
    model.set_barrier(ctl, identity_frame);
    model.set_barrier(ifc, interface_answer);
    model.data_read_ended(ctl, cut_short);
    model.data_read_ended(ifc, cut_short);
    model.reset();
    EXPECT_TRUE(model.in_step(ctl));
    EXPECT_TRUE(model.in_step(ifc));
    EXPECT_TRUE(model.barrier(ctl).empty());
    EXPECT_TRUE(model.barrier(ifc).empty());
}

// Both barriers' replies in one burst, in either order: each is its own side's, whatever bytes it
// holds (this interface's software version reads as a controller's reply code).
TEST(LineModel, BarrierRepliesFoundTogetherAreEachTheirSides) {
    const std::string answer_with_a_code = std::string("S d\x43\x02\xC9%", 7);
    for (const std::string& came :
         {identity_frame + answer_with_a_code, answer_with_a_code + identity_frame}) {
        line_model_t model;
        model.set_barrier(ctl, identity_frame);
        model.set_barrier(ifc, answer_with_a_code);
        for (line_side_t side : {ctl, ifc}) {
            model.data_read_ended(side, cut_short);
            model.barrier_sent(side);
        }
        model.bytes_unasked(bytes_of(came), came.size());
        EXPECT_TRUE(model.in_step(ctl));
        EXPECT_TRUE(model.in_step(ifc));
    }
}

// Read waits spent closed are listens that heard nothing; once they cover the reach, the line
// starts afresh, with no barrier known.
TEST(LineModel, AReopenedLineKeepsWhatItOwesWithinTheReach) {
    const long reach = line_model_t::reach_in_read_waits;
    const struct {
        long closed;  // read waits
        bool sends_barrier;
        bool in_step;
    } cases[] = {{0, false, false}, {reach - 1, true, false}, {reach, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        line_model_t model;
        model.set_barrier(ctl, identity_frame);
        model.data_read_ended(ctl, cut_short);
        model.barrier_sent(ctl);
        model.listened(ctl);
        model.closed();
        model.read_waits_passed(c.closed);
        model.reopened();
        EXPECT_EQ(model.sends_barrier(ctl), c.sends_barrier);
        EXPECT_EQ(model.in_step(ctl), c.in_step);
        EXPECT_EQ(model.barrier(ctl).empty(), c.in_step);
    }
}

// Switching the interface off forgets its barrier only when nothing of it is owed.
TEST(LineModel, ForgetsASideOnlyWhenItOwesNothing) {
    line_model_t model;
    model.set_barrier(ifc, interface_answer);
    model.data_read_ended(ifc, cut_short);
    model.forget(ifc);
    EXPECT_FALSE(model.in_step(ifc));
    EXPECT_EQ(model.barrier(ifc), interface_answer);
    EXPECT_TRUE(model.barrier_reply_in(ifc, bytes_of(interface_answer), interface_answer.size()));
    model.forget(ifc);
    EXPECT_TRUE(model.barrier(ifc).empty());
}

// The identification is answered by nothing else: a whole, checked identification reply is the
// reply of the one out, whoever sends it, and one unlike the reply known tells of another
// controller (the link ends until a connect takes it). A reply that fails its check is nobody's.
TEST(LineModel, AnIdentificationsWholeReplyTellsWhoIsOnTheLine) {
    const std::string pikar = "I\x44\x20\x64;";
    const std::string bad_sum = "I\x44\x20\x65;";
    const struct {
        const char* name;
        std::string came;
        bool in_step;
        bool another;
    } cases[] = {
        {"the same controller", "\x01" + identity_frame, true, false},
        {"another controller", "\x01" + pikar, true, true},
        {"the known reply behind another's", pikar + identity_frame, true, false},
        {"a reply failing its check", bad_sum, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line_model_t model;
        model.set_barrier(ctl, identity_frame, whole_controller_reply_length, true);
        model.data_read_ended(ctl, cut_short);
        model.barrier_sent(ctl);
        model.bytes_unasked(bytes_of(c.came), c.came.size());
        EXPECT_EQ(model.in_step(ctl), c.in_step);
        EXPECT_EQ(model.another_controller(), c.another);
        EXPECT_EQ(model.link_lost(), c.another);
        EXPECT_EQ(model.barrier(ctl), c.another ? pikar : identity_frame);
        // Taken by a connect, it is the barrier known from then on.
        model.set_barrier(ctl, model.barrier(ctl), whole_controller_reply_length, true);
        EXPECT_FALSE(model.link_lost());
    }
    // Only the known interface answer is the interface's barrier reply.
    line_model_t model;
    model.set_barrier(ifc, interface_answer);
    model.barrier_sent(ifc);
    const std::string other_answer = std::string("S \x25\x43\x02\x86%", 7);
    EXPECT_FALSE(model.barrier_reply_in(ifc, bytes_of(other_answer), other_answer.size()));
}

// A side asked nothing for its listens' reach owes nothing: it is in step with no barrier out,
// and bytes of its reply codes that nobody asked for put it out of step only while it may still
// owe a reply. A side never asked owes nothing from the start.
TEST(LineModel, ASideAskedNothingForItsReachOwesNothing) {
    const std::string status_code = "S\x01\x02";
    for (line_side_t side : {ctl, ifc}) {
        SCOPED_TRACE(side == ctl ? "controller" : "interface");
        const long reach = line_model_t::reach_in_read_waits;
        const std::string codes = side == ctl ? "d\x01\x02" : status_code;
        line_model_t model;
        model.set_barrier(ctl, identity_frame);
        model.set_barrier(ifc, interface_answer);
        model.bytes_unasked(bytes_of(codes), codes.size());
        EXPECT_TRUE(model.in_step(side));
        model.read_waits_passed(3);
        model.data_read_ended(side, cut_short);
        model.barrier_sent(side);
        model.read_waits_passed(reach - 1);
        EXPECT_FALSE(model.in_step(side));
        EXPECT_TRUE(model.barrier_out(side));
        model.read_waits_passed(1);
        EXPECT_TRUE(model.in_step(side));
        EXPECT_FALSE(model.barrier_out(side));
        EXPECT_FALSE(model.may_owe(side));
        model.bytes_unasked(bytes_of(codes), codes.size());
        EXPECT_TRUE(model.in_step(side));
        // Asked again, it may owe again.
        model.request_sent(side);
        model.bytes_unasked(bytes_of(codes), codes.size());
        EXPECT_FALSE(model.in_step(side));
    }
}

// Who the controller is, is known only from an identification answered since the controller
// side was last silent: a failed read of it, a failed barrier or a close ends it, owing nothing
// does not bring it back, and the interface's failures do not touch it.
TEST(LineModel, KnowsTheControllerOnlyFromAnIdentificationAnsweredSinceItsLastSilence) {
    const long reach = line_model_t::reach_in_read_waits;
    line_model_t model;
    EXPECT_FALSE(model.knows_controller());
    model.set_barrier(ctl, identity_frame, whole_controller_reply_length, true);
    EXPECT_TRUE(model.knows_controller());
    const struct {
        const char* name;
        std::function<void(line_model_t&)> silence;
    } silences[] = {
        {"a read that heard nothing", [](line_model_t& m) { m.data_read_ended(ctl, cut_short); }},
        {"a read that heard a bad reply",
         [](line_model_t& m) { m.data_read_ended(ctl, read_end_t::bad); }},
        {"a failed barrier",
         [](line_model_t& m) {
             m.barrier_sent(ctl);
             m.barrier_failed(ctl);
         }},
        {"a close and a reopen at once",
         [](line_model_t& m) {
             m.closed();
             EXPECT_TRUE(m.reopened());
         }},
    };
    for (const auto& c : silences) {
        SCOPED_TRACE(c.name);
        c.silence(model);
        EXPECT_FALSE(model.knows_controller());
        // The reach passes: the controller owes nothing and is in step, and still not known.
        model.read_waits_passed(reach);
        EXPECT_TRUE(model.in_step(ctl));
        EXPECT_FALSE(model.may_owe(ctl));
        EXPECT_FALSE(model.knows_controller());
        EXPECT_TRUE(model.sends_barrier(ctl));
        // The interface's failures tell nothing of the controller.
        model.barrier_sent(ctl);
        EXPECT_TRUE(model.barrier_reply_in(ctl, bytes_of(identity_frame), identity_frame.size()));
        EXPECT_TRUE(model.knows_controller());
        model.data_read_ended(ifc, cut_short);
        model.barrier_failed(ifc);
        EXPECT_TRUE(model.knows_controller());
        EXPECT_TRUE(model.data_read_ended(ctl, read_end_t::valid));
        EXPECT_TRUE(model.knows_controller());
    }
}

// Beside a side that owes nothing but the reply to a barrier sent to it in step, a read passes
// over noise; a frame taken behind noise fails only where it may lie inside that reply, spoilt in
// its code byte: the side's terminator stands in it where the reply would end. A side that may
// still owe a data reply lets no read pass over anything.
TEST(LineModel, PassesOverNoiseBesideASideOwingOnlyItsBarriersReply) {
    line_model_t model;
    model.barrier_sent(ifc);
    model.barrier_failed(ifc);  // the first query, unanswered
    model.expect_barrier_reply_length(ifc, 7);
    EXPECT_TRUE(model.passes_over_noise());
    const std::string plain = "d\x00\x12\x34\x46;";
    const std::string inside = "d\x1F\x20%d;";  // an answer's tail, then a reply's head
    const struct {
        const char* name;
        std::size_t passed;
        std::string frame;
        bool may_lie_inside;
    } cases[] = {
        {"nothing passed over", 0, inside, false},
        {"a reply behind noise", 3, plain, false},
        {"the terminator where the answer would end", 3, inside, true},
        {"too few bytes passed over to hold its head", 2, inside, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.may_lie_in_barrier_reply(c.passed, bytes_of(c.frame), c.frame.size()),
                  c.may_lie_inside)
            << c.name;
    }
    model.data_read_ended(ifc, cut_short);
    EXPECT_FALSE(model.passes_over_noise());
}

TEST(LineModel, FindsTheLastWholeCopyOfAFrame) {
    const struct {
        std::string bytes;
        std::size_t at;  // npos: none
    } cases[] = {
        {identity_frame, 0},
        {"\x01\x02" + identity_frame, 2},
        {"d\x01\x02\x05\x08;" + identity_frame + identity_frame, 11},
        {identity_frame + "I\x83\x12", 0},      // the second copy is not whole yet
        {"I\x83\x12\x96;", std::string::npos},  // a sum one off is not the frame
        {"", std::string::npos},
    };
    for (const auto& c : cases) {
        const std::size_t n = c.bytes.size();
        const std::size_t found = line_model_t::find_last(bytes_of(c.bytes), n, identity_frame);
        EXPECT_EQ(found, c.at == std::string::npos ? n : c.at) << testing::PrintToString(c.bytes);
    }
}

TEST(LineModel, ListensForTheBarrierOutBeforeSendingAnother) {
    line_model_t model;
    model.set_barrier(ctl, identity_frame);
    model.data_read_ended(ctl, cut_short);
    EXPECT_TRUE(model.sends_barrier(ctl));
    model.barrier_sent(ctl);
    model.barrier_failed(ctl);
    // Two barriers out could not be told apart: the one out is listened for first.
    for (int i = 0; i < line_model_t::listens_before_new_barrier(ctl); ++i) {
        EXPECT_FALSE(model.sends_barrier(ctl)) << i;
        model.listened(ctl);
        model.barrier_failed(ctl);
    }
    EXPECT_TRUE(model.sends_barrier(ctl));
    model.barrier_sent(ctl);
    // A spoilt reply cannot come again.
    model.barrier_spoilt(ctl);
    EXPECT_TRUE(model.sends_barrier(ctl));
    model.barrier_sent(ctl);
    // Found among what came, with a reply of its side after it: out of step again, and the next
    // attempt sends.
    const std::string came = "\x01" + identity_frame + "d\x01";
    EXPECT_TRUE(model.barrier_reply_in(ctl, bytes_of(came), came.size()));
    EXPECT_FALSE(model.in_step(ctl));
    EXPECT_FALSE(model.barrier_out(ctl));
    EXPECT_FALSE(model.barrier_reply_in(ctl, bytes_of("d\x01\x02"), 3));
}

TEST(LineModel, JudgesASpoiltBarrierReplyOnlyWhereAReplyMayStart) {
    const struct {
        std::string bytes;
        bool spoilt;
    } cases[] = {
        {"I\x83", true},                // cut short after its first bytes
        {"\x05I\x83\x12\x96;", true},   // whole, with another sum
        {"I\x01\x12\x95;", true},       // first and last bytes in place
        {"I\x84\x12\x96;", true},       // whole and good, but not the frame read at connect
        {"I\x83\x12\x95\x3C", true},    // another terminator, its head in place
        {"d\x01\x02\x03\x06;", false},  // a data reply
        {"\x01\x02\x03", false},        // noise
        {"I", false},                   // one byte tells nothing
        // Whole data replies whose data hold the frame's first bytes, the last one followed by
        // the head of the barrier's reply.
        {"d\x49\x01\x02\x4c;", false},
        {"d\x49\x83\x01\xCD;t\x01\x49\x83\xCD;", false},
        {"d\x49\x83\x01\xCD;I\x83", true},
    };
    line_model_t model;
    model.set_barrier(ctl, identity_frame, whole_controller_reply_length);
    for (const auto& c : cases) {
        EXPECT_EQ(model.holds_spoilt_barrier_reply(ctl, bytes_of(c.bytes), c.bytes.size()),
                  c.spoilt)
            << testing::PrintToString(c.bytes);
    }
}
