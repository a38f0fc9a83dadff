/*
 * Checks the value dialog built around a number field with Save and Cancel buttons: its control
 * names and size, and how typing, Enter, Esc, the buttons and end_modal_if_visible decide what
 * ShowModal returns and which value the field keeps. Each test sets caption, sign, format and
 * limits through prepare, schedules keys or clicks with when_shown, then reads the field after
 * ShowModal returns.
 */
#include "platform/modify_value_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "gui_keys.h"
#include "platform/num_edit.h"
#include "support/when_shown.h"

namespace {

// The caller's steps: caption, field settings, start value; then shown modally.
void prepare(TModifyValueForm& form, int min, int max, int start) {
    form.setWindowTitle(QStringLiteral("Value"));
    form.NumEditValue->setAllowSign(true);
    form.NumEditValue->setAllowDouble(false);
    form.NumEditValue->setValueFormat(QStringLiteral("#0"));
    form.NumEditValue->setValueMin(min);
    form.NumEditValue->setValueMax(max);
    form.NumEditValue->setValueAsInt(start);
}

TEST(ModifyValueForm, NamesItsControls) {
    TModifyValueForm form;
    EXPECT_EQ(form.objectName(), QStringLiteral("ModifyValueForm"));
    for (const char* name : {"LabelValue", "NumEditValue", "ButtonSave", "ButtonCancel"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form.size(), QSize(233, 74));
    EXPECT_TRUE(form.NumEditValue->LimitMin());
    EXPECT_TRUE(form.NumEditValue->LimitMax());
    // Save being the default button is what lets Enter in the field confirm the dialog.
    EXPECT_TRUE(form.ButtonSave->isDefault());
}

TEST(ModifyValueForm, EnterConfirmsTheTypedValueHeldInsideTheLimits) {
    TModifyValueForm form;
    prepare(form, -25, 50, 10);
    // The start value is selected on show, so the typed 80 replaces 10, and Enter clamps it to the
    // maximum 50 before the dialog ends with mrOk.
    when_shown(&form, [&] { type_keys(form.NumEditValue, QStringLiteral("80\r")); });
    ASSERT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.NumEditValue->ValueAsInt(), 50);
}

TEST(ModifyValueForm, TypingReplacesTheSelectedStartValue) {
    TModifyValueForm form;
    prepare(form, -25, 50, 12);
    when_shown(&form, [&] {
        type_keys(form.NumEditValue, QStringLiteral("-7"));
        form.ButtonSave->click();
    });
    ASSERT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.NumEditValue->ValueAsInt(), -7);
}

TEST(ModifyValueForm, SaveLimitsTextThatIsNoNumber) {
    TModifyValueForm form;
    prepare(form, 5, 50, 12);
    when_shown(&form, [&] {
        // A lone minus reads as no number; Save still limits it, so the field ends at the minimum
        // 5.
        form.NumEditValue->setText(QStringLiteral("-"));
        form.ButtonSave->click();
    });
    ASSERT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.NumEditValue->ValueAsInt(), 5);
}

TEST(ModifyValueForm, EscAndCancelReturnCancel) {
    for (bool esc : {true, false}) {
        TModifyValueForm form;
        prepare(form, -25, 50, 10);
        when_shown(&form, [&] {
            if (esc)
                type_keys(form.NumEditValue, QString(QChar(27)));  // as a keyboard sends it
            else
                form.ButtonCancel->click();
        });
        EXPECT_EQ(form.ShowModal(), mrCancel) << esc;
    }
}

TEST(ModifyValueForm, ALostLinkCancelsTheDialog) {
    TModifyValueForm form;
    prepare(form, -25, 50, 10);
    when_shown(&form, [&] {
        type_keys(form.NumEditValue, QStringLiteral("33"));
        // Ending from outside wins over the typed value and returns mrCancel.
        end_modal_if_visible(&form, mrCancel);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

}  // namespace
