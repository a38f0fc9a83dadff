#include "printout/report_printer.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>

#include "platform/regular_file_qt.h"

std::vector<line_place_t> place_body_lines(int count, int line_height, int page_height,
                                           int first_top) {
    std::vector<line_place_t> out;
    out.reserve(std::max(count, 0));
    int page = 0;
    int y = first_top;
    for (int i = 0; i < count; ++i) {
        // y > 0 keeps a line taller than the page from producing empty pages forever.
        if (y + line_height > page_height && y > 0) {
            ++page;
            y = 0;
        }
        out.push_back({page, y});
        y += line_height;
    }
    return out;
}

namespace {

const QString separator = QStringLiteral(" : ");

bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// Paints the pages on a printer or a PDF writer, at its resolution in dots per inch.
bool paint_report(QPagedPaintDevice& printer, int resolution, const PrintLines& lines,
                  const QPixmap& logo, QString* error) {
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(error, QStringLiteral("the printer could not start the job"));

    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(report_point_size);
    painter.setFont(font);
    const QFontMetrics fm(painter.font(), &printer);
    auto tw = [&](const QString& s) { return fm.horizontalAdvance(s); };
    const int line_h = fm.height();
    const QRect page = printer.pageLayout().paintRectPixels(resolution);
    const int W = page.width();
    const int H = page.height();

    // Logo in the right two fifths of page 1, keeping its aspect ratio.
    const int lw = (2 * W) / 5;
    int lh = 3 * line_h;
    if (!logo.isNull() && logo.width() > 0) {
        lh = int((qint64(logo.height()) * lw) / logo.width());
        painter.drawPixmap(QRect((3 * W) / 5, 0, lw, lh), logo);
    }

    // Header block, centred left of the logo and on its height.
    const QString v1 = separator + lines[1].value;
    const QString v2 = separator + lines[2].value;
    const int cap_w = std::max(tw(lines[1].caption), tw(lines[2].caption));
    const int block_w = std::max(tw(lines[0].caption), cap_w + std::max(tw(v1), tw(v2)));
    const int x = std::max(0, (W - lw - block_w) / 2);
    const int y = std::max(0, (lh - 3 * line_h) / 2);
    auto text_at = [&](int tx, int ty, const QString& s) {
        painter.drawText(tx, ty + fm.ascent(), s);
    };
    text_at(x, y, lines[0].caption);
    text_at(x, y + line_h, lines[1].caption);
    text_at(x + cap_w, y + line_h, v1);
    text_at(x, y + 2 * line_h, lines[2].caption);
    text_at(x + cap_w, y + 2 * line_h, v2);

    // Body: the value column starts right of the widest caption that has a value.
    int col_x = 0;
    for (size_t i = 3; i < lines.size(); ++i)
        if (!lines[i].value.isEmpty()) col_x = std::max(col_x, tw(lines[i].caption));
    const auto places = place_body_lines(int(lines.size()) - 3, line_h, H, lh);
    int current_page = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        const PrintLine& line = lines[i + 3];
        if (places[i].page != current_page) {
            if (!printer.newPage()) {
                painter.end();
                return fail(error, QStringLiteral("the printer refused a new page"));
            }
            current_page = places[i].page;
        }
        text_at(0, places[i].y, line.caption);
        if (!line.value.isEmpty()) text_at(col_x, places[i].y, separator + line.value);
    }
    if (!painter.end()) return fail(error, QStringLiteral("the printer did not finish the job"));
    return true;
}

}  // namespace

bool print_report(QPrinter& printer, const PrintLines& lines, const QPixmap& logo, QString* error) {
    if (lines.size() < 3) return fail(error, QStringLiteral("empty report"));
    const QString target = printer.outputFileName();
    if (target.isEmpty()) {
        printer.setDocName(lines[0].caption);
        printer.setCopyCount(1);
        if (!paint_report(printer, printer.resolution(), lines, logo, error)) return false;
        if (printer.printerState() == QPrinter::Error)
            return fail(error, QStringLiteral("the printer did not finish the job"));
        return true;
    }
    // A report kept as a file is saved as every file of the program is: painted in memory with
    // the printer's page and resolution, then written whole over the old report, which a
    // failure leaves as it was.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QString why;
    bool painted = false;
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(lines[0].caption);
        writer.setCreator(printer.creator());
        writer.setPdfVersion(printer.pdfVersion());
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        painted = paint_report(writer, writer.resolution(), lines, logo, &why);
    }
    if (painted && save_regular_file(target, pdf.data(), &why) == save_file_status_t::ok)
        return true;
    return fail(error, target + QStringLiteral(": ") + why);
}
