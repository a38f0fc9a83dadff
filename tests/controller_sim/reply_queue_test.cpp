// The simulator's replies leave as from a controller's one serial queue, in the order of their
// requests, whatever holds one back; and its random faults on the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>

#include "sim_pty.h"

namespace sim {
namespace {

bytes_t concat(const std::vector<bytes_t>& pieces) {
    bytes_t out;
    for (const auto& p : pieces) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Controller and OBD interface requests mixed, whose replies do not change from one time to
// the next, all written at once.
const std::vector<bytes_t> mixed_requests = [] {
    std::vector<bytes_t> r;
    for (int i = 1; i <= 4; ++i) {
        const auto item = make_request('d', std::uint8_t(i));
        r.emplace_back(item.begin(), item.end());
        const auto obd = make_obd_request('P', std::uint8_t(0x20 + i % 2 + 1));  // 0x21, 0x22
        r.emplace_back(obd.begin(), obd.end());
    }
    return r;
}();

class ReplyQueue : public SimPty {
  protected:
    void SetUp() override {
        SimPty::SetUp();
        for (int i = 1; i <= 4; ++i) simulator.set_param(i, std::uint16_t(0x1100 * i + i));
    }

    void write_at_once(const std::vector<bytes_t>& requests) {
        const bytes_t all = concat(requests);
        ASSERT_EQ(::write(fd, all.data(), all.size()), ssize_t(all.size()));
    }

    // The replies to the mixed requests as the simulator sends them without a fault.
    bytes_t clean_replies() {
        write_at_once(mixed_requests);
        EXPECT_TRUE(simulator.wait_until_idle(10000));
        return receive(4 * 6 + 2 * 7 + 2 * 8);
    }

    // What came back for requests written at once under random faults.
    struct faulted_t {
        bytes_t replies;
        random_fault_counts_t counts[2];  // by reply_side_t
        std::vector<std::string> notes;
    };

    // Writes the requests at once under the faults and waits until all are taken, then turns the
    // faults off and ends with an identification: what came before its reply.
    faulted_t replies_under(const std::vector<bytes_t>& requests, random_faults_t controller,
                            random_faults_t obd) {
        faulted_t out;
        const std::size_t notes_before = simulator.notes().size();
        simulator.set_random_faults(controller, obd);
        const std::size_t before = simulator.frames().size();
        write_at_once(requests);
        EXPECT_TRUE(simulator.wait_for_frames(before + requests.size(), 10000));
        for (auto side : {reply_side_t::controller, reply_side_t::obd})
            out.counts[std::size_t(side)] = simulator.random_fault_counts(side);
        const auto notes = simulator.notes();
        out.notes.assign(notes.begin() + std::ptrdiff_t(notes_before), notes.end());
        simulator.set_random_faults({}, {});
        send(make_request('I'));
        const bytes_t got = receive_through(fd, identification);
        EXPECT_TRUE(std::equal(identification.rbegin(), identification.rend(), got.rbegin()));
        out.replies.assign(got.begin(), got.end() - std::min(got.size(), identification.size()));
        return out;
    }

    const bytes_t identification{'I', 0x83, 0x12, 0x95, ';'};
};

// Replies held back in every way there is still come in the order of their requests, the
// controller's and the OBD interface's in one order.
TEST_F(ReplyQueue, HeldBackRepliesKeepTheOrderOfTheirRequests) {
    const bytes_t clean = clean_replies();
    ASSERT_EQ(clean.size(), 54u);
    random_faults_t all_held;
    all_held.seed = 7;
    all_held.held = 1;
    all_held.held_max_ms = 300;
    struct case_t {
        const char* name;
        std::function<void(controller_sim_t&)> fault;
    };
    const case_t cases[] = {
        {"a delayed first reply",
         [](controller_sim_t& s) {
             s.inject({fault_kind_t::delay, 1, 200, 'd', 1});
         }},
        {"a delayed OBD reply",
         [](controller_sim_t& s) {
             s.inject({fault_kind_t::delay, 1, 200, 'P', 0x22});
         }},
        {"a split first reply",
         [](controller_sim_t& s) {
             s.inject({fault_kind_t::split, 1, 100, 'd', 1});
         }},
        {"every reply held at random",
         [&](controller_sim_t& s) { s.set_random_faults(all_held, all_held); }},
        {"a late line, every reply held at random",
         [&](controller_sim_t& s) {
             s.set_line_failure({line_mode_t::late, 50, 0, 'V'});
             s.set_random_faults(all_held, all_held);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault(simulator);
        write_at_once(mixed_requests);
        EXPECT_EQ(receive(clean.size()), clean);
        ASSERT_TRUE(simulator.wait_until_idle(10000));
        simulator.set_random_faults({}, {});
        simulator.set_line_failure({});
    }
}

// The requests behind a held reply are taken as they come, not when the reply has gone: all of
// them were logged before its first byte arrived.
TEST_F(ReplyQueue, RequestsAreTakenWhileAReplyIsHeldBack) {
    const bytes_t clean = clean_replies();
    simulator.clear_frames();
    simulator.inject({fault_kind_t::delay, 1, 500, 'd', 1});
    write_at_once(mixed_requests);
    std::optional<std::chrono::steady_clock::time_point> arrived;
    const bytes_t got = receive_until(fd, [&](const bytes_t& so_far) {
        if (!so_far.empty() && !arrived) arrived = std::chrono::steady_clock::now();
        return so_far.size() >= clean.size();
    });
    EXPECT_EQ(got, clean);
    ASSERT_TRUE(arrived);
    const auto frames = simulator.frames();
    ASSERT_EQ(frames.size(), mixed_requests.size());
    EXPECT_LT(frames.back().at, *arrived);
}

// A loaded machine's jitter holds single replies back, and every reply after them with them.
TEST(ReplyQueueJitter, KeepsTheOrderOfTheReplies) {
    const char* was = std::getenv(reply_jitter_t::variable);
    const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
    ::setenv(reply_jitter_t::variable, "300", 1);
    controller_sim_t simulator;
    if (saved)
        ::setenv(reply_jitter_t::variable, saved->c_str(), 1);
    else
        ::unsetenv(reply_jitter_t::variable);
    ASSERT_TRUE(simulator.start());
    const int fd = open_raw(simulator.device_path());
    ASSERT_GE(fd, 0);
    constexpr int count = 60;  // one reply in ten held back: all pass untouched 2 times in 1000
    bytes_t requests, expected;
    for (int i = 0; i < count; ++i) {
        simulator.set_param(i, std::uint16_t(i * 257));
        const auto r = make_request('d', std::uint8_t(i));
        requests.insert(requests.end(), r.begin(), r.end());
        const std::uint8_t b = std::uint8_t(i);
        expected.insert(expected.end(), {'d', b, b, b, std::uint8_t(3 * b), ';'});
    }
    ASSERT_EQ(::write(fd, requests.data(), requests.size()), ssize_t(requests.size()));
    EXPECT_EQ(receive(fd, expected.size()), expected);
    ::close(fd);
}

// Each random fault on the wire, on either side: a lost reply never comes, a garbled one comes
// with its length and terminator and fails its check, noise comes before the reply whole, and a
// held reply comes whole. Each is counted and noted.
TEST_F(ReplyQueue, RandomFaultsDoOnTheWireWhatTheySay) {
    const auto item = make_request('d', 3);
    const auto query = make_obd_request('P', 0x21);
    const bytes_t item_request(item.begin(), item.end()), query_request(query.begin(), query.end());
    const bytes_t item_reply = exchange(item, 6);
    const bytes_t query_reply = exchange(query, 7);
    ASSERT_EQ(item_reply.size(), 6u);
    ASSERT_EQ(query_reply.size(), 7u);

    enum class kind_t { lost, garbled, noise, held };
    struct case_t {
        const char* note;
        kind_t kind;
        long random_fault_counts_t::*count;
    };
    const case_t cases[] = {
        {"lost reply", kind_t::lost, &random_fault_counts_t::lost},
        {"garbled reply", kind_t::garbled, &random_fault_counts_t::garbled},
        {"noise before reply", kind_t::noise, &random_fault_counts_t::noise},
        {"held back 40 ms", kind_t::held, &random_fault_counts_t::held},
    };
    for (const auto side : {reply_side_t::controller, reply_side_t::obd}) {
        const bool obd = side == reply_side_t::obd;
        const bytes_t& request = obd ? query_request : item_request;
        const bytes_t& intact = obd ? query_reply : item_reply;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.note) + (obd ? " (OBD)" : ""));
            random_faults_t faults;
            faults.lost = c.kind == kind_t::lost;
            faults.garbled = c.kind == kind_t::garbled;
            faults.noise = c.kind == kind_t::noise;
            faults.held = c.kind == kind_t::held;
            faults.held_min_ms = faults.held_max_ms = 40;
            const faulted_t got = replies_under({request}, obd ? random_faults_t{} : faults,
                                                obd ? faults : random_faults_t{});
            EXPECT_EQ(got.counts[std::size_t(side)].*c.count, 1);
            EXPECT_EQ(got.counts[1 - std::size_t(side)].*c.count, 0);
            EXPECT_EQ(got.notes,
                      std::vector<std::string>{std::string(c.note) + (obd ? " (OBD)" : "")});
            const bytes_t& wire = got.replies;
            switch (c.kind) {
                case kind_t::lost:
                    EXPECT_TRUE(wire.empty());
                    break;
                case kind_t::garbled:
                    ASSERT_EQ(wire.size(), intact.size());
                    EXPECT_EQ(wire.back(), intact.back());
                    EXPECT_FALSE(check_passes(wire, side));
                    break;
                case kind_t::noise:
                    ASSERT_GT(wire.size(), intact.size());
                    EXPECT_LE(wire.size(), intact.size() + 6);
                    EXPECT_TRUE(std::equal(intact.rbegin(), intact.rend(), wire.rbegin()));
                    break;
                case kind_t::held:
                    EXPECT_EQ(wire, intact);
                    break;
            }
        }
    }
}

// The same seed puts the same faults on the same run of replies, and each side draws on its own:
// the controller's replies fare the same whether OBD replies come between them or not.
TEST_F(ReplyQueue, ASeedReproducesTheFaultsOfEachSide) {
    const random_faults_t faults{11, 0.2, 0.2, 0.2, 0.2, 0, 30};
    random_faults_t obd_faults = faults;
    obd_faults.seed = 12;
    std::vector<bytes_t> mixed, alone;
    for (int k = 0; k < 3; ++k)
        mixed.insert(mixed.end(), mixed_requests.begin(), mixed_requests.end());
    for (const auto& r : mixed)
        if (r.size() == 6) alone.push_back(r);
    struct run_t {
        bytes_t replies;
        std::vector<std::string> notes, controller_notes;
    };
    auto run = [&](const std::vector<bytes_t>& requests) {
        const faulted_t got = replies_under(requests, faults, obd_faults);
        run_t out{got.replies, got.notes, {}};
        for (const auto& n : out.notes)
            if (n.find("(OBD)") == std::string::npos) out.controller_notes.push_back(n);
        return out;
    };
    const run_t first = run(mixed);
    EXPECT_GT(first.controller_notes.size(), 2u);
    EXPECT_GT(first.notes.size(), first.controller_notes.size() + 2);
    const run_t again = run(mixed);
    EXPECT_EQ(again.replies, first.replies);
    EXPECT_EQ(again.notes, first.notes);
    EXPECT_EQ(run(alone).controller_notes, first.controller_notes);
}

}  // namespace
}  // namespace sim
