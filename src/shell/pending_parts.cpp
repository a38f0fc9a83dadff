// What stands in for the work of later parts of the program (full screen with its caption bar,
// and the colour themes). Each function here is replaced
// by the part that owns it; until then the window works without it. Menu items whose command is
// only a stand-in are marked pending in the menu table: shown greyed, so that choosing them
// cannot look like work done; the part that brings the work drops the mark.
#include "shell/pending_parts.h"

#include <QAction>
#include <algorithm>

#include "shell/main_form.h"
#include "shell/trash_form.h"

tab_button_colours_t current_tab_button_colours() {
    // Brown, blue and grey, until the theme table gives the real colours.
    static const tab_button_colours_t themes[3] = {
        {TColor(0xC8D8E8), TColor(0x4080C0)},
        {TColor(0xF0E4D8), TColor(0xD08040)},
        {TColor(0xE0E0E0), TColor(0x909090)},
    };
    const int theme = TrashForm ? std::clamp(TrashForm->GetThemes().current, 0, 2) : 2;
    return themes[theme];
}

// ---- full screen ----

void TMainForm::MenuFullScreenModeClick() {
    if (!full_screen_) {
        const QRect outer = frameGeometry();
        PanelsState.BoundsBeforeFullScreen = {
            outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
        showFullScreen();
        full_screen_ = true;
    } else {
        showNormal();
        SetOuterBounds(PanelsState.BoundsBeforeFullScreen);
        full_screen_ = false;
    }
    EvaluateLayout();
    FormResize();
    MenuFullScreenMode->setChecked(full_screen_);
}

void TMainForm::SetCaptionBarTitle(const QString&) {}

// ---- themes ----

void TMainForm::ApplyThemeColours() {}
