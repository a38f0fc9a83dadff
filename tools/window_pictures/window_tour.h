// A walk through the program's windows as an installer meets them: the main window at a few
// sizes (also with the left panel's OBD group shown), in each colour theme and in full screen, and
// every dialog, for each controller family and each offered language, with the family's factory
// settings loaded, the link shown as connected and the car's freeze frames read. The OBD readings
// tab and the freeze-frame window show every status text of the car's fuel systems and secondary
// air on the way.
// The picture tool saves what it visits; the layout tests check it.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;
class TMainForm;

struct window_stop_t {
    QString family;    // "duro" or "pikar"
    QString language;  // the language item's object name ("MenuEnglish")
    // "MainForm 800x600", "MainForm whole 800x600 OBD" (the left panel's OBD group shown),
    // "MainForm 800x600 TabMap2D", "MainForm whole 800x600 TabMap2D", "MainForm Theme1",
    // "MainForm whole 800x600 Theme1", "MainForm FullScreen", or a dialog's name
    QString window;
    QWidget* widget;  // shown while the visit runs
};

struct window_tour_t {
    // Where localization/ and the factory templates lie.
    QString program_folder;
    // The main window's sizes: of its client area, which its layout is designed for ...
    std::vector<QSize> main_sizes = {{800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}};
    // ... and of the whole window, its frame included, as it is on a screen of that size.
    std::vector<QSize> whole_sizes = {{800, 600}};
    QStringList families = {"duro", "pikar"};
    // The languages' item names; empty: every language the folder offers.
    QStringList languages;
    // The languages (item names) each window goes through, in this order and laid out at the first
    // main size after each, before its own; empty: one other language, the same for every run.
    QStringList through;
};

// Visits every stop in turn. The program's settings folder must be a scratch one: the window
// loads and saves its settings as at start-up. A message box on the way is answered with its
// default button and its text added to `errors`; false when the program folder cannot be used
// or a box came.
bool tour_windows(const window_tour_t& tour, const std::function<void(const window_stop_t&)>& visit,
                  QStringList* errors = nullptr);

// Gives the main window `size`, of its client area or, `whole`, of the whole window with its
// frame, and runs the layout pass for it.
void size_main_window(TMainForm& form, QSize size, bool whole);
