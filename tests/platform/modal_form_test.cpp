#include "platform/modal_form.h"

#include <gtest/gtest.h>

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
    end_modal_if_visible(&f, mrCancel);
    f.EndModal(mrOk);
    EXPECT_EQ(finished, 0);
    end_modal_if_visible(nullptr, mrCancel);
}

}  // namespace
