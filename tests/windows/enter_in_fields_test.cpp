// Every numeric field of every dialog, on each family's factory settings: Enter takes the typed
// number exactly as leaving the field does, whatever button the dialog holds. A dialog whose
// Enter pressed some other button (a preset, say) would show that button's value instead.
#include <gtest/gtest.h>

#include <QDialog>
#include <cmath>

#include "one_language_tour.h"
#include "platform/gui_keys.h"
#include "platform/num_edit.h"
#include "shell/program_folder.h"
#include "window_pictures/window_tour.h"

namespace {

// A number the field takes as typed: one above its value, or one below where that is past its
// upper limit.
QString typed_number(const TNumEdit* e) {
    long double v = std::floor(e->Value()) + 1;
    if (e->LimitMax() && v > e->ValueMax()) v = std::ceil(e->Value()) - 1;
    return QString::number(static_cast<long long>(v));
}

struct entry_t {
    QString shown;
    int changes = 0;    // OnValueChange raised by the field
    bool open = false;  // the dialog still shows
};

// Types `number` into the field, then ends the entry with Enter or by moving the focus away.
entry_t enter_number(QDialog* dialog, TNumEdit* e, const QString& number, bool by_enter) {
    if (!dialog->isVisible()) dialog->show();  // Enter may have ended it through its default
    // Moving the focus here ends the entry in the field before, which may raise this field's
    // floor: counted from the typing on.
    e->setFocus();
    e->selectAll();
    int changes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(e, &TNumEdit::OnValueChange, [&changes] { ++changes; });
    type_keys(e, number);
    if (by_enter)
        press_key(e, Qt::Key_Return, QStringLiteral("\r"));
    else
        focus_out(e, Qt::TabFocusReason);
    QObject::disconnect(counting);
    return {e->text(), changes, dialog->isVisible()};
}

class EnterInFields : public ::testing::TestWithParam<const char*> {};

TEST_P(EnterInFields, GivesTheSameValueAsLeavingTheField) {
    program_folder_t scratch;
    const window_tour_t tour = one_language_tour(GetParam(), {800, 600});
    int fields = 0;
    QStringList errors;
    EXPECT_TRUE(tour_windows(
        tour,
        [&](const window_stop_t& stop) {
            auto* dialog = qobject_cast<QDialog*>(stop.widget);
            if (!dialog) return;
            for (TNumEdit* e : dialog->findChildren<TNumEdit*>()) {
                if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
                SCOPED_TRACE((stop.window + " " + e->objectName()).toStdString());
                const QString number = typed_number(e);
                const entry_t entered = enter_number(dialog, e, number, true);
                const entry_t left = enter_number(dialog, e, number, false);
                EXPECT_EQ(entered.shown.toStdString(), left.shown.toStdString());
                EXPECT_EQ(left.changes, 1);
                // A dialog's own default button (OK) may end the entry once more as it closes.
                if (entered.open)
                    EXPECT_EQ(entered.changes, 1);
                else
                    EXPECT_GE(entered.changes, 1);
                ++fields;
            }
        },
        &errors))
        << errors.join('\n').toStdString();
    // The axis editor alone has seventeen.
    EXPECT_GE(fields, 17);
}

INSTANTIATE_TEST_SUITE_P(Families, EnterInFields, ::testing::Values("duro", "pikar"));

}  // namespace
