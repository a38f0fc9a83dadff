/*
 * Holds the three themes and puts the chosen one onto the running windows. ApplyTheme finds the
 * main window among the top-level widgets, sets bevels and colours on its named buttons and
 * panels, and sets the background of every themed top-level window. It then installs an
 * application-wide event filter once; from then on eventFilter colours each themed window as it is
 * polished, using the colour of the last theme applied.
 */
#include "shell/themes.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

#include "platform/ab_col_bit_btn.h"
#include "shell/trash_form.h"

// The values follow Theme's field order: the two bevels, then the shown-tab, other-tab,
// side-panel, down-panel, switch-on and window colours; theme 0 has bevels of 4, the other two
// bevels of 2.
ThemeTable::ThemeTable()
    : themes_{{
          {4, 4, TColor(0xC8D0D4), TColor(0x808080), TColor(0xEDE9EB), TColor(0xE8F2F4),
           TColor(0xFFFFFF), TColor(0xC8D0D4)},
          {2, 2, TColor(0xE4DFDC), TColor(0xB7ACA2), TColor(0xCDC5BE), TColor(0xCDC5BE),
           TColor(0xFFFFFF), TColor(0xE4DFDC)},
          {2, 2, TColor(0xE4DFDC), TColor(0xB7ACA2), TColor(0xE4DFDC), TColor(0xE4DFDC),
           TColor(0xFFFFFF), TColor(0xE4DFDC)},
      }} {}

Theme& ThemeTable::select(int i) {
    // Worked case: select(3) or select(-1) leaves current_ as it was and gives back the current
    // theme.
    if (i >= 0 && i < count) current_ = i;
    return current();
}

bool is_themed_window(const QString& object_name) {
    // Built once on first use; names match exactly and case-sensitively.
    static const QStringList names = {"AutodetectCOMForm",
                                      "AutodetectOBDForm",
                                      "CarDataForm",
                                      "ChangeMappingSettingsForm",
                                      "CharPointEditForm",
                                      "ChooseLastCOMForm",
                                      "DescribeECUErrorCodesForm",
                                      "DescribeOBDErrorCodesForm",
                                      "FreesFramesForm",
                                      "InjectorsHeatingForm",
                                      "InjectorTypeConfigForm",
                                      "MainForm",
                                      "ModifyValueForm",
                                      "Plot3DForm",
                                      "ReserveGlassSettingsForm"};
    return names.contains(object_name);
}

void set_window_colour(QWidget* window, TColor colour) {
    // Only the Window role of the palette changes; the other roles stay as they were.
    QPalette p = window->palette();
    p.setColor(QPalette::Window, to_qcolor(colour));
    window->setPalette(p);
}

namespace {

template <typename T>
T* named(QWidget* window, const char* name) {
    // With no main window every lookup gives null, so ApplyTheme then only colours the top-level
    // windows.
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void set_panel_colour(QWidget* panel, TColor colour) {
    if (!panel) return;
    // Without auto-fill a child panel does not paint its own background, and the new palette
    // colour would not show.
    panel->setAutoFillBackground(true);
    set_window_colour(panel, colour);
}

}  // namespace

void TTrashForm::ApplyTheme(const Theme& t) {
    // Stored before any window is coloured, so the filter always uses the latest theme.
    AppliedWindowColour = t.WindowColour;
    QWidget* main = nullptr;
    // When several top-level widgets share the name, the last one listed is the one themed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "MainForm") main = w;
    for (const char* name : {"ButtonDownPanelSwitchToPerol", "ButtonDownPanelSwitchToAuto",
                             "ButtonDownPanelSwitchToLPG"})
        if (auto* button = named<TAbColBitBtn>(main, name)) {
            button->setBevelWidth(t.SwitchButtonBevel);
            button->setColorOn(t.SwitchOnColour);
        }
    for (const char* name :
         {"ButtonLeftPanelParameters", "ButtonLeftPanelAutoadaptation", "ButtonLeftPanelMixtEnr",
          "ButtonLeftPanelOscilloscopes", "ButtonLeftPanelDiagnostic", "ButtonLeftPanelAdvanced"})
        if (auto* button = named<TAbColBitBtn>(main, name)) button->setBevelWidth(t.TabButtonBevel);
    set_panel_colour(named<QWidget>(main, "LeftPanel"), t.SidePanelColour);
    set_panel_colour(named<QWidget>(main, "RightPanel"), t.SidePanelColour);
    set_panel_colour(named<QWidget>(main, "DownPanel"), t.DownPanelColour);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (is_themed_window(w->objectName())) set_window_colour(w, t.WindowColour);
    // Windows made later take the colour when they are first shown.
    if (!WatchingWindows) {
        // Installed only once; a second installation would be needless, since the filter reads
        // AppliedWindowColour each time.
        qApp->installEventFilter(this);
        WatchingWindows = true;
    }
}

bool TTrashForm::eventFilter(QObject* watched, QEvent* event) {
    // Polish reaches a widget before it is first shown, so a window made after ApplyTheme is
    // coloured before it appears; before any theme is applied, nothing is done.
    if (event->type() == QEvent::Polish && AppliedWindowColour && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && is_themed_window(w->objectName()))
            set_window_colour(w, *AppliedWindowColour);
    }
    // The event is passed on and never consumed here.
    return QDialog::eventFilter(watched, event);
}
