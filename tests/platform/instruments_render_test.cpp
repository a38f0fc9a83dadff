/*
 * Renders the instrument widgets off-screen with QWidget::grab and counts or samples pixels of
 * known colours. Each test checks that the drawing follows the value: bar and gauge fills in
 * proportion, thermometer column height, dial pointer angle, lamp and button faces, and slider
 * thumb position. Input tests send mouse and key events through the gui_keys.h helpers and watch
 * the widgets' signals. The label and progress bar tests check text and clamping without
 * rendering.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "gui_keys.h"
#include "platform/ab_bar.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/ab_label.h"
#include "platform/ab_led.h"
#include "platform/ab_meter.h"
#include "platform/ab_slider.h"
#include "platform/ab_thermometer.h"
#include "platform/gauge.h"

namespace {

QImage grab(QWidget& w) {
    // Converting to RGB32 gives one fixed, opaque format, so pixelColor compares exactly against
    // plain QColors.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of colour c down column x (or along row y).
int count_in_column(const QImage& img, int x, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += img.pixelColor(x, y) == c;
    return n;
}
int count_in_row(const QImage& img, int y, QColor c) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
    return n;
}

struct bar_case_t {
    double value;
    double fraction;
};
// Each case pairs a value on a 0..10 scale with the share of the track it should fill. Values
// outside the range clamp to 0 or 1.
const bar_case_t bar_cases[] = {{0, 0}, {2.5, 0.25}, {5, 0.5}, {10, 1}, {12, 1}, {-3, 0}};

TEST(InstrumentRendering, VerticalBarFillsFromTheBottomInProportion) {
    TAbVBar bar;
    bar.resize(30, 104);
    bar.setValueFrom(0);
    bar.setValueTo(10);
    bar.setBarMinSize(10);
    bar.setBevelSpacing(3);
    // The track is 104 minus, at each end, the bevel spacing 3 and 2 further pixels: 94 in all.
    const int track = 104 - 2 * (3 + 2);
    for (const bar_case_t& c : bar_cases) {
        bar.setValue(c.value);
        const QImage img = grab(bar);
        const int filled = count_in_column(img, 15, QColor(Qt::green));
        // Value 2.5, for example, should fill lround(0.25*94) = lround(23.5) = 24 pixels, since
        // lround rounds halves away from zero.
        EXPECT_EQ(filled, int(std::lround(c.fraction * track))) << c.value;
        if (filled > 0) {
            // Whenever anything is filled, the lowest track pixel just above the bottom margin is
            // green, which shows the fill starts at the bottom.
            EXPECT_EQ(img.pixelColor(15, 104 - 3 - 2 - 1), QColor(Qt::green));
        }
        // The bar keeps its thickness: nothing green beside it.
        EXPECT_NE(img.pixelColor(7, 104 - 3 - 2 - 1), QColor(Qt::green));
    }
}

TEST(InstrumentRendering, HorizontalBarFillsFromTheLeftInProportion) {
    TAbHBar bar;
    bar.resize(124, 20);
    bar.setValueFrom(0);
    bar.setValueTo(1.275);
    for (const bar_case_t& c : bar_cases) {
        // The 0..1.275 range is rescaled so the same fractions apply. The fill is measured along
        // row 10 and should reach fraction*120 pixels of the 124-wide bar.
        bar.setValue(c.value * 1.275 / 10);
        const QImage img = grab(bar);
        EXPECT_EQ(count_in_row(img, 10, QColor(Qt::green)), int(std::lround(c.fraction * 120)))
            << c.value;
    }
}

TEST(InstrumentRendering, ThermometerColumnRisesWithTheValue) {
    TAbThermometer t;
    t.resize(60, 160);
    t.setValueFrom(0);
    t.setValueTo(90);
    for (double v : {0.0, 30.0, 90.0}) {
        t.setValue(v);
        const QImage img = grab(t);
        // tube_rect is the column area the widget itself uses, so the test needs no knowledge of
        // its layout.
        const QRect tube = t.tube_rect();
        const int x = tube.center().x();
        int red = 0;
        for (int y = tube.top(); y <= tube.bottom(); ++y)
            red += img.pixelColor(x, y) == QColor(Qt::red);
        // A value of 30 in 0..90 should fill a third of the tube height in red.
        EXPECT_EQ(red, int(std::lround(v / 90 * tube.height()))) << v;
    }
}

TEST(InstrumentRendering, DialPointerPointsAtTheValue) {
    TAb180Meter m;
    m.resize(215, 130);
    m.setValueFrom(0);
    m.setValueTo(15);
    m.setScaleSteps(15);
    const double pi = 3.14159265358979323846;
    for (double v : {0.0, 3.75, 7.5, 11.25, 15.0}) {
        m.setValue(v);
        const QImage img = grab(m);
        // The angle runs from pi at the lowest value (left) to 0 at the highest (right). The y
        // term is subtracted because screen y grows downwards.
        const double a = pi * (1 - v / 15);
        const QPointF c = m.centre();
        const double r = m.radius() * 0.6;
        const QPoint on(int(std::lround(c.x() + r * std::cos(a))),
                        int(std::lround(c.y() - r * std::sin(a))));
        const QColor px = img.pixelColor(on);
        // The pixel is checked for being reddish rather than exactly red, which tolerates
        // antialiasing along the pointer.
        EXPECT_GT(px.red(), 200) << v;
        EXPECT_LT(px.green(), 90) << v;
        // And not where a different value would put it.
        const double b = a + pi / 4 * (v < 7.5 ? -1 : 1);
        const QPoint off(int(std::lround(c.x() + r * std::cos(b))),
                         int(std::lround(c.y() - r * std::sin(b))));
        EXPECT_FALSE(img.pixelColor(off).red() > 200 && img.pixelColor(off).green() < 90) << v;
    }
}

TEST(InstrumentRendering, LampShowsItsOnAndOffColours) {
    TAbLED led;
    led.resize(120, 20);
    led.setLEDSize(15, 12);
    led.setCaption(QStringLiteral("Active"));
    led.setColorOn(clRed);
    led.setColorOff(TColor(0xE4DFDC));
    const QPoint centre = led.lamp_rect().center() + QPoint(0, 3);
    led.setChecked(true);
    EXPECT_EQ(grab(led).pixelColor(centre), QColor(Qt::red));
    led.setChecked(false);
    // The off colour 0xE4DFDC is drawn as RGB (0xDC, 0xDF, 0xE4), so TColor holds its bytes in
    // blue-green-red order.
    EXPECT_EQ(grab(led).pixelColor(centre), QColor(0xDC, 0xDF, 0xE4));
    led.setLEDSize(33, 15);
    // setLEDSize takes width and then height, as lamp_rect's size confirms.
    EXPECT_EQ(led.lamp_rect().size(), QSize(33, 15));
}

TEST(InstrumentRendering, SwitchLampFlipsBeforeTheHandlerRuns) {
    // In switch mode the lamp is already checked when MouseDown fires; otherwise it stays
    // unchecked. Either way, one press and release give exactly one Click.
    for (bool switch_mode : {true, false}) {
        TAbLED led;
        led.resize(40, 20);
        led.setSwitchMode(switch_mode);
        std::vector<bool> seen;
        int clicks = 0;
        QObject::connect(&led, &TAbLED::MouseDown, [&] { seen.push_back(led.Checked()); });
        QObject::connect(&led, &TAbLED::Click, [&] { ++clicks; });
        mouse(&led, QEvent::MouseButtonPress, QPoint(5, 10));
        mouse(&led, QEvent::MouseButtonRelease, QPoint(5, 10));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], switch_mode);
        EXPECT_EQ(clicks, 1);
    }
}

TEST(InstrumentRendering, ColourButtonShowsItsOffColourAndItsOnColourWhileDown) {
    TAbColBitBtn b;
    b.resize(100, 30);
    b.setTextOn(QStringLiteral("LPG"));
    b.setBevelWidth(2);
    b.setColorOff(clLime);
    b.setColorOn(clWhite);
    // This point is inside the face, past the 2-pixel bevel. clLime draws as Qt::green.
    const QPoint face(6, 15);
    EXPECT_EQ(grab(b).pixelColor(face), QColor(Qt::green));
    b.setDown(true);
    EXPECT_EQ(grab(b).pixelColor(face), QColor(Qt::white));
    b.setDown(false);
    int clicks = 0;
    QObject::connect(&b, &TAbColBitBtn::clicked, [&] { ++clicks; });
    b.click();
    EXPECT_EQ(clicks, 1);
}

TEST(InstrumentRendering, SliderThumbSitsAtTheValueAndOnlyTheUserRaisesChanges) {
    TAbHSlider s;
    s.resize(220, 70);
    s.setValueFrom(-1);
    s.setValueTo(3);
    s.setScaleSteps(4);
    s.setScaleSubSteps(5);
    s.setScaleFormat(QStringLiteral("0.0"));
    s.setValueFormat(QStringLiteral("##0.0"));
    s.setSignalName(QStringLiteral("Korekta"));
    std::vector<double> changes;
    QObject::connect(&s, &TAbHSlider::ValueChanged, [&](double v) { changes.push_back(v); });
    // Setting the value from code emits no ValueChanged; only mouse and key input do.
    s.setValue(1);
    EXPECT_TRUE(changes.empty());
    // 1 is half-way through -1..3, so the thumb's centre sits at the middle of the groove.
    EXPECT_EQ(s.thumb_rect().center().x(), s.groove_left() + s.groove_length() / 2);
    // A value above the range is clamped to ValueTo.
    s.setValue(9);
    EXPECT_EQ(s.Value(), 3.0);

    // A press at a quarter of the groove sets the value a quarter up the range.
    mouse(&s, QEvent::MouseButtonPress,
          QPoint(s.groove_left() + s.groove_length() / 4, s.groove_y()));
    mouse(&s, QEvent::MouseButtonRelease,
          QPoint(s.groove_left() + s.groove_length() / 4, s.groove_y()));
    ASSERT_EQ(changes.size(), 1u);
    // A quarter of the groove maps to 0 in -1..3. The tolerance is about one pixel's worth of
    // value: the range of 4 divided by the groove length.
    EXPECT_NEAR(changes[0], 0.0, 4.0 / s.groove_length());
    // End jumps to the maximum and emits ValueChanged(3).
    press_key(&s, Qt::Key_End);
    EXPECT_EQ(changes.back(), 3.0);
    // The thumb is drawn where the value says.
    const QImage img = grab(s);
    const QRect t = s.thumb_rect();
    EXPECT_EQ(img.pixelColor(t.center().x(), t.top() + 4), QColor(Qt::black));
}

TEST(InstrumentRendering, DigitLabelShowsTheChosenText) {
    TAbLabel l;
    // The digit text holds ';'-separated pieces, and setDigit(d) shows piece d.
    l.setDigitText(QStringLiteral("/;-;\\;-"));
    const char* expected[] = {"/", "-", "\\", "-"};
    for (int d = 0; d < 4; ++d) {
        l.setDigit(d);
        EXPECT_EQ(l.text(), QString::fromLatin1(expected[d]));
    }
    // An index past the last piece shows empty text.
    l.setDigit(4);
    EXPECT_EQ(l.text(), QString());
    // Text with no ';' forms a single piece at index 0, spaces kept.
    l.setDigitText(QStringLiteral("VIN : "));
    l.setDigit(0);
    EXPECT_EQ(l.text(), QStringLiteral("VIN : "));
}

TEST(InstrumentRendering, GaugeBarCoversTheProgressHeldInRange) {
    TCGauge g;
    g.resize(102, 20);
    g.setForeColor(clLime);
    g.setBackColor(clBlack);
    g.setShowText(false);
    // Progress is clamped to 0..100, and the green run along row 10 is exactly as many pixels as
    // the clamped progress.
    const std::pair<int, int> cases[] = {{0, 0}, {25, 25}, {100, 100}, {150, 100}, {-5, 0}};
    for (auto [progress, shown] : cases) {
        g.setProgress(progress);
        EXPECT_EQ(g.Progress(), shown);
        EXPECT_EQ(count_in_row(grab(g), 10, QColor(Qt::green)), shown) << progress;
    }
}

TEST(InstrumentRendering, ProgressBarHoldsPositionsInsideItsRange) {
    TProgressBar p;
    p.setMax(84);
    p.setPosition(0);
    // However many steps are taken, StepIt never moves the position past Max.
    for (int i = 0; i < 90; ++i) p.StepIt();
    EXPECT_EQ(p.Position(), 84);
    p.setPosition(-4);
    EXPECT_EQ(p.Position(), 0);
    // After Max is lowered, a larger position is clamped to the new Max.
    p.setMax(12);
    p.setPosition(30);
    EXPECT_EQ(p.Position(), 12);
}

}  // namespace
