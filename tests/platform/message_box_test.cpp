/*
 * Tests message_box, which shows a box with text, caption and flags and returns an ID-style
 * answer. While a message_box_script_t is in scope, it records each call and returns its queued
 * answers in order, falling back to the flags' default button once the queue is empty. Scripts
 * nest: the inner one takes every call until it is destroyed. The last test runs with no script,
 * so a real QMessageBox appears and is answered from the event loop.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace {

struct flags_case_t {
    unsigned flags;
    int answer;
};

// Each pair gives the flags and the answer expected from Enter or from an unscripted call. 0x24
// defaults to yes, while 0x124 defaults to no.
const flags_case_t flag_cases[] = {
    {0x00, IDOK}, {0x10, IDOK}, {0x30, IDOK}, {0x40, IDOK}, {0x24, IDYES}, {0x124, IDNO},
};

TEST(MessageBox, ScriptRecordsEveryBoxAndAnswersInTurn) {
    message_box_script_t script;
    // answer returns the script, so calls chain. Answers are used first in, first out.
    script.answer(IDNO).answer(IDYES);
    EXPECT_EQ(message_box(QStringLiteral("Run autodetection?"), QStringLiteral("Link"), 0x24),
              IDNO);
    EXPECT_EQ(message_box(QStringLiteral("Again?"), QString(), 0x124), IDYES);
    // The queue is empty by now, so this call gets 0x40's default button, IDOK.
    EXPECT_EQ(message_box(QStringLiteral("Done"), QStringLiteral("Info"), 0x40), IDOK);
    ASSERT_EQ(script.calls().size(), 3u);
    EXPECT_EQ(script.calls()[0].text, QStringLiteral("Run autodetection?"));
    EXPECT_EQ(script.calls()[1].caption, QString());
    EXPECT_EQ(script.calls()[2].flags, 0x40u);
    EXPECT_EQ(script.pending_answers(), 0u);
}

TEST(MessageBox, UnscriptedBoxesGetTheirDefaultButton) {
    message_box_script_t script;
    for (const flags_case_t& c : flag_cases)
        EXPECT_EQ(message_box(QStringLiteral("t"), QStringLiteral("c"), c.flags), c.answer)
            << c.flags;
}

TEST(MessageBox, ScriptsNestAndRestoreTheOuterOne) {
    message_box_script_t outer;
    {
        message_box_script_t inner;
        // Only the inner script records this call; the outer one sees nothing of it.
        message_box(QStringLiteral("inner"), QString(), 0);
        EXPECT_EQ(inner.calls().size(), 1u);
    }
    message_box(QStringLiteral("outer"), QString(), 0);
    ASSERT_EQ(outer.calls().size(), 1u);
    EXPECT_EQ(outer.calls()[0].text, QStringLiteral("outer"));
}

// The application's own box: Enter presses the default button; the title is the caption.
TEST(MessageBox, TheRealBoxAnswersEnterWithItsDefaultButton) {
    for (const flags_case_t& c : flag_cases) {
        QString title = QStringLiteral("unset");
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // message_box blocks in the box's own event loop, so Enter is sent from a zero-delay timer
        // that fires once the box is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            icon = box->icon();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(box, &enter);
        });
        EXPECT_EQ(message_box(QStringLiteral("text"), QString(), c.flags), c.answer) << c.flags;
        // An empty caption gives the box an empty window title.
        EXPECT_EQ(title, QString());
        // The 0xF0 bits of the flags choose the icon; any other value in those bits gives none.
        const QMessageBox::Icon expected = (c.flags & 0xF0) == 0x10   ? QMessageBox::Critical
                                           : (c.flags & 0xF0) == 0x20 ? QMessageBox::Question
                                           : (c.flags & 0xF0) == 0x30 ? QMessageBox::Warning
                                           : (c.flags & 0xF0) == 0x40 ? QMessageBox::Information
                                                                      : QMessageBox::NoIcon;
        EXPECT_EQ(icon, expected) << c.flags;
    }
}

}  // namespace
