/*
 * Builds the car data dialog in code and keeps its controls in step with the program's copy of the
 * car record, which it reaches through the record's free getter and setter functions. Texts pass
 * between QString and the current language's code page on the way in and out. Each refresh pass
 * turns the change flags into request bits and serves them in a fixed order: clear, then load,
 * then store. The buttons set request bits and run a pass before they close the dialog.
 * SetViewMode and SetEditMode decide which controls can be changed and which buttons are offered.
 */
#include "shell/car_data_form.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "link/car_data.h"
#include "link/controller_link.h"
#include "link/items.h"
#include "localization/lang_data.h"
#include "localization/localization.h"
#include "platform/code_page.h"
#include "platform/format_float.h"
#include "shell/change_flags.h"
#include "shell/trash_form.h"

namespace {

// The layout has two columns: labels start at x 10 and are 170 wide, ending at 180, and every
// control starts 6 pixels later, at 186.
constexpr int label_x = 10;
constexpr int label_width = 170;
constexpr int control_x = 186;

// The code page of the language now in use: the car texts are kept in it, as the controller
// cannot know any other.
int text_charset() {
    // With no TrashForm, or when the current language is not found in the store, the texts fall
    // back to default_charset.
    if (!TrashForm) return default_charset;
    localization_t& store = TrashForm->GetLocalization();
    const lang_data_t* lang = store.find(store.current_language());
    return lang ? lang->charset : default_charset;
}

QString decoded(const std::string& bytes) {
    return decode_code_page(QByteArray::fromStdString(bytes), text_charset());
}

std::string encoded(const QString& text) {
    return encode_code_page(text, text_charset()).toStdString();
}

// The list values are kept as integer hundredths. Dividing by 100.0L gives the shown value, so 150
// becomes 1.5 before it is formatted with two decimals.
QString hundredths(int value) {
    return format_float(QStringLiteral("0.00"), value / 100.0L);
}

// Indexes read from the record are clamped to the list. For example, -1 or 99 in a 12-item list
// becomes 0 or 11.
void set_index(QComboBox* box, int index) {
    box->setCurrentIndex(std::clamp(index, 0, box->count() - 1));
}

}  // namespace

