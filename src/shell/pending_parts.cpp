// What stands in for the work of later parts of the program (printing). Each function here is
// replaced by the part that owns it; until then the window works without it. Menu items whose
// command is only a stand-in are marked pending in the menu table: shown greyed, so that choosing
// them cannot look like work done; the part that brings the work drops the mark.
#include <QAction>

#include "shell/main_form.h"

// ---- file and command menus ----

void TMainForm::MenuPrintClick() {}
