// The main window's form-wide state. The state of each view module lives in the module object
// itself (see view_module.h), which opens with the module header.
#pragma once

#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "layout/window_layout.h"

class QWidget;

// A window rectangle by its edges, as the settings file keeps it.
struct bounds_t {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline bounds_t bounds_of(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

struct PanelsState_t {
    // The tab page now shown (one of the eight; not owned).
    QWidget* ShownTabPanel = nullptr;
    // The print dialog, made by the print command on first use and owned here, so closing the
    // window twice cannot free it twice.
    std::unique_ptr<QDialog> PrintDialog;
    // The printer object the print command uses (not owned).
    QObject* Printer = nullptr;
    // The dialog that is, or was last, shown modally; a lost link closes it with Cancel.
    QPointer<QDialog> CurrentModalForm;
    std::uint32_t ChangeFlags = 0;
    std::uint32_t LiveFlags = 0;
    // Set by the Map 2D tab while its automatic mapping runs.
    bool MappingRunning = false;
    std::uint16_t StartupActions = 0;
    // The first activation has been handled.
    bool Activated = false;
    // Ticks while OBD is active, 0 to 127.
    std::uint8_t ObdTickCounter = 0;
    // Cleared by a module that refuses the tab switch being asked for.
    bool TabSwitchAllowed = false;
    // No layout pass runs while set (a drag of the frame, destruction); a size change made
    // meanwhile is remembered in ResizePending.
    bool ResizeSuppressed = false;
    bool ResizePending = false;
    // The window before full-screen mode, frame included, and that frame: the system gives a
    // window its frame back only some time after it leaves full screen.
    bounds_t BoundsBeforeFullScreen;
    QMargins FrameBeforeFullScreen;
    // The window's layout engine, its resize steps and the coalescing of size changes (which
    // refers to the two flags above, so it is declared after them and goes first).
    window_layout_t Layout;
};
