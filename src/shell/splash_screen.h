#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class TCGauge;

// The start-up window: a strip of logo pictures with a progress bar under them, driven by the
// start-up routine while the windows are built. Without logos it disappears at the first
// ShowNextImage, before the main window is built.
class TSplashScreen : public QWidget {
    Q_OBJECT
  public:
    // Centred on main_window when one is given, else on the screen; shown at once.
    explicit TSplashScreen(QWidget* main_window = nullptr, QList<QPixmap> logos = {});
    ~TSplashScreen() override;

    // Progress steps that make up one logo's share of the bar; restarts at the first logo.
    void SetStepsPerImage(int steps);
    int GetStepsPerImage() const { return StepsPerImage; }
    // Shows the next logo; false when none is left (the window is then hidden for good).
    bool ShowNextImage();
    // One step of the bar; nothing while the window is hidden.
    void AdvanceProgress();
    // The first logo at its own size, or one white pixel without logos: the report's logo.
    const QPixmap& GetLogoBitmap() const { return PrintLogo; }

    // The bar's position, 0 to 1000.
    int Progress() const;

    static constexpr int client_width = 457;
    static constexpr int client_height = 68;
    static constexpr int bar_height = 12;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TCGauge* BarProgress;
    QList<QPixmap> Logos;
    int StepsPerImage = 0;
    int StepsDone = 0;
    qsizetype NextLogo = 0;
    QPixmap PrintLogo;
    QPixmap CurrentLogo;
    QPixmap ShownLogo;
};

// The single splash screen of the start-up routine.
extern TSplashScreen* SplashScreen;
