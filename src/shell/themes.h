// The program's three colour themes: bevels and colours of the main window's coloured buttons,
// the colours of its side panels and the background of the program's windows.
#pragma once

#include <QString>
#include <array>

#include "platform/colour.h"

class QWidget;

struct Theme {
    int SwitchButtonBevel;   // the three fuel-switch buttons
    int TabButtonBevel;      // the six tab buttons
    TColor ShownTabColour;   // off colour of the button of the tab now shown
    TColor OtherTabColour;   // off colour of the other tab buttons
    TColor SidePanelColour;  // LeftPanel and RightPanel
    TColor DownPanelColour;  // DownPanel
    TColor SwitchOnColour;   // on colour of the fuel-switch buttons
    TColor WindowColour;     // background of the themed windows and of the Map 2D plot
};

class ThemeTable {
  public:
    static constexpr int count = 3;
    ThemeTable();
    // Makes theme i (0..count-1) the current one and gives it; other numbers change nothing.
    Theme& select(int i);
    Theme& current() { return themes_[current_]; }
    int current_index() const { return current_; }
    const Theme& at(int i) const { return themes_[i]; }

  private:
    std::array<Theme, count> themes_;
    int current_ = 0;
};

// Whether a top-level window of this name takes the theme's window colour. The splash screen,
// the resource form and the caption bar keep their own colours.
bool is_themed_window(const QString& object_name);
// Gives a window (and the children that take their parent's colour) a background colour.
void set_window_colour(QWidget* window, TColor colour);
