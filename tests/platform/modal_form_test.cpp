/*
 * Checks the modal dialog base through a small form whose OK button ends it with mrOk and whose
 * Cancel button, registered as the cancel button, counts its clicks and ends with mrCancel. Most
 * tests hand an action to when_shown and then call ShowModal, which returns only once that action
 * or a button ends the dialog. The click counter tells a Cancel click apart from other ways of
 * ending with mrCancel.
 */
#include "platform/modal_form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "gui_keys.h"
#include "support/when_shown.h"

namespace {

struct form_t : TModalForm {
    form_t() {
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        set_modal_result(ok, mrOk);
        set_cancel_button(cancel);
        // The counter shows whether mrCancel came through this button, as with Esc, or from
        // end_modal_if_visible, which leaves it at zero.
        QObject::connect(cancel, &QPushButton::clicked, [this] {
            ++cancel_clicks;
            EndModal(mrCancel);
        });
    }
    QPushButton* ok;
    QPushButton* cancel;
    int cancel_clicks = 0;
};

TEST(ModalForm, HasNoCloseButton) {
    form_t f;
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(ModalForm, EscRunsTheCancelButton) {
    form_t f;
    when_shown(&f, [&] { press_key(&f, Qt::Key_Escape); });
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(f.cancel_clicks, 1);
}

TEST(ModalForm, EscDoesNothingWhileCancelIsDisabled) {
    form_t f;
    // With Cancel disabled, Esc must neither click it nor close the form, so OK is clicked inside
    // the action to let ShowModal return.
    f.cancel->setEnabled(false);
    when_shown(&f, [&] {
        press_key(&f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        f.ok->click();
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(f.cancel_clicks, 0);
}

TEST(ModalForm, RefusesToBeClosedByTheWindowManager) {
    form_t f;
    when_shown(&f, [&] {
        // close() reports refusal and the form stays shown; only the OK click ends it.
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
        f.ok->click();
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
}

TEST(ModalForm, ALostLinkEndsTheOpenDialogWithCancel) {
    form_t f;
    QPointer<QDialog> current = &f;
    when_shown(&f, [&] { end_modal_if_visible(current, mrCancel); });
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(f.cancel_clicks, 0);
}

TEST(ModalForm, EndingAHiddenDialogRaisesNothing) {
    form_t f;
    int finished = 0;
    QObject::connect(&f, &QDialog::finished, [&] { ++finished; });
    // On a form never shown, neither call emits finished, and a null pointer is accepted without
    // effect.
    end_modal_if_visible(&f, mrCancel);
    f.EndModal(mrOk);
    EXPECT_EQ(finished, 0);
    end_modal_if_visible(nullptr, mrCancel);
}

// Enter in a field presses only a button the dialog made its default, never the first button
// after the field; a button with the focus answers Enter itself.
TEST(ModalForm, EnterPressesOnlyTheDeclaredDefaultOrTheFocusedButton) {
    struct case_t {
        const char* what;
        bool ok_default;
        bool focus_on_preset;
        int presets;  // clicks of the button after the field
        bool open;
    };
    // With no default, Enter in the field does nothing and the form stays open; with OK as default
    // it closes the form; with the focus on the preset, the preset gets one click and the form
    // stays open although OK is still the default.
    for (const case_t& c : {case_t{"no default", false, false, 0, true},
                            case_t{"OK the default", true, false, 0, false},
                            case_t{"focus on the preset", true, true, 1, true}}) {
        SCOPED_TRACE(c.what);
        form_t f;
        auto* field = new QLineEdit(&f);
        auto* preset = new QPushButton(QStringLiteral("Preset"), &f);
        int presets = 0;
        QObject::connect(preset, &QPushButton::clicked, [&] { ++presets; });
        // The field first in the focus chain, the preset next, as in a dialog of points above
        // its preset buttons.
        QWidget::setTabOrder(field, preset);
        QWidget::setTabOrder(preset, f.ok);
        f.ok->setDefault(c.ok_default);
        f.show();
        QWidget* target = c.focus_on_preset ? static_cast<QWidget*>(preset) : field;
        target->setFocus();
        press_key(target, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(presets, c.presets);
        EXPECT_EQ(f.isVisible(), c.open);
        EXPECT_EQ(f.cancel_clicks, 0);
    }
}

}  // namespace