TCarDataForm::TCarDataForm(QWidget* parent) : TModalForm(parent) {
    setObjectName(QStringLiteral("CarDataForm"));
    setWindowTitle(QStringLiteral("Dane samochodu"));
    setFixedSize(452, 388);
    // This is the UTC date, so near midnight it can be a different day from the local calendar.
    Today = [] { return QDateTime::currentDateTimeUtc().date(); };

    // The label helper takes the parent as a parameter so the mount-date labels can sit inside the
    // group box. The edit helper below always places its control on the dialog.
    auto label = [](QWidget* parent, const char* name, const char* text, QRect at) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(at);
        return l;
    };
    auto edit = [this](const char* name, int size, int y, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // The code pages in use hold one byte per character, so characters count bytes.
        e->setMaxLength(size);
        e->setGeometry(control_x, y, width, 23);
        return e;
    };
    // Sixteen visible rows keep the long year and day lists from scrolling much.
    auto list = [](QWidget* parent, const char* name, QRect at) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(at);
        c->setMaxVisibleItems(16);
        return c;
    };
    auto row_label = [&](const char* name, const char* text, int y) {
        return label(this, name, text, QRect(label_x, y, label_width, 23));
    };

    LabelRegistractionCode = row_label("LabelRegistractionCode", "Numer rejestracyjny", 12);
    EditRegistractionCode = edit("EditRegistractionCode", car_registration_size, 12, 130);

    LabelCylinderArr = row_label("LabelCylinderArr", "Układ cylindrów", 44);
    ComboBoxCylinderArr = list(this, "ComboBoxCylinderArr", QRect(control_x, 44, 150, 23));
    // The item order is the value stored as cylinder_layout, so reordering these items changes
    // what existing records mean.
    for (const char* layout : {"R - rzędowy", "V - widlasty", "B - boxer", "W"})
        ComboBoxCylinderArr->addItem(QString::fromUtf8(layout));

    LabelCylinderCount = row_label("LabelCylinderCount", "Liczba cylindrów", 72);
    ComboBoxCylinderCount = list(this, "ComboBoxCylinderCount", QRect(control_x, 72, 70, 23));
    // The record keeps the index, not the count: index 0 is one cylinder.
    for (int i = 1; i <= car_list::cylinder_count; ++i)
        ComboBoxCylinderCount->addItem(QString::number(i));

    LabelComprCapacity = row_label("LabelComprCapacity", "Pojemność silnika [l]", 100);
    ComboBoxComprCapacity = list(this, "ComboBoxComprCapacity", QRect(control_x, 100, 90, 23));
    // Each index maps to its value through car_list::capacity_hundredths. The nozzle list below
    // does the same with nozzle_diameter_hundredths.
    for (int i = 0; i < car_list::capacity_count; ++i)
        ComboBoxComprCapacity->addItem(hundredths(car_list::capacity_hundredths(i)));

    LabelNozzleDiam = row_label("LabelNozzleDiam", "Średnica dysz [mm]", 128);
    ComboBoxNozzleDiam = list(this, "ComboBoxNozzleDiam", QRect(control_x, 128, 90, 23));
    for (int i = 0; i < car_list::nozzle_diameter_count; ++i)
        ComboBoxNozzleDiam->addItem(hundredths(car_list::nozzle_diameter_hundredths(i)));

    GroupBoxMountData = new QGroupBox(QStringLiteral("Data montażu"), this);
    GroupBoxMountData->setObjectName(QStringLiteral("GroupBoxMountData"));
    GroupBoxMountData->setGeometry(label_x, 160, 432, 56);
    // The group's title names the date already; the label keeps its place for the printout.
    LabelMountDate = label(GroupBoxMountData, "LabelMountDate", "Data montażu", QRect(8, 22, 0, 0));
    LabelMountDate->hide();
    LabelYear = label(GroupBoxMountData, "LabelYear", "Rok", QRect(10, 24, 50, 23));
    ComboBoxYear = list(GroupBoxMountData, "ComboBoxYear", QRect(62, 24, 76, 23));
    // Item i shows first_year + i. SetEditMode subtracts first_year again to find this year's
    // item.
    for (int i = 0; i < car_list::year_count; ++i)
        ComboBoxYear->addItem(QString::number(car_list::first_year + i));
    LabelMonth = label(GroupBoxMountData, "LabelMonth", "Miesiąc", QRect(150, 24, 62, 23));
    ComboBoxMonth = list(GroupBoxMountData, "ComboBoxMonth", QRect(214, 24, 60, 23));
    // Months run from 1 as two digits, so month m is at index m - 1. Days below follow the same
    // rule.
    for (int i = 1; i <= car_list::month_count; ++i)
        ComboBoxMonth->addItem(format_float(QStringLiteral("00"), i));
    LabelDay = label(GroupBoxMountData, "LabelDay", "Dzień", QRect(288, 24, 62, 23));
    ComboBoxDay = list(GroupBoxMountData, "ComboBoxDay", QRect(352, 24, 60, 23));
    for (int i = 1; i <= car_list::day_count; ++i)
        ComboBoxDay->addItem(format_float(QStringLiteral("00"), i));

    LabelBrand = row_label("LabelBrand", "Marka", 228);
    EditBrand = edit("EditBrand", car_brand_size, 228, 180);
    LabelModel = row_label("LabelModel", "Model", 258);
    EditModel = edit("EditModel", car_model_size, 258, 180);
    LabelWhoMount = row_label("LabelWhoMount", "Montujący", 288);
    EditWhoMount = edit("EditWhoMount", car_installer_size, 288, 256);

    // Buttons are not auto-default, so only the button explicitly made default answers the Enter
    // key.
    auto button = [this](const char* name, const char* text, int x) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 338, 110, 30);
        b->setAutoDefault(false);
        return b;
    };
    ButtonEnter = button("ButtonEnter", "Wprowadź", 32);
    ButtonExit = button("ButtonExit", "Zamknij", 171);
    ButtonCancel = button("ButtonCancel", "Anuluj", 310);
    connect(ButtonEnter, &QPushButton::clicked, this, &TCarDataForm::ButtonEnterClick);
    connect(ButtonExit, &QPushButton::clicked, this, &TCarDataForm::ButtonExitClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TCarDataForm::ButtonCancelClick);
    // The dialog starts read-only with only the exit button, as a dialog that is never shown must
    // still mirror the record.
    SetViewMode();
}

// The mount-date lists are disabled as well. Escape maps to the exit button, which sets no request
// bits and stores nothing.
void TCarDataForm::SetViewMode() {
    for (QLineEdit* e : {EditRegistractionCode, EditBrand, EditModel, EditWhoMount})
        e->setReadOnly(true);
    for (QComboBox* c : {ComboBoxCylinderArr, ComboBoxCylinderCount, ComboBoxComprCapacity,
                         ComboBoxNozzleDiam, ComboBoxYear, ComboBoxMonth, ComboBoxDay})
        c->setEnabled(false);
    ButtonExit->show();
    ButtonEnter->hide();
    ButtonCancel->hide();
    ButtonExit->setDefault(true);
    set_cancel_button(ButtonExit);
}

