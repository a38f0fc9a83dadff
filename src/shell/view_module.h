// The main window is split into twelve view modules (the window frame, three side panels and
// eight tabs). Each is called by the main window, always over all modules in a fixed order:
// init once, reset, refresh and the live tick. Dialogs that mirror parameters take part in the
// refresh pass with the same header and refresh idiom.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class QWidget;
class TMainForm;

// Opens the state of every module and mirroring dialog.
struct module_header_t {
    // The copy of ChangeFlags the running refresh pass works on; bits are cleared as handled.
    std::uint32_t Changes = 0;
    // The module's own request bits, raised from Changes or by its handlers.
    std::uint32_t Requests = 0;
    // Re-entrancy count of the refresh; 0 while no refresh of this module runs.
    std::uint8_t Busy = 0;
};

// The refresh idiom, written once: a refresh asked for while one is already running further
// up the call stack does not run nested; it makes the running one do one more pass.
class refreshable_t : public module_header_t {
  public:
    virtual ~refreshable_t() = default;

    // Runs passes until no nested request is left, then clears Changes and Requests.
    void Refresh();

  protected:
    // One pass: handle the bits of Changes the module reads (clearing each), then serve its
    // Requests in the module's own order (clearing each).
    virtual void RefreshPass() = 0;
};

// The twelve modules. The enumeration order is the order of InitPanels and ResetPanels.
enum class module_id : int {
    MainFrame,
    LeftPanel,
    RightPanel,
    DownPanel,
    Parameters,
    Advanced,
    Map3D,
    Map2D,
    Oscilloscopes,
    Diagnostic,
    Autoadaptation,
    OBDReadings,
};
constexpr int module_count = 12;

// The three fixed call orders.
inline constexpr std::array<module_id, module_count> init_order = {
    module_id::MainFrame,  module_id::LeftPanel,      module_id::RightPanel,
    module_id::DownPanel,  module_id::Parameters,     module_id::Advanced,
    module_id::Map3D,      module_id::Map2D,          module_id::Oscilloscopes,
    module_id::Diagnostic, module_id::Autoadaptation, module_id::OBDReadings,
};
inline constexpr std::array<module_id, module_count> refresh_order = {
    module_id::MainFrame,  module_id::LeftPanel,   module_id::RightPanel,
    module_id::DownPanel,  module_id::Parameters,  module_id::Autoadaptation,
    module_id::Map2D,      module_id::Map3D,       module_id::Oscilloscopes,
    module_id::Diagnostic, module_id::OBDReadings, module_id::Advanced,
};
// The window frame has no live tick.
inline constexpr std::array<module_id, module_count - 1> live_order = {
    module_id::LeftPanel,      module_id::RightPanel,    module_id::DownPanel,
    module_id::Parameters,     module_id::Advanced,      module_id::Map3D,
    module_id::Map2D,          module_id::Oscilloscopes, module_id::Diagnostic,
    module_id::Autoadaptation, module_id::OBDReadings,
};

// The module's name as it appears in messages and tests ("Parameters", "LeftPanel", ...).
const char* module_name(module_id id);

// A view module: owns the widgets of its page (or panel), builds them in Init and registers
// their texts with the main window there.
class view_module_t : public refreshable_t {
  public:
    view_module_t(TMainForm& form, module_id id, QWidget* page);

    module_id Id() const { return id_; }
    // The tab page or side panel the module fills; the main window itself for the frame.
    QWidget* Page() const { return page_; }
    TMainForm& Form() const { return form_; }

    // Once, at the main window's creation.
    virtual void Init() {}
    // Puts the controls into their state without a controller (connect, first showing,
    // autodetection, link loss).
    virtual void Reset() {}
    // One timer tick: acts only on what the main window's LiveFlags declare fresh.
    virtual void UpdateLive() {}

  protected:
    void RefreshPass() override {}
    // The sizes the page's layout rows cannot set (caption fonts, grid cells, plot areas), set
    // again after every resize pass of the window once AddResizeStep has registered it.
    virtual void FitToLayout() {}
    // Makes FitToLayout one of the window's resize steps; called in Init, where the module
    // registers its layout rows, so the steps run in the modules' init order.
    void AddResizeStep();

  private:
    TMainForm& form_;
    module_id id_;
    QWidget* page_;
};
