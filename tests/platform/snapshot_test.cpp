/*
 * Renders a panel of the program's instrument controls, and then the value dialog, into PNG files
 * to be looked at by eye; the test is skipped unless the environment variable it reads names a
 * folder. The controls get ranges, values, captions and colours and are placed by fixed geometry
 * on one panel. grab draws the panel without it being shown, and nothing is compared, so the test
 * passes whenever it runs to the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include "platform/ab_bar.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/ab_label.h"
#include "platform/ab_led.h"
#include "platform/ab_meter.h"
#include "platform/ab_slider.h"
#include "platform/ab_thermometer.h"
#include "platform/gauge.h"
#include "platform/modify_value_form.h"
#include "platform/num_edit.h"
#include "platform/string_grid.h"

// Pictures of the controls for a person to look at; written only when LANTERA_SNAPSHOT_DIR
// names a folder.
TEST(Snapshot, WritesPicturesOfTheControls) {
    const QString dir = qEnvironmentVariable("LANTERA_SNAPSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "LANTERA_SNAPSHOT_DIR not set";
    // mkpath creates the folder with any missing parents; an existing folder is fine.
    QDir().mkpath(dir);

    QWidget panel;
    panel.resize(720, 420);
    panel.setStyleSheet(QString());
    // Two meters side by side, each 215 by 130 pixels, at x 10 and 235.
    auto* rpm = new TAb180Meter(&panel);
    rpm->setGeometry(10, 10, 215, 130);
    rpm->setValueTo(15);
    rpm->setScaleSteps(15);
    rpm->setValue(3.2);
    auto* press = new TAb180Meter(&panel);
    press->setGeometry(235, 10, 215, 130);
    press->setValueTo(6);
    press->setScaleSteps(6);
    press->setValue(1.15);
    auto* t1 = new TAbThermometer(&panel);
    t1->setGeometry(460, 10, 60, 160);
    t1->setValueTo(90);
    t1->setValue(42);
    auto* v1 = new TAbVBar(&panel);
    v1->setGeometry(530, 10, 30, 160);
    v1->setValueTo(1.275);
    v1->setValue(0.8);
    v1->setBarMinSize(10);
    v1->setBevelSpacing(3);
    auto* h1 = new TAbHBar(&panel);
    h1->setGeometry(570, 10, 140, 24);
    h1->setValue(63);
    h1->setBevelSpacing(2);
    h1->setBarMinSize(10);
    auto* led = new TAbLED(&panel);
    led->setGeometry(570, 44, 140, 22);
    led->setLEDSize(15, 12);
    led->setCaption(QStringLiteral("Błędy"));
    led->setColorOn(clRed);
    led->setChecked(true);
    auto* led2 = new TAbLED(&panel);
    led2->setGeometry(570, 70, 140, 22);
    led2->setLEDSize(33, 15);
    led2->setCaption(QStringLiteral("Brak błędów"));
    led2->setColorOff(TColor(0xE4DFDC));
    auto* lbl = new TAbLabel(&panel);
    lbl->setGeometry(570, 96, 140, 22);
    lbl->setDigitText(QStringLiteral("/;-;\\;-"));
    lbl->setDigit(2);
    auto* slider = new TAbHSlider(&panel);
    slider->setGeometry(10, 150, 300, 76);
    // A range of -1 to 3 over 4 steps gives one labelled step per unit, each split into 5
    // sub-steps.
    slider->setValueFrom(-1);
    slider->setValueTo(3);
    slider->setScaleSteps(4);
    slider->setScaleSubSteps(5);
    slider->setScaleFormat(QStringLiteral("0.0"));
    slider->setValueFormat(QStringLiteral("##0.0"));
    slider->setSignalName(QStringLiteral("Korekta"));
    slider->setValue(0.7);
    slider->setBevelColor(TColor(0xE4DFDC));
    auto* isp = new TAbHSlider(&panel);
    isp->setGeometry(320, 180, 300, 76);
    isp->setValueFrom(0.000001);
    isp->setValueTo(2);
    isp->setScaleSteps(10);
    isp->setScaleSubSteps(4);
    isp->setScaleFormat(QStringLiteral("0.0"));
    isp->setValueFormat(QStringLiteral("##0.0"));
    isp->setSignalName(QStringLiteral("Korekta"));
    isp->setValue(1.2);
    // Disabled, so the picture also shows the slider's disabled look.
    isp->setEnabled(false);
    const char* names[] = {"Benzyna", "Auto", "LPG"};
    const TColor offs[] = {clMenu, clYellow, clMenu};
    for (int i = 0; i < 3; ++i) {
        auto* b = new TAbColBitBtn(&panel);
        // Buttons 94 pixels wide at x = 10, 110 and 210 leave 6 pixels between them.
        b->setGeometry(10 + i * 100, 236, 94, 34);
        b->setTextOn(QString::fromLatin1(names[i]));
        // Only the first button gets the wider bevel of 4.
        b->setBevelWidth(i == 0 ? 4 : 2);
        b->setColorOff(offs[i]);
    }
    auto* gauge = new TCGauge(&panel);
    gauge->setGeometry(10, 280, 193, 25);
    gauge->setForeColor(clLime);
    gauge->setProgress(37);
    auto* bar = new TProgressBar(&panel);
    bar->setGeometry(10, 312, 300, 10);
    bar->setMax(84);
    bar->setPosition(60);
    auto* grid = new TStringGrid(&panel);
    grid->setGeometry(320, 270, 390, 140);
    grid->setColCount(6);
    grid->setRowCount(5);
    grid->setDefaultColWidth(64);
    grid->setDefaultRowHeight(26);
    grid->setFixedColor(TColor(13485502));
    grid->setRangeSelect(true);
    // Column headers 1000 to 5000 along row 0.
    for (int c = 1; c < 6; ++c) grid->setCells(c, 0, QString::number(c * 1000));
    // Row headers are r times 2.5 with one decimal: 2.5, 5.0, 7.5 and 10.0.
    for (int r = 1; r < 5; ++r) grid->setCells(0, r, QString::number(r * 2.5, 'f', 1));
    // Body cells show +c*r, so cell (3,4) reads +12.
    for (int c = 1; c < 6; ++c)
        for (int r = 1; r < 5; ++r) grid->setCells(c, r, QStringLiteral("+%1").arg(c * r));
    // The 2-by-2 block from (2,2) to (3,3) is selected so the picture shows selected cells.
    grid->setSelection(TGridRect{2, 2, 3, 3});
    auto* edit = new TNumEdit(&panel);
    edit->setGeometry(10, 340, 100, 23);
    edit->setAllowDouble(true);
    edit->setValueFormat(QStringLiteral("#0.00"));
    edit->setValue(1.25L);
    panel.grab().save(dir + QStringLiteral("/instruments.png"));

    TModifyValueForm form;
    form.setWindowTitle(QStringLiteral("Zmień wartość"));
    form.NumEditValue->setValueMin(-25);
    form.NumEditValue->setValueMax(50);
    form.NumEditValue->setValueAsInt(12);
    // Shown without ShowModal so it can be grabbed at once; EndModal then ends it.
    form.show();
    form.grab().save(dir + QStringLiteral("/value_dialog.png"));
    form.EndModal(mrCancel);
}