// The four technical lists are enabled whatever `flag` is. Only the texts and the mount date
// depend on it.
void TCarDataForm::SetEditMode(bool flag) {
    for (QLineEdit* e : {EditRegistractionCode, EditBrand, EditModel, EditWhoMount})
        e->setReadOnly(!flag);
    for (QComboBox* c :
         {ComboBoxCylinderArr, ComboBoxCylinderCount, ComboBoxComprCapacity, ComboBoxNozzleDiam})
        c->setEnabled(true);
    // Today's date replaces the loaded mount date. For example, year first_year + 3 selects index
    // 3, and month 3 selects index 2.
    if (flag) {
        const QDate today = Today();
        set_index(ComboBoxYear, today.year() - car_list::first_year);
        set_index(ComboBoxMonth, today.month() - 1);
        set_index(ComboBoxDay, today.day() - 1);
    }
    // Without `flag` the date lists keep the loaded date but stay disabled.
    for (QComboBox* c : {ComboBoxYear, ComboBoxMonth, ComboBoxDay}) c->setEnabled(flag);
    ButtonEnter->move(32, ButtonEnter->y());
    ButtonEnter->show();
    ButtonExit->hide();
    ButtonCancel->show();
    ButtonEnter->setDefault(true);
    // In edit mode Escape cancels, which reloads the record and discards the edits.
    set_cancel_button(ButtonCancel);
}

// The store runs inside a pass before the dialog closes with mrOk, so the record and the
// controller are written first.
void TCarDataForm::ButtonEnterClick() {
    Requests |= RequestStore;
    SyncWithCarData();
    EndModal(mrOk);
}

// Reloading the controls from the record throws away the edits, so the controls, which the
// printout reads, match the record again.
void TCarDataForm::ButtonCancelClick() {
    Requests |= RequestLoad;
    SyncWithCarData();
    EndModal(mrCancel);
}

void TCarDataForm::ButtonExitClick() {
    EndModal(mrOk);
}

// Clear runs before load, so a cleared record is what gets loaded. Load runs before store, so a
// pass that has both stores the record's own values back rather than the edits.
void TCarDataForm::RefreshPass() {
    if (Changes & (ChangeImageRead | ChangeReload | ChangeLanguage)) {
        // With no car data from the controller, the record is emptied first so the controls do not
        // keep values from an earlier record.
        if (!car_data_present()) Requests |= RequestClear;
        Requests |= RequestLoad;
        // Only these three change bits are consumed here. Any others stay set.
        Changes &= ~(ChangeImageRead | ChangeReload | ChangeLanguage);
    }
    if (Requests & RequestClear) {
        ClearRecord();
        Requests &= ~RequestClear;
    }
    if (Requests & RequestLoad) {
        LoadControls();
        Requests &= ~RequestLoad;
    }
    if (Requests & RequestStore) {
        StoreControls();
        Requests &= ~RequestStore;
    }
}

// Only the program's copy is reset, to index 0 and empty texts. Neither the controller nor the
// car_data_present flag is touched.
void TCarDataForm::ClearRecord() {
    set_cylinder_layout(0);
    set_cylinder_count_index(0);
    set_capacity_index(0);
    set_nozzle_diameter_index(0);
    set_mount_year_index(0);
    set_mount_month_index(0);
    set_mount_day_index(0);
    set_car_registration({});
    set_car_brand({});
    set_car_model({});
    set_car_installer({});
}

void TCarDataForm::LoadControls() {
    EditRegistractionCode->setText(decoded(car_registration()));
    set_index(ComboBoxCylinderArr, cylinder_layout());
    set_index(ComboBoxCylinderCount, cylinder_count_index());
    set_index(ComboBoxComprCapacity, capacity_index());
    set_index(ComboBoxNozzleDiam, nozzle_diameter_index());
    set_index(ComboBoxYear, mount_year_index());
    set_index(ComboBoxMonth, mount_month_index());
    set_index(ComboBoxDay, mount_day_index());
    EditBrand->setText(decoded(car_brand()));
    EditModel->setText(decoded(car_model()));
    EditWhoMount->setText(decoded(car_installer()));
}

// The index lists are stored exactly as selected. The texts are encoded into the current code
// page, and the edits' maximum lengths keep them within the record's sizes.
void TCarDataForm::StoreControls() {
    set_car_registration(encoded(EditRegistractionCode->text()));
    set_cylinder_layout(ComboBoxCylinderArr->currentIndex());
    set_cylinder_count_index(ComboBoxCylinderCount->currentIndex());
    set_capacity_index(ComboBoxComprCapacity->currentIndex());
    set_nozzle_diameter_index(ComboBoxNozzleDiam->currentIndex());
    set_mount_year_index(ComboBoxYear->currentIndex());
    set_mount_month_index(ComboBoxMonth->currentIndex());
    set_mount_day_index(ComboBoxDay->currentIndex());
    set_car_brand(encoded(EditBrand->text()));
    set_car_model(encoded(EditModel->text()));
    set_car_installer(encoded(EditWhoMount->text()));
    // Marking the record present keeps a later reload from clearing it.
    set_car_data_present(true);
    // Without a controller the record changes only here; the next connection reads it anew.
    if (is_connected()) write_car_data();
}
