// The car data dialog: its two modes, the round trip of the record through the controller, the
// code page of its texts and the lists' limits.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "connect_fixture.h"
#include "link/expected_requests.h"
#include "shell/car_data_form.h"

namespace {

using expected::operator+;

// Fixture over ConnectTest that gives each test the car data dialog and opens it from a menu item.
class CarDataDialog : public ConnectTest {
  protected:
    // Looks the dialog up by id and dereferences the result, so make_window or connect_window must
    // run first.
    TCarDataForm& car() { return *dialog<TCarDataForm>(dialog_id::CarDataForm); }

    // Shows the dialog through `item` and runs `action` in it.
    void open(QAction* item, std::function<void(TCarDataForm&)> action) {
        TCarDataForm& d = car();
        // Armed before the trigger, because the dialog is shown inside it. The action runs while
        // the dialog is shown, and its button click is what closes the dialog.
        when_shown(&d, [&d, action] { action(d); });
        item->trigger();
        // The dialog stays recorded as the current modal form after it closes;
        // IsNotShownWithoutAController checks the same field the other way.
        EXPECT_EQ(form->PanelsState.CurrentModalForm, &d);
    }

    // Stubbed into TCarDataForm::Today so the offered mount date is 2024-03-15 whatever the clock
    // says.
    static const QDate today;
};

const QDate CarDataDialog::today(2024, 3, 15);

TEST_F(CarDataDialog, ShowsTheDataWithoutLettingThemChange) {
    connect_window();
    bool checked = false;
    open(form->MenuReadCarData, [&checked](TCarDataForm& d) {
        for (QLineEdit* e : {d.EditRegistractionCode, d.EditBrand, d.EditModel, d.EditWhoMount})
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        for (QComboBox* c :
             {d.ComboBoxCylinderArr, d.ComboBoxCylinderCount, d.ComboBoxComprCapacity,
              d.ComboBoxNozzleDiam, d.ComboBoxYear, d.ComboBoxMonth, d.ComboBoxDay})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_TRUE(d.ButtonExit->isVisible());
        EXPECT_FALSE(d.ButtonEnter->isVisible());
        EXPECT_FALSE(d.ButtonCancel->isVisible());
        // Proves the action ran at all. A dialog that was never shown would skip every expectation
        // inside it and still pass.
        checked = true;
        d.ButtonExit->click();
    });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(car().isVisible());
    // connect_window cleared the frames, so any request here would come from the dialog; viewing
    // sends none.
    EXPECT_TRUE(controller_requests().empty());
}

TEST_F(CarDataDialog, OffersTodayAsTheMountDateForAChange) {
    connect_window();
    // Set before opening, because change mode fills the date lists from Today.
    car().Today = [] { return today; };
    open(form->MenuChangeCarData, [](TCarDataForm& d) {
        for (QLineEdit* e : {d.EditRegistractionCode, d.EditBrand, d.EditModel, d.EditWhoMount})
            EXPECT_FALSE(e->isReadOnly()) << e->objectName().toStdString();
        for (QComboBox* c : {d.ComboBoxCylinderArr, d.ComboBoxYear, d.ComboBoxDay})
            EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        // 2024-03-15 shows as year "2024", two-digit month "03" and day "15".
        EXPECT_EQ(d.ComboBoxYear->currentText(), "2024");
        EXPECT_EQ(d.ComboBoxMonth->currentText(), "03");
        EXPECT_EQ(d.ComboBoxDay->currentText(), "15");
        EXPECT_TRUE(d.ButtonEnter->isVisible());
        EXPECT_EQ(d.ButtonEnter->x(), 32);
        EXPECT_TRUE(d.ButtonCancel->isVisible());
        EXPECT_FALSE(d.ButtonExit->isVisible());
        d.ButtonCancel->click();
    });
    // Cancel ends with mrCancel and writes nothing to the controller.
    EXPECT_EQ(car().result(), mrCancel);
    EXPECT_TRUE(controller_requests().empty());
}

TEST_F(CarDataDialog, WritesTheRecordAndReadsItBackAtTheNextConnection) {
    connect_window();
    car().Today = [] { return today; };
    open(form->MenuChangeCarData, [](TCarDataForm& d) {
        d.EditRegistractionCode->setText("WX 1234567AB");
        d.ComboBoxCylinderArr->setCurrentIndex(1);
        d.ComboBoxCylinderCount->setCurrentIndex(5);
        // Picks the item whose text is "2.00"; that is capacity index 33 below.
        d.ComboBoxComprCapacity->setCurrentText("2.00");
        d.ComboBoxNozzleDiam->setCurrentIndex(20);
        d.EditBrand->setText("Skoda");
        d.EditModel->setText("Octavia");
        d.EditWhoMount->setText("Gas Service Nowak");
        d.ButtonEnter->click();
    });
    EXPECT_EQ(car().result(), mrOk);

    // The whole record, word by word, as the controller stores it.
    expected::requests_t words;
    // Words 0 to 60 are expected in car_word's form. Words 61 to 63 are expected as an 'M' request
    // with the word number, followed by a 'U' request carrying the word's high and low byte. All
    // are in record order.
    for (int i = 0; i < 64; ++i) {
        const int v = car_data().word(i);
        words = words + (i <= 60 ? expected::car_word(i, v)
                                 : expected::requests_t{
                                       {'M', std::uint8_t(i), 0, 0},
                                       {'U', std::uint8_t(i), expected::hi(v), expected::lo(v)}});
    }
    EXPECT_EQ(controller_requests(), request_list_t(words.begin(), words.end()));
    // The simulator holds the same 64 words the local record does.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(sim.car_word(i), car_data().word(i)) << i;
    EXPECT_EQ(car_registration(), "WX 1234567AB");
    EXPECT_EQ(cylinder_layout(), 1);
    EXPECT_EQ(cylinder_count_index(), 5);
    EXPECT_EQ(capacity_index(), 33);
    EXPECT_EQ(nozzle_diameter_index(), 20);
    // The year list starts at 2005, so 2024 is index 19.
    EXPECT_EQ(mount_year_index(), 19);
    EXPECT_TRUE(car_data_present());

    // A new connection brings the record from the controller into the dialog.
    car_data() = CarData{};
    car().EditBrand->clear();
    message_box_script_t boxes;
    // Reconnects on COM3, the simulator's port, which reads the car record back.
    form->MenuCOM3->trigger();
    ASSERT_TRUE(is_connected());
    EXPECT_EQ(car().EditRegistractionCode->text(), "WX 1234567AB");
    EXPECT_EQ(car().EditBrand->text(), "Skoda");
    EXPECT_EQ(car().EditModel->text(), "Octavia");
    EXPECT_EQ(car().EditWhoMount->text(), "Gas Service Nowak");
    EXPECT_EQ(car().ComboBoxCylinderArr->currentIndex(), 1);
    EXPECT_EQ(car().ComboBoxCylinderCount->currentText(), "6");
    EXPECT_EQ(car().ComboBoxComprCapacity->currentText(), "2.00");
    EXPECT_EQ(car().ComboBoxNozzleDiam->currentText(), "2.00");
    EXPECT_EQ(car().ComboBoxYear->currentText(), "2024");
    EXPECT_EQ(car().ComboBoxDay->currentText(), "15");
}

TEST_F(CarDataDialog, CancelPutsBackWhatTheRecordHolds) {
    // The low byte 'S' comes first, so bytes 12 and 13 spell "Se". Word 7 being zero ends the
    // brand there.
    sim.set_car_word(6, 'e' << 8 | 'S');  // make "Se"
    sim.set_car_word(7, 0);
    // A zero flag byte marks the record as holding car data, so the dialog fills from it.
    sim.set_car_word(63, 0x0000);  // flag byte 126 = 0: car data present
    connect_window();
    ASSERT_EQ(car().EditBrand->text(), "Se");
    open(form->MenuChangeCarData, [](TCarDataForm& d) {
        d.EditBrand->setText("Other");
        d.ButtonCancel->click();
    });
    // Cancel restores the field from the record, and the record keeps "Se".
    EXPECT_EQ(car().EditBrand->text(), "Se");
    EXPECT_EQ(car_brand(), "Se");
    EXPECT_TRUE(controller_requests().empty());
}

TEST_F(CarDataDialog, KeepsItsTextsInTheCodePageOfTheLanguage) {
    connect_window();
    // Polish selects code page 1250 for the texts written to the record.
    form->MenuPolish->trigger();
    open(form->MenuChangeCarData, [](TCarDataForm& d) {
        d.EditBrand->setText(QString::fromUtf8("Łódź"));
        d.EditWhoMount->setText(QString::fromUtf8("Żółć"));
        d.ButtonEnter->click();
    });
    EXPECT_EQ(car_brand(), std::string("\xA3\xF3\x64\x9F"));  // code page 1250
    EXPECT_EQ(car_installer(), std::string("\xAF\xF3\xB3\xE6"));
    // Each edit's length is capped at its record field's size, so a typed text cannot outgrow its
    // field.
    EXPECT_EQ(car().EditRegistractionCode->maxLength(), car_registration_size);
    EXPECT_EQ(car().EditWhoMount->maxLength(), car_installer_size);
}

TEST_F(CarDataDialog, ShowsGarbledIndexesInsideItsLists) {
    // Year "9999" is beyond the list and month "00" is below it; both are shown clamped inside the
    // list.
    sim.set_car_word(36, 0x3939);  // year "99.."
    sim.set_car_word(37, 0x3939);
    sim.set_car_word(38, 0x3030);  // month "00"
    sim.set_car_word(62, 0x00C8);  // word 62 travels high byte first: byte 124 = 200 (nozzle)
    sim.set_car_word(63, 0xFF00);  // byte 126 = 0 (present), byte 127 = 255 (capacity)
    connect_window();
    ASSERT_TRUE(car_data_present());
    // The out-of-range year lands on the last item.
    EXPECT_EQ(car().ComboBoxYear->currentIndex(), car().ComboBoxYear->count() - 1);
    EXPECT_EQ(car().ComboBoxMonth->currentIndex(), 0);
    // Nozzle byte 200 lands on the list's last item, "5.00".
    EXPECT_EQ(car().ComboBoxNozzleDiam->currentText(), "5.00");
    EXPECT_EQ(car().ComboBoxComprCapacity->currentText(), "13.10");
}

TEST_F(CarDataDialog, ClearsARecordWithoutCarData) {
    sim.set_car_word(0, 'B' << 8 | 'A');
    // Flag byte 1 means no car data, so the registration in word 0 is cleared rather than shown.
    sim.set_car_word(63, 0x0001);  // byte 126 = 1: no car data
    connect_window();
    EXPECT_EQ(car().EditRegistractionCode->text(), "");
    EXPECT_EQ(car_registration(), "");
    // With no car data, the year falls back to the list's first entry, 2005.
    EXPECT_EQ(car().ComboBoxYear->currentText(), "2005");
    // Clearing happens locally only and sends nothing.
    EXPECT_TRUE(controller_requests().empty());
}

TEST_F(CarDataDialog, ShowsItsTextsInTheCurrentLanguage) {
    make_window();
    // make_window applies English, so these are the English texts.
    EXPECT_EQ(car().windowTitle(), "Car data");
    EXPECT_EQ(car().LabelRegistractionCode->text(), "Registration number");
    EXPECT_EQ(car().GroupBoxMountData->title(), "Installation date");
    EXPECT_EQ(car().ComboBoxCylinderArr->itemText(1), "V - V-type");
    EXPECT_EQ(car().ButtonEnter->text(), "OK");
    EXPECT_EQ(car().ButtonExit->text(), "Close");
}

TEST_F(CarDataDialog, IsNotShownWithoutAController) {
    make_window();
    form->MenuReadCarData->trigger();
    form->MenuChangeCarData->trigger();
    // Without a connection, neither menu item makes the dialog the current modal form.
    EXPECT_NE(form->PanelsState.CurrentModalForm, &car());
}

}  // namespace
