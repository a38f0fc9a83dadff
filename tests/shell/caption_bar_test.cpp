#include "shell/caption_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>

#include "platform/ini_file.h"
#include "shell/app_settings.h"
#include "shell_fixture.h"

namespace {

class CaptionBar : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        open_window();
    }

    // A main window with its caption bar, shown and started as start-up does.
    void open_window() {
        make_form();
        bar = static_cast<TMiniRestoreCloseForm*>(make_caption_bar(*form));
        form->show();
        start_form();
        QApplication::processEvents();
    }

    // Waits (with a watchdog) until the window system has carried out a state change.
    template <typename Done>
    bool settle(Done done) {
        const QDeadlineTimer watchdog(10000);
        while (!done() && !watchdog.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    static void move_over(QWidget* w) {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    static void click(QWidget* w, QEvent::Type type = QEvent::MouseButtonRelease) {
        QMouseEvent e(type, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static QImage picture(const QLabel* l) { return l->pixmap().toImage(); }
    QImage current(int i) const { return trash->ImageListMiniRestoreCloseCurr.pixmap(i).toImage(); }

    TMiniRestoreCloseForm* bar = nullptr;
};

TEST_F(CaptionBar, PlacesItsPartsForTheBarHeightAtTheWindowsTopRightCorner) {
    // A menu bar too low for buttons (2 or less) gives the usual height instead.
    const struct { int height, a; } cases[] = {{20, 20}, {31, 31}, {2, 20}, {0, 20}, {-5, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        bar->PlaceCaptionBar(c.height);
        const int a = c.a, s = a - 2;
        EXPECT_EQ(bar->ImageIcon->geometry(), QRect(6, 0, a, a));
        EXPECT_EQ(bar->LabelTitle->x(), 6 + a + 4);
        EXPECT_LE(bar->LabelTitle->font().pixelSize(), a - 8);
        EXPECT_GE(bar->LabelTitle->width(), bar->LabelTitle->sizeHint().width());
        const QRect panel = bar->PanelMiniMaxiClose->geometry();
        EXPECT_EQ(panel, QRect(bar->LabelTitle->geometry().right() + 5, 0, 3 * a - 2, a));
        EXPECT_EQ(bar->ImageMini->geometry(), QRect(1, 1, s, s));
        EXPECT_EQ(bar->ImageRestore->geometry(), QRect(s + 2, 1, s, s));
        EXPECT_EQ(bar->ImageClose->geometry(), QRect(2 * s + 3, 1, s, s));
        EXPECT_EQ(bar->ShapeBar->geometry(), QRect(0, 0, panel.right() + 5, a));
        // Its right edge is the window's; the shape's rounded end lies beyond it.
        EXPECT_EQ(bar->geometry(), QRect(form->geometry().right() + 1 - bar->ShapeBar->width() + 4,
                                         form->geometry().top(), bar->ShapeBar->width() - 4, a));
        EXPECT_EQ(trash->ImageListMiniRestoreCloseCurr.count(), 6);
        EXPECT_EQ(trash->ImageListMiniRestoreCloseCurr.size(), QSize(s, s));
        EXPECT_EQ(picture(bar->ImageClose), current(2));
    }
    // Where top-level windows cannot be placed the bar lies over the window, at the same place.
    TMiniRestoreCloseForm overlay(form.get(), true);
    overlay.PlaceCaptionBar(20);
    EXPECT_FALSE(overlay.isWindow());
    EXPECT_EQ(overlay.geometry().topRight(), QPoint(form->width() - 1, 0));
    EXPECT_EQ(overlay.height(), 20);
}

TEST_F(CaptionBar, ATitleChangeReplacesAShownBarAndOnlyRelabelsAHiddenOne) {
    bar->PlaceCaptionBar(20);
    bar->show();
    const QRect panel = bar->PanelMiniMaxiClose->geometry();
    const QRect placed = bar->geometry();
    bar->SetCaptionTitle("Lantera 2008 OBD - a much longer caption than before");
    EXPECT_GT(bar->PanelMiniMaxiClose->x(), panel.x());
    EXPECT_LT(bar->x(), placed.x());
    EXPECT_EQ(bar->geometry().right(), placed.right());
    EXPECT_EQ(bar->height(), 20);

    bar->hide();
    const QRect hidden = bar->geometry();
    bar->SetCaptionTitle("Short");
    EXPECT_EQ(bar->LabelTitle->text(), "Short");
    EXPECT_EQ(bar->geometry(), hidden);
    EXPECT_FALSE(bar->isVisible());
    // The main window's caption reaches the bar.
    form->SetCaptionBarTitle("From the window");
    EXPECT_EQ(bar->LabelTitle->text(), "From the window");
}

TEST_F(CaptionBar, OneButtonAtATimeShowsItsHoverLook) {
    bar->PlaceCaptionBar(20);
    bar->show();
    EXPECT_EQ(bar->HoverButton, 0);
    move_over(bar->ImageMini);
    EXPECT_EQ(bar->HoverButton, 1);
    EXPECT_EQ(picture(bar->ImageMini), current(3));
    move_over(bar->ImageClose);
    EXPECT_EQ(bar->HoverButton, 3);
    EXPECT_EQ(picture(bar->ImageMini), current(0));
    EXPECT_EQ(picture(bar->ImageClose), current(5));
    EXPECT_EQ(picture(bar->ImageRestore), current(1));
    // Leaving through the panel clears it; showing the bar again starts without it too.
    move_over(bar->PanelMiniMaxiClose);
    EXPECT_EQ(bar->HoverButton, 0);
    EXPECT_EQ(picture(bar->ImageClose), current(2));
    move_over(bar->ImageRestore);
    EXPECT_EQ(picture(bar->ImageRestore), current(4));
    bar->hide();
    bar->show();
    EXPECT_EQ(bar->HoverButton, 0);
    EXPECT_EQ(picture(bar->ImageRestore), current(1));
}

TEST_F(CaptionBar, FullScreenAndBackRestoresTheBoundsExactly) {
    form->SetOuterBounds({40, 50, 700, 560});
    ASSERT_TRUE(settle([&] { return form->frameGeometry().topLeft() == QPoint(40, 50); }));
    const QRect before = form->frameGeometry();
    const int passes = form->PanelsState.Layout.Passes;

    form->MenuFullScreenMode->trigger();
    EXPECT_TRUE(form->MenuFullScreenMode->isChecked());
    EXPECT_EQ(form->PanelsState.Layout.Passes, passes + 1);  // the switch runs one pass
    EXPECT_FALSE(form->PanelsState.ResizeSuppressed);
    const bounds_t saved = form->PanelsState.BoundsBeforeFullScreen;
    EXPECT_EQ(QRect(QPoint(saved.left, saved.top), QPoint(saved.right - 1, saved.bottom - 1)),
              before);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), form->menuBar()->height());
    ASSERT_TRUE(settle([&] { return form->isFullScreen() && form->width() > before.width(); }));
    // The bar follows the window to its full size.
    ASSERT_TRUE(settle([&] { return bar->geometry().right() == form->geometry().right(); }));

    // The title's double click leaves full screen as the restore button does.
    click(bar->LabelTitle, QEvent::MouseButtonDblClick);
    EXPECT_FALSE(form->MenuFullScreenMode->isChecked());
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(settle([&] { return form->frameGeometry() == before; }));

    form->MenuFullScreenMode->trigger();
    click(bar->ImageRestore);
    EXPECT_FALSE(form->MenuFullScreenMode->isChecked());
    ASSERT_TRUE(settle([&] { return form->frameGeometry() == before; }));
}

class FullScreenRoundTrips : public CaptionBar {
  protected:
    QSize frame() const { return form->frameGeometry().size() - form->geometry().size(); }
    QSize outer_minimum() const { return form->minimumSize() + frame(); }

    // Leaves full screen; true once the window is framed again.
    bool leave() {
        form->MenuFullScreenMode->trigger();
        return settle([&] { return !form->isFullScreen() && !frame().isNull(); });
    }
    // Ten times into full screen and back, each giving back the outer bounds and minimum.
    void expect_round_trips_keep(const QRect& bounds, const QSize& minimum) {
        for (int trip = 1; trip <= 10; ++trip) {
            SCOPED_TRACE(trip);
            form->MenuFullScreenMode->trigger();
            ASSERT_TRUE(settle([&] { return form->isFullScreen() && frame().isNull(); }));
            ASSERT_TRUE(leave());
            EXPECT_EQ(form->frameGeometry(), bounds);
            EXPECT_EQ(outer_minimum(), minimum);
        }
    }
};

TEST_F(FullScreenRoundTrips, GiveBackTheFirstBoundsAndMinimumAlsoAcrossARestart) {
    const QRect first(60, 40, 704, 604);
    form->SetOuterBounds(bounds_of(first));
    ASSERT_TRUE(settle([&] { return form->frameGeometry() == first; }));
    // Only a window with a frame shows whether the frame is counted once.
    ASSERT_FALSE(frame().isEmpty());
    const QSize minimum(640, 480);
    ASSERT_EQ(outer_minimum(), minimum);

    expect_round_trips_keep(first, minimum);
    // Back into full screen before the window is framed again.
    form->MenuFullScreenMode->trigger();
    ASSERT_TRUE(settle([&] { return form->isFullScreen() && frame().isNull(); }));
    form->MenuFullScreenMode->trigger();
    form->MenuFullScreenMode->trigger();
    ASSERT_TRUE(leave());
    EXPECT_EQ(form->frameGeometry(), first);
    EXPECT_EQ(outer_minimum(), minimum);

    // Saved while in full screen, the program starts again in full screen at the bounds
    // stored for leaving it.
    form->MenuFullScreenMode->trigger();
    ASSERT_TRUE(settle([&] { return form->isFullScreen(); }));
    ASSERT_TRUE(SaveSettings(*form, trash->GetSettings()));
    const ini_file ini = [&] {
        ini_file read(settings_path());
        EXPECT_TRUE(read.load());
        return read;
    }();
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Full Screen.LeftBefore", 0), first.left());
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Full Screen.TopBefore", 0), first.top());
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Full Screen.RightBefore", 0),
              first.left() + first.width());
    EXPECT_EQ(ini.read_integer("Duro.Main Form", "Full Screen.BottomBefore", 0),
              first.top() + first.height());
    form.reset();
    trash = std::make_unique<TTrashForm>(folder.program());
    open_window();
    ASSERT_TRUE(form->PanelsState.StartupActions & StartupFullScreen);
    form->TimerVisualizationTimer();  // the first tick
    ASSERT_TRUE(form->isFullScreen());
    ASSERT_TRUE(leave());
    EXPECT_EQ(form->frameGeometry(), first);
    EXPECT_EQ(outer_minimum(), minimum);
    expect_round_trips_keep(first, minimum);
}

TEST_F(CaptionBar, TheCloseButtonClosesTheWindowAndTakesTheBarAlong) {
    form->MenuFullScreenMode->trigger();
    ASSERT_TRUE(bar->isVisible());
    click(bar->ImageClose);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(bar->isVisible());  // else it would keep the program running
}

}  // namespace
