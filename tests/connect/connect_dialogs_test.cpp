// The connection dialogs in the states an installer meets them in: the car data to look at and
// to edit, the last-port question, the port search; in English and in Polish. Nothing leaves
// its parent, no control lies on another, every text fits.
#include <gtest/gtest.h>

#include "connect_fixture.h"
#include "shell/car_data_form.h"
#include "shell/com_port_forms.h"
#include "support/layout_faults.h"

namespace {

class ConnectDialogs : public ConnectTest {
  protected:
    // Shows the dialog without a modal loop and checks it as shown.
    static void check(QDialog* dialog, const QString& where) {
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_GT(dialog->width(), 200) << where.toStdString();
        test_support::report_layout_faults(test_support::window_layout_faults(dialog, where));
        dialog->hide();
    }
};

TEST_F(ConnectDialogs, FitInEveryStateInBothLanguages) {
    connect_window();
    auto* car = dialog<TCarDataForm>(dialog_id::CarDataForm);
    auto* last = dialog<TChooseLastCOMForm>(dialog_id::ChooseLastCOMForm);
    auto* autodetect = dialog<TAutodetectCOMForm>(dialog_id::AutodetectCOMForm);
    car->Today = [] { return QDate(2024, 3, 15); };
    last->SetLastPort(24);
    for (QAction* language : {form->MenuEnglish, form->MenuPolish}) {
        language->trigger();
        const QString in = " " + language->objectName();
        car->SetViewMode();
        check(car, "car data view" + in);
        car->SetEditMode(true);
        check(car, "car data edit" + in);
        check(last, "last port" + in);
        check(autodetect, "port search" + in);
    }
}

}  // namespace
