/*
 * Tests the splash screen's size, its frameless window and its centring on the screen or on a
 * given parent window. It also tests how ShowNextImage and AdvanceProgress step through the given
 * logos while filling a bar whose progress runs to 1000 across all logos. Without logos, the
 * splash hides at the first request for an image and reports a white one-pixel bitmap.
 */
#include "shell/splash_screen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace {

QPixmap logo(Qt::GlobalColor colour) {
    QPixmap p(200, 40);
    p.fill(colour);
    return p;
}

TEST(SplashScreen, OpensAsAFramelessStripCentredOnTheScreen) {
    TSplashScreen splash;
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(SplashScreen, &splash);
    EXPECT_EQ(splash.size(), QSize(457, 68));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Up to two pixels of difference between the centres are allowed for rounding.
    EXPECT_LE((splash.geometry().center() - screen.center()).manhattanLength(), 2);

    const QImage picture = splash.grab().toImage();
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(220, 223, 228));
    // Row 62 lies in the progress bar, which is black while progress is 0.
    EXPECT_EQ(picture.pixelColor(10, 62), QColor(Qt::black));  // the empty bar
}

TEST(SplashScreen, CentresOnTheMainWindowWhenThereIsOne) {
    QWidget main_window;
    main_window.setGeometry(100, 120, 800, 600);
    TSplashScreen splash(&main_window);
    EXPECT_LE(
        (splash.frameGeometry().center() - main_window.frameGeometry().center()).manhattanLength(),
        2);
}

TEST(SplashScreen, WithoutLogosHidesAtTheFirstRequestForOne) {
    TSplashScreen splash;
    splash.SetStepsPerImage(16);
    EXPECT_EQ(splash.GetStepsPerImage(), 16);
    EXPECT_FALSE(splash.ShowNextImage());
    EXPECT_FALSE(splash.isVisible());
    splash.AdvanceProgress();
    // With no logos, advancing leaves progress at 0.
    EXPECT_EQ(splash.Progress(), 0);
    EXPECT_FALSE(splash.ShowNextImage());
    EXPECT_FALSE(splash.isVisible());
}

TEST(SplashScreen, WithoutLogosGivesTheReportOneWhitePixel) {
    TSplashScreen splash;
    const QImage bitmap = splash.GetLogoBitmap().toImage();
    ASSERT_EQ(bitmap.size(), QSize(1, 1));
    EXPECT_EQ(bitmap.pixelColor(0, 0), QColor(Qt::white));
}

TEST(SplashScreen, StepsThroughItsLogosWithTheBar) {
    TSplashScreen splash(nullptr, {logo(Qt::red), logo(Qt::blue)});
    // The reported bitmap is the first logo at its own size.
    EXPECT_EQ(splash.GetLogoBitmap().size(), QSize(200, 40));
    splash.SetStepsPerImage(16);
    ASSERT_TRUE(splash.ShowNextImage());
    for (int i = 0; i < 16; ++i) splash.AdvanceProgress();
    // With 16 steps per image and two logos, the full run is 32 steps. After 16 steps progress is
    // 16 of 32, which gives 500 of 1000.
    EXPECT_EQ(splash.Progress(), 500);
    EXPECT_EQ(splash.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
    // x 200 falls inside the filled part of the bar, which is drawn pure green.
    EXPECT_EQ(splash.grab().toImage().pixelColor(200, 62), QColor(0, 255, 0));

    ASSERT_TRUE(splash.ShowNextImage());
    EXPECT_EQ(splash.grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
    // Twenty steps are more than the 16 the second logo has, yet progress stops at 1000.
    for (int i = 0; i < 20; ++i) splash.AdvanceProgress();
    EXPECT_EQ(splash.Progress(), 1000);

    // Past the last logo, ShowNextImage returns false and the splash hides.
    EXPECT_FALSE(splash.ShowNextImage());
    EXPECT_FALSE(splash.isVisible());
}

}  // namespace
