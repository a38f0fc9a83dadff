#include <gtest/gtest.h>

#include <QImage>
#include <QMenuBar>

#include "shell_fixture.h"

namespace {

// The frame at a common size, in each shipped language.
TEST_F(ShellTest, MainWindowDrawsItsFrameAt1024x768) {
    make_form({"lantera", "duro"}, false);
    start_form();
    for (QAction* item : {form->MenuEnglish, form->MenuPolish}) {
        item->trigger();
        form->resize(1024, 768);
        form->show();
        QCoreApplication::processEvents();
        form->TimerVisualization->stop();
        const QImage picture = form->grab().toImage();
        EXPECT_EQ(picture.size(), form->size());
        EXPECT_EQ(form->ClientArea->height() + form->menuBar()->height(), form->height());
        // Every region has its place, side by side and without overlap.
        EXPECT_EQ(form->LeftPanel->geometry().right() + 1, form->TabParameters->geometry().left());
        EXPECT_EQ(form->TabParameters->geometry().right() + 1, form->RightPanel->geometry().left());
        EXPECT_EQ(form->DownPanel->geometry().bottom() + 1, form->ClientArea->height());
        EXPECT_TRUE(form->TabParameters->isVisible());
    }
}

}  // namespace
