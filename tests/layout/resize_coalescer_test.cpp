/*
 * Tests resize_coalescer_t, which turns a client's resize events into layout passes: a change sets
 * pending and schedules a pass, a burst waits until the changes stop, settle runs a due pass at
 * once, and while suppressed is set the change stays pending.
 */
#include "layout/resize_coalescer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

namespace {

struct window_t {
    QWidget client;
    bool suppressed = false;
    bool pending = false;
    int passes = 0;
    // The client and both flags are declared first so they exist when the coalescer is built with
    // them.
    resize_coalescer_t coalescer{&client, suppressed, pending, [this] { ++passes; }};

    void size_step(int w, int h) {
        QResizeEvent e(QSize(w, h), client.size());
        QCoreApplication::sendEvent(&client, &e);
    }
};

}  // namespace

// Fifty steps run no pass; settle then runs exactly one and clears pending, and a second settle
// with nothing new runs none.
TEST(ResizeCoalescer, RunsOnePassForManyStepsOfADrag) {
    window_t win;
    for (int i = 0; i < 50; ++i) win.size_step(800 + i, 600 + i);
    EXPECT_EQ(win.passes, 0);
    EXPECT_TRUE(win.pending);
    // A burst waits until the changes stop.
    ASSERT_TRUE(win.coalescer.scheduled());
    EXPECT_GT(win.coalescer.scheduled_in(), 0);
    win.coalescer.settle();
    EXPECT_EQ(win.passes, 1);
    EXPECT_FALSE(win.pending);
    win.coalescer.settle();  // nothing new
    EXPECT_EQ(win.passes, 1);
}

TEST(ResizeCoalescer, ServesALoneChangeAtTheNextTurnOfTheEventLoop) {
    window_t win;
    win.size_step(1024, 768);
    ASSERT_TRUE(win.coalescer.scheduled());
    EXPECT_EQ(win.coalescer.scheduled_in(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(win.passes, 1);
}

// The give-up timer bounds the wait at five seconds if the pass never comes.
TEST(ResizeCoalescer, RunsThePassFromTheEventLoopWhenTheChangesStop) {
    window_t win;
    win.size_step(900, 700);
    QEventLoop loop;
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, &loop, &QEventLoop::quit);
    give_up.start(5000);
    while (win.passes == 0 && give_up.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(win.passes, 1);
}

// Settle runs nothing while suppressed yet keeps pending, so the pass still runs once suppression
// is lifted.
TEST(ResizeCoalescer, KeepsTheChangePendingWhilePassesAreSuppressed) {
    window_t win;
    win.suppressed = true;
    win.size_step(900, 700);
    win.coalescer.settle();
    EXPECT_EQ(win.passes, 0);
    EXPECT_TRUE(win.pending);
    win.suppressed = false;
    win.coalescer.settle();
    EXPECT_EQ(win.passes, 1);
}

TEST(ResizeCoalescer, MovesWithoutASizeChangeRunNothing) {
    window_t win;
    QMoveEvent e(QPoint(10, 10), QPoint(0, 0));
    QCoreApplication::sendEvent(&win.client, &e);
    win.coalescer.settle();
    EXPECT_EQ(win.passes, 0);
    EXPECT_FALSE(win.coalescer.scheduled());
}
