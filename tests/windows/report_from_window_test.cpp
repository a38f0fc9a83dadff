// The parameter report read from the real window, on each family's factory settings: every
// caption and value found on the screens, printed to PDF as an installer would keep it.
#include <gtest/gtest.h>

#include <QAction>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include "link/controller_link.h"
#include "one_language_tour.h"
#include "printout/report_printer.h"
#include "shell/program_folder.h"
#include "shell/report_gather.h"
#include "window_pictures/window_tour.h"

namespace {

class ReportFromWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ReportFromWindow, EveryLineFoundOnTheScreensAndPrinted) {
    program_folder_t scratch;
    const window_tour_t tour = one_language_tour(GetParam(), {1024, 768});
    PrintLines lines;
    EXPECT_TRUE(tour_windows(tour, [&](const window_stop_t& stop) {
        if (lines.empty() && stop.window.startsWith("MainForm")) lines = gather_report(stop.widget);
    }));
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0].caption, QStringLiteral("Gas controller settings"));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const PrintLine& l = lines[i];
        // A caption or value the screens do not have comes out empty.
        EXPECT_FALSE(l.caption.trimmed().isEmpty()) << l.value.toStdString();
        EXPECT_FALSE(l.caption.contains(QLatin1String("; ;"))) << l.caption.toStdString();
    }
    auto value_of = [&](const char* caption_start) {
        for (const PrintLine& l : lines)
            if (l.caption.startsWith(QLatin1String(caption_start))) return l.value;
        return QStringLiteral("<missing>");
    };
    EXPECT_FALSE(value_of("Turbo").isEmpty());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString why;
    ASSERT_TRUE(print_report(printer, lines, QPixmap(), &why)) << why.toStdString();
    const QString keep = qEnvironmentVariable("LANTERA_REPORT_PICTURE");
    if (!keep.isEmpty())
        QProcess::execute("pdftoppm", {"-png", "-r", "60", pdf, keep + "-" + GetParam()});
}

// The File menu's print item: nothing while disconnected, and without a default printer a
// message instead of the print dialog.
TEST(ReportPrintMenu, NoDefaultPrinterIsSaidAndDisconnectedDoesNothing) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    program_folder_t scratch;
    window_tour_t tour;
    tour.program_folder = LANTERA_DATA_DIR;
    tour.families = {"duro"};
    tour.languages = {"MenuEnglish"};
    tour.main_sizes = {{1024, 768}};
    bool clicked = false;
    QStringList boxes;
    tour_windows(
        tour,
        [&](const window_stop_t& stop) {
            if (clicked || !stop.window.startsWith("MainForm")) return;
            clicked = true;
            auto* print = stop.widget->findChild<QAction*>(QStringLiteral("MenuPrint"));
            ASSERT_NE(print, nullptr);
            EXPECT_TRUE(print->isEnabled());
            controller_link().connected = false;
            print->trigger();
            controller_link().connected = true;
            print->trigger();
        },
        &boxes);
    EXPECT_TRUE(clicked);
    // One box: the disconnected click showed none.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.filter(QStringLiteral("No default printer is set up.")).size(), 1)
        << boxes.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Families, ReportFromWindow, ::testing::Values("duro", "pikar"));

}  // namespace
