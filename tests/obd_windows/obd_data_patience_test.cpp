// How long the OBD protocol window waits for the first OBD data: every move of the progress
// starts the wait again, full progress ends it at once, and a car that stops early counts as
// found only from the enough-progress mark on.
#include "obd_windows/obd_data_patience.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using verdict = obd_data_patience_t::verdict_t;
constexpr int patience = obd_data_patience_t::patience_ticks;

// Ticks with the same progress until the verdict is no longer "waiting"; the number of ticks.
int ticks_until_verdict(obd_data_patience_t& p, int progress, verdict& v) {
    int n = 0;
    do {
        v = p.tick(progress);
        ++n;
    } while (v == verdict::waiting && n < 10 * patience);
    return n;
}

TEST(ObdDataPatience, AStalledCarIsFoundFromEnoughProgressOnAndOtherwiseNotAnswering) {
    struct row_t {
        int progress;
        int ticks;  // until the verdict, from a fresh wait
        verdict v;
    };
    const row_t rows[] = {
        {0, patience, verdict::not_answering},
        {obd_data_patience_t::enough_progress - 1, patience, verdict::not_answering},
        {obd_data_patience_t::enough_progress, patience, verdict::done},
        {99, patience, verdict::done},
        {100, 1, verdict::done},
        {250, 1, verdict::done},  // held to 100
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.progress);
        obd_data_patience_t p;
        verdict v{};
        EXPECT_EQ(ticks_until_verdict(p, r.progress, v), r.ticks);
        EXPECT_EQ(v, r.v);
        EXPECT_EQ(p.progress(), std::min(r.progress, 100));
    }
}

TEST(ObdDataPatience, EveryMoveOfTheProgressStartsTheWaitAgain) {
    obd_data_patience_t p;
    for (int k = 1; k < patience; ++k) ASSERT_EQ(p.tick(10), verdict::waiting);
    // A move back counts as a move too; a value below 0 is held to 0.
    EXPECT_EQ(p.tick(-5), verdict::waiting);
    EXPECT_EQ(p.progress(), 0);
    verdict v{};
    EXPECT_EQ(ticks_until_verdict(p, 0, v), patience - 1);
    EXPECT_EQ(v, verdict::not_answering);

    // A fresh wait after a restart: the last progress is forgotten.
    p.restart();
    EXPECT_EQ(p.progress(), 0);
    EXPECT_EQ(ticks_until_verdict(p, 70, v), patience);
    EXPECT_EQ(v, verdict::done);
}

}  // namespace
