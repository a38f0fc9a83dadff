#include "printout/report_printer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/full_disk.h"

namespace {

TEST(ReportPrinterTest, BodyLinesBreakBeforePassingThePageBottom) {
    struct Case {
        int count, line_h, page_h, first_top;
        std::vector<line_place_t> want;
    } cases[] = {
        {0, 10, 100, 50, {}},
        // Exactly fitting: the bottom may touch the page height.
        {5, 10, 100, 50, {{0, 50}, {0, 60}, {0, 70}, {0, 80}, {0, 90}}},
        {6, 10, 100, 50, {{0, 50}, {0, 60}, {0, 70}, {0, 80}, {0, 90}, {1, 0}}},
        {4, 40, 100, 30, {{0, 30}, {1, 0}, {1, 40}, {2, 0}}},
        // A logo taller than the page puts the whole body on later pages.
        {2, 10, 100, 120, {{1, 0}, {1, 10}}},
        // A line taller than a page still lands on one page each, never looping.
        {2, 150, 100, 0, {{0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        const auto got = place_body_lines(c.count, c.line_h, c.page_h, c.first_top);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].page, c.want[i].page) << i;
            EXPECT_EQ(got[i].y, c.want[i].y) << i;
        }
    }
}

PrintLines sample_report(int body_lines) {
    PrintLines l = {{"Gas controller settings", ""},
                    {"Printed", "14.12.2026 17:20:00"},
                    {"Controller version", "H:7 S:21"}};
    for (int i = 0; i < body_lines; ++i) {
        if (i % 10 == 0)
            l.push_back({QStringLiteral("Heading %1").arg(i), ""});
        else
            l.push_back(
                {QStringLiteral("    Setting number %1").arg(i), QStringLiteral("%1 ms").arg(i)});
    }
    return l;
}

// Renders a PDF page to a PNG with pdftoppm at 50 dpi; null image when the tool is missing.
QImage pdf_page(const QString& pdf, int page, const QString& out_stem) {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-singlefile"), pdf, out_stem});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QImage(out_stem + QStringLiteral(".png"));
}

// Dark pixels in a horizontal band: text was drawn there.
int ink(const QImage& img, QRect band) {
    int n = 0;
    band = band.intersected(img.rect());
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

TEST(ReportPrinterTest, PrintsToPdfWithHeaderLogoAndPageBreaks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPixmap logo(200, 100);
    logo.fill(Qt::darkBlue);
    QString why;
    ASSERT_TRUE(print_report(printer, sample_report(150), logo, &why)) << why.toStdString();

    const QImage page1 = pdf_page(pdf, 1, dir.filePath(QStringLiteral("p1")));
    if (page1.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    const QImage page2 = pdf_page(pdf, 2, dir.filePath(QStringLiteral("p2")));
    ASSERT_FALSE(page2.isNull());  // 150 lines of 10 pt do not fit on one A4 page
    const QString keep = qEnvironmentVariable("LANTERA_REPORT_PICTURE");
    if (!keep.isEmpty()) page1.save(keep);
    // The logo fills the top right, the header sits left of it, the body below it.
    const int w = page1.width();
    const QColor logo_pixel = page1.pixelColor(w * 4 / 5, 10 + page1.height() / 40);
    EXPECT_LT(logo_pixel.red(), 60);
    EXPECT_GT(logo_pixel.blue(), 80);
    EXPECT_GT(ink(page1, QRect(0, 0, w / 2, page1.height() / 8)), 0);
    // Page 2 starts at its top without logo: text in its first band.
    EXPECT_GT(ink(page2, QRect(0, 0, page2.width() / 3, page2.height() / 20)), 0);
    EXPECT_EQ(ink(page2, QRect(w * 3 / 5 + 40, 0, w / 4, page2.height() / 20)), 0);
}

TEST(ReportPrinterTest, TextSizeIsTheSameAtEveryPrinterResolution) {
    // The same report at 300 and 1200 dpi covers the same part of the page.
    QTemporaryDir dir;
    int pages[2] = {0, 0};
    int i = 0;
    for (int dpi : {300, 1200}) {
        const QString pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(dpi));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(dpi);
        ASSERT_TRUE(print_report(printer, sample_report(200), QPixmap(), nullptr));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        if (!info.waitForFinished(60000) || info.exitCode() != 0) GTEST_SKIP() << "no pdfinfo";
        const QString out = QString::fromLatin1(info.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
        pages[i++] = m.captured(1).toInt();
    }
    EXPECT_GT(pages[0], 1);
    EXPECT_EQ(pages[0], pages[1]);
}

TEST(ReportPrinterTest, UnwritablePdfIsReportedAsFailure) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/nonexistent-folder/report.pdf"));
    QString why;
    EXPECT_FALSE(print_report(printer, sample_report(3), QPixmap(), &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(ReportPrinterTest, AReportThatCannotBeSavedLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the report kept last week");
    }
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString why;
    bool printed = true;
    {
        full_disk_t full;
        printed = print_report(printer, sample_report(20), QPixmap(), &why);
    }
    EXPECT_FALSE(printed);
    EXPECT_FALSE(why.isEmpty());
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the report kept last week"));
    EXPECT_EQ(printer.outputFileName(), pdf);
    // With room again the report replaces it.
    ASSERT_TRUE(print_report(printer, sample_report(20), QPixmap(), &why)) << why.toStdString();
    kept.close();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("%PDF"));
}

}  // namespace
