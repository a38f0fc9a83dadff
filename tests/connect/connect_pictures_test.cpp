// Pictures of the connection dialogs, for a look at them as an installer sees them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>

#include "connect_fixture.h"
#include "shell/car_data_form.h"
#include "shell/com_port_forms.h"

namespace {

// Fixture that saves a picture of each connection dialog in the states the test sets up.
class ConnectPictures : public ConnectTest {
  protected:
    // Shows the dialog without a modal loop, grabs it and saves the picture.
    static QImage picture(QDialog* dialog, const QString& name) {
        dialog->show();
        // Lets the shown dialog lay out and paint before it is grabbed.
        QCoreApplication::processEvents();
        const QImage image = dialog->grab().toImage();
        dialog->hide();
        // Creates the folder if needed; an existing folder is kept.
        QDir().mkpath("/tmp/lantera-connect");
        image.save("/tmp/lantera-connect/" + name + ".png");
        return image;
    }
};

TEST_F(ConnectPictures, ShowEveryDialogWhole) {
    connect_window();
    auto* car = dialog<TCarDataForm>(dialog_id::CarDataForm);
    car->SetViewMode();
    const QImage view = picture(car, "car-data-view");
    // Set before edit mode, so the date lists show 2024-03-15.
    car->Today = [] { return QDate(2024, 3, 15); };
    car->SetEditMode(true);
    const QImage edit = picture(car, "car-data-edit");
    auto* last = dialog<TChooseLastCOMForm>(dialog_id::ChooseLastCOMForm);
    last->SetLastPort(24);
    const QImage last_port = picture(last, "last-port");
    auto* autodetect = dialog<TAutodetectCOMForm>(dialog_id::AutodetectCOMForm);
    const QImage probing = picture(autodetect, "autodetect");
    // Retranslates the dialogs; the car dialog is still in edit mode for the Polish picture.
    form->MenuPolish->trigger();
    const QImage polish = picture(car, "car-data-edit-polish");

    for (const QImage* image : {&view, &edit, &last_port, &probing, &polish}) {
        EXPECT_FALSE(image->isNull());
        EXPECT_GT(image->width(), 200);
    }
    // The view picture has the dialog's own size, so the grab covers the whole dialog.
    EXPECT_EQ(view.size(), car->size());
}

}  // namespace
