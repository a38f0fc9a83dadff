// Lays the parameter report out on paper: the logo at the top right of page 1, the three header
// lines beside it, then one caption/value line per body line, continued on later pages.
#pragma once

#include <QPixmap>
#include <QString>
#include <vector>

#include "printout/print_lines.h"

class QPrinter;

// The report's text size, fixed in points so every printer resolution gives the same paper.
inline constexpr double report_point_size = 10.0;

// Where each body line goes: its page (0-based) and its top. Lines advance by line_height; the
// first page's body starts at first_top, later pages at 0; a line moves to the next page as soon
// as its bottom would pass page_height.
struct line_place_t {
    int page;
    int y;
};
std::vector<line_place_t> place_body_lines(int count, int line_height, int page_height,
                                           int first_top);

// Prints the report on a printer that is set up (a chosen printer or a PDF file). False, with a
// reason in *error, when the printer refuses the job or a page, or the file cannot be saved: the
// reason then begins with the file's name, and an old file of that name stays as it was.
bool print_report(QPrinter& printer, const PrintLines& lines, const QPixmap& logo, QString* error);
