// How a status text is fitted to its panel: for texts and panels of the OBD windows, the face size
// and the number of lines the fit chooses, and the text whole in the panel at that choice.
#include "obd_windows/obd_value_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <string>

#include "support/layout_faults.h"

namespace {

// Text 20183 (closed loop with a fault in the feedback) in four languages, and a short text.
const char* const polish =
    "Pętla zamknięta na co najmniej jednej sondzie lambda, z usterką w "
    "układzie sprzężenia zwrotnego";
const char* const english =
    "Closed loop on at least one oxygen sensor, with a fault in the feedback system";
const char* const german =
    "Geschlossener Regelkreis über mindestens eine Lambdasonde, Fehler in der Rückführung";
const char* const thai = "วงจรปิดด้วยเซ็นเซอร์ออกซิเจนอย่างน้อยหนึ่งตัว แต่ระบบป้อนกลับผิดปกติ";
const char* const after_catalyst = "Za katalizatorem";

struct panel_fit_t {
    const char* face;
    const char* text;
    QSize panel;
    int pixels;  // fitted from 14, the value font at 800 x 600
    bool two_lines;
};

// The panels: 345 x 26 a fuel system's at 800 x 600 inside, 345 x 25 and 343 x 25 the two systems'
// at 800 x 600 with the frame, 345 x 19 the secondary air's, wider and higher ones on larger
// windows.
const panel_fit_t panel_fits[] = {
    {"Calibri", after_catalyst, {345, 19}, 14, false},  // fits as it is
    {"Calibri", english, {345, 19}, 10, false},         // too low for two lines
    {"Calibri", english, {345, 40}, 14, true},          // one line only at 10
    {"Calibri", polish, {445, 26}, 10, false},          // two lines only at 9
    {"Calibri", polish, {345, 26}, 9, true},            // one line not even at 9
    {"Calibri", polish, {345, 25}, 9, true},            // two lines' ink off the middle, whole
    {"Calibri", polish, {343, 25}, 9, true},
    {"Calibri", polish, {345, 24}, 8, false},  // neither way at 9: a pixel smaller
    {"Calibri", german, {345, 25}, 9, false},
    {"Loma", thai, {345, 25}, 10, false},  // marks stacked above and below the letters
    {"Loma", thai, {345, 40}, 13, true},
};

TEST(ObdTextFit, TakesTheLargerOfOneLineAndTwoAndShowsTheTextWhole) {
    for (const panel_fit_t& c : panel_fits) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.panel.width()) + "x" +
                     std::to_string(c.panel.height()));
        QWidget page;
        page.resize(600, 100);
        QLabel* panel = make_obd_value_panel(&page, "EditOBDReadFuelSystemStatus1", clTeal, true);
        QFont face = panel->font();
        face.setFamily(c.face);
        panel->setFont(face);
        panel->resize(c.panel);
        panel->setText(QString::fromUtf8(c.text));
        fit_obd_text(panel, -14);
        EXPECT_EQ(panel->font().pixelSize(), c.pixels);
        EXPECT_EQ(panel->wordWrap(), c.two_lines);
        // Under the smallest size only as the fit's last resort.
        test_support::report_layout_faults(test_support::window_layout_faults(&page, "fit"));
    }
}

}  // namespace
