/*
 * The splash window builds its progress gauge and the report logo in the constructor; the start-up
 * routine then calls SetStepsPerImage, ShowNextImage and AdvanceProgress in turn. ShowNextImage
 * walks Logos by NextLogo and hides the window one call past the last logo, after which
 * AdvanceProgress does nothing. The global SplashScreen points at the live instance until its
 * destructor clears it.
 */
#include "shell/splash_screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "platform/gauge.h"

TSplashScreen* SplashScreen = nullptr;

namespace {
constexpr int bar_maximum = 1000;
}

TSplashScreen::TSplashScreen(QWidget* main_window, QList<QPixmap> logos)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      BarProgress(new TCGauge(this)),
      Logos(std::move(logos)) {
    setObjectName("SplashScreen");
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(client_width, client_height);
    BarProgress->setObjectName("BarProgress");
    BarProgress->setGeometry(0, client_height - bar_height, client_width, bar_height);
    BarProgress->setMaxValue(bar_maximum);
    BarProgress->setBackColor(clBlack);
    BarProgress->setForeColor(clLime);
    BarProgress->setShowText(false);
    BarProgress->setBorder(false);

    if (Logos.isEmpty()) {
        QImage white(1, 1, QImage::Format_RGB32);
        white.fill(Qt::white);
        PrintLogo = QPixmap::fromImage(white);
    } else {
        PrintLogo = Logos.front();
    }

    QRect area;
    if (main_window)
        area = main_window->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no main window and no primary screen the area stays invalid and the window keeps its
    // default position.
    if (area.isValid()) move(area.center() - rect().center());
    SplashScreen = this;
    show();
}

TSplashScreen::~TSplashScreen() {
    // Only cleared when this instance is the one the global points at, so a newer splash screen
    // stays reachable.
    if (SplashScreen == this) SplashScreen = nullptr;
}

void TSplashScreen::SetStepsPerImage(int steps) {
    StepsPerImage = steps;
    NextLogo = 0;
    StepsDone = 0;
    BarProgress->setProgress(0);
}

bool TSplashScreen::ShowNextImage() {
    // Past the hiding call, further calls return false without hiding again.
    if (NextLogo > Logos.size()) return false;
    if (NextLogo == Logos.size()) {
        hide();
        ++NextLogo;
        return false;
    }
    CurrentLogo = Logos[NextLogo++];
    ShownLogo = CurrentLogo.scaled(client_width, client_height - bar_height, Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
    repaint();  // the start-up routine runs no event loop between its steps
    return true;
}

void TSplashScreen::AdvanceProgress() {
    if (isHidden()) return;
    // Zero steps or no logos count as one. For example, 16 steps and 2 logos give a total of 32,
    // and after 8 steps the bar is at 8*1000/32 = 250.
    const long long total =
        static_cast<long long>(std::max(StepsPerImage, 1)) * std::max<qsizetype>(Logos.size(), 1);
    // The clamp keeps the bar at most 1000.
    StepsDone = static_cast<int>(std::min<long long>(StepsDone + 1, total));
    BarProgress->setProgress(static_cast<int>(StepsDone * bar_maximum / total));
    BarProgress->repaint();
}

int TSplashScreen::Progress() const {
    return BarProgress->Progress();
}

void TSplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(220, 223, 228));
    if (!ShownLogo.isNull()) p.drawPixmap(0, 0, ShownLogo);
}
