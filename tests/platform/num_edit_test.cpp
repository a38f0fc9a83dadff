/*
 * Checks the numeric edit field: how typed keys are filtered down to digits, one leading sign and
 * one decimal separator, how Enter or leaving the field formats and clamps the text, and when
 * OnValueChange is raised. A fixture owns one field and counts its OnValueChange events. Its
 * helpers set enforced limits or empty the text and then zero the count, so each check sees only
 * the events its own steps raise.
 */
#include "platform/num_edit.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "gui_keys.h"
#include "locale_guard.h"

namespace {

class NumEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every event must come from the fixture's own field; the count is what most tests
        // compare.
        QObject::connect(&edit, &TNumEdit::OnValueChange, [this](TNumEdit* sender) {
            EXPECT_EQ(sender, &edit);
            ++changes;
        });
    }

    // Limits 0 to 100, both enforced.
    void limit_0_100() {
        edit.setValueMin(0);
        edit.setValueMax(100);
        edit.setLimitMin(true);
        edit.setLimitMax(true);
        // Setting limits can itself clamp and raise an event, so the count is reset after them.
        changes = 0;
    }
    void clear() {
        edit.setText(QString());
        changes = 0;
    }

    // Declared before edit, so the guard is built first and destroyed after the field.
    c_locale_guard locale_;
    TNumEdit edit;
    int changes = 0;
};

TEST_F(NumEdit, StartsAtZeroWithoutAnEvent) {
    TNumEdit fresh;
    EXPECT_EQ(fresh.text(), QStringLiteral("0"));
    EXPECT_EQ(fresh.ValueFormat(), QStringLiteral("#0"));
    EXPECT_FALSE(fresh.LimitMin());
    EXPECT_EQ(changes, 0);
}

struct typing_case_t {
    const char* name;
    bool sign, decimals, limits;
    const char* keys;  // '\r' Enter, '\b' Backspace
    const char* shown;
    int events;
};

TEST_F(NumEdit, FiltersTypingAndLimitsOnEnter) {
    // Each case that ends with Enter raises exactly one event, clamped or not; the others raise
    // none. Worked cases: 250 with limits 0 to 100 shows 100, -5 shows 0, and 1,5 with decimals
    // shows 1.5.
    const typing_case_t cases[] = {
        {"above the limit", false, false, true, "250\r", "100", 1},
        {"inside the limits", false, false, true, "50\r", "50", 1},
        {"letters are dropped", false, false, false, "a1b2", "12", 0},
        {"backspace works", false, false, false, "123\b", "12", 0},
        {"no sign allowed", false, false, false, "-5", "5", 0},
        {"sign at the start", true, false, false, "-5", "-5", 0},
        {"sign not at the start", true, false, false, "5-", "5", 0},
        {"second sign", true, false, false, "--5", "-5", 0},
        {"below the limit", true, false, true, "-5\r", "0", 1},
        {"no decimals allowed", false, false, false, "1.5", "15", 0},
        {"decimals allowed", false, true, false, "1.5", "1.5", 0},
        {"comma becomes the separator", false, true, false, "1,5", "1.5", 0},
        {"second separator", false, true, false, "1.5.2", "1.52", 0},
        {"ctrl characters", false, false, false,
         "1\x16\x03"
         "2",
         "12", 0},
        {"huge without limits", false, false, false, "123456789012\r", "123456789012", 1},
    };
    for (const typing_case_t& c : cases) {
        edit.setAllowSign(c.sign);
        edit.setAllowDouble(c.decimals);
        edit.setValueFormat(c.decimals ? QStringLiteral("#0.0") : QStringLiteral("#0"));
        edit.setLimitMin(false);
        edit.setLimitMax(false);
        if (c.limits) limit_0_100();
        clear();
        type_keys(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.name;
        EXPECT_EQ(changes, c.events) << c.name;
    }
}

TEST_F(NumEdit, RefusesASecondSignEvenAtTheStart) {
    edit.setAllowSign(true);
    edit.setText(QStringLiteral("-5"));
    // With the cursor before the existing minus, a second minus is still refused.
    edit.setCursorPosition(0);
    type_keys(&edit, QStringLiteral("-"));
    EXPECT_EQ(edit.text(), QStringLiteral("-5"));
    // Replacing the selected sign is allowed.
    edit.setSelection(0, 1);
    type_keys(&edit, QStringLiteral("-"));
    EXPECT_EQ(edit.text(), QStringLiteral("-5"));
}

TEST_F(NumEdit, AcceptsASeparatorThatReplacesTheSelectedOne) {
    edit.setAllowDouble(true);
    edit.setText(QStringLiteral("1.5"));
    edit.setSelection(1, 1);
    type_keys(&edit, QStringLiteral(","));
    EXPECT_EQ(edit.text(), QStringLiteral("1.5"));
    // Here the selection holds the digit, not the separator, so a typed point would be a second
    // separator and is refused.
    edit.setSelection(0, 1);
    type_keys(&edit, QStringLiteral("."));
    EXPECT_EQ(edit.text(), QStringLiteral("1.5"));
}

TEST_F(NumEdit, TypesTheLocaleSeparator) {
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    edit.setAllowDouble(true);
    edit.setValueFormat(QStringLiteral("#0.00"));
    clear();
    // Under the Polish locale a typed point shows as a comma, and Enter reformats 2,5 to the two
    // decimals of #0.00.
    type_keys(&edit, QStringLiteral("2.5\r"));
    EXPECT_EQ(edit.text(), QStringLiteral("2,50"));
    EXPECT_EQ(edit.Value(), 2.5L);
}

TEST_F(NumEdit, LeavingTheFieldActsLikeEnter) {
    limit_0_100();
    edit.setValueAsInt(40);
    changes = 0;
    // Each of these two reasons counts as leaving and raises an event, although 40 needs no
    // clamping.
    focus_out(&edit, Qt::TabFocusReason);
    EXPECT_EQ(changes, 1);
    focus_out(&edit, Qt::MouseFocusReason);
    EXPECT_EQ(changes, 2);
}

TEST_F(NumEdit, AnotherWindowOrAPopupTakingTheFocusIsNotLeaving) {
    limit_0_100();
    type_keys(&edit, QStringLiteral("500"));
    focus_out(&edit, Qt::ActiveWindowFocusReason);
    focus_out(&edit, Qt::PopupFocusReason);
    EXPECT_EQ(changes, 0);
    // The start text 0 stays in front of the typed digits, and without Enter or leaving nothing
    // clamps 500 to 100.
    EXPECT_EQ(edit.text(), QStringLiteral("0500"));
}

TEST_F(NumEdit, WritingFromCodeRaisesTheEventOnlyWhenClamping) {
    limit_0_100();
    edit.setValueAsInt(150);
    EXPECT_EQ(edit.text(), QStringLiteral("100"));
    EXPECT_EQ(changes, 1);
    edit.setValueAsInt(50);
    EXPECT_EQ(edit.text(), QStringLiteral("50"));
    EXPECT_EQ(changes, 1);
    // -1 lies below the minimum 0, so it is clamped and raises the second event.
    edit.setValue(-1);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_EQ(changes, 2);
}

TEST_F(NumEdit, TighteningALimitClampsTheShownValue) {
    limit_0_100();
    edit.setValueAsInt(80);
    edit.setValueMax(60);
    EXPECT_EQ(edit.text(), QStringLiteral("60"));
    EXPECT_EQ(changes, 1);
    // Limits that are not enforced only reformat.
    edit.setLimitMax(false);
    edit.setValueMax(10);
    EXPECT_EQ(edit.text(), QStringLiteral("60"));
    EXPECT_EQ(changes, 1);
}

TEST_F(NumEdit, KeepsTheMinimumNotAboveTheMaximum) {
    edit.setValueMax(100);
    // A minimum of 200, above the maximum 100, is held at 100; then a maximum of 50, below that
    // minimum, leaves the maximum at 100.
    edit.setValueMin(200);
    EXPECT_EQ(edit.ValueMin(), 100.0L);
    edit.setValueMax(50);
    EXPECT_EQ(edit.ValueMax(), 100.0L);
}

TEST_F(NumEdit, TurningDecimalsOffRoundsTheShownValue) {
    edit.setAllowDouble(true);
    edit.setValueFormat(QStringLiteral("#0.0"));
    edit.setValue(12.6L);
    EXPECT_EQ(edit.Value(), 12.6L);
    edit.setAllowDouble(false);
    EXPECT_EQ(edit.ValueFormat(), QStringLiteral("#0"));
    // Switching decimals off sets the format to #0, which rounds 12.6 to 13 in the text.
    EXPECT_EQ(edit.text(), QStringLiteral("13"));
}

TEST_F(NumEdit, ReadsTextThatIsNoNumberAsZero) {
    for (const char* text : {"", "-", ".", "-.", "-,", "abc", "1-2"}) {
        edit.setText(QString::fromLatin1(text));
        EXPECT_EQ(edit.Value(), 0.0L) << text;
        EXPECT_EQ(edit.ValueAsInt(), 0) << text;
    }
    edit.setText(QStringLiteral("12.5"));
    EXPECT_EQ(edit.Value(), 12.5L);
    // ValueAsInt gives 0 for text with a fraction, while Value reads 12.5.
    EXPECT_EQ(edit.ValueAsInt(), 0);
}

}  // namespace
