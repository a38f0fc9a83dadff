// What the Map 2D and the Map 3D tab share: one correction-kind handler and one idle-slider
// handler behind the kind lists and sliders of both pages, and the runs of map writes with their
// progress on the down panel.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/line_use.h"
#include "shell/view_module.h"

class QComboBox;
class QPushButton;
class QWidget;
class QGroupBox;
class TAbHSlider;
class TStringGrid;
class layout_table_t;
class size_stream_pair_t;
class text_bindings_t;

// A push button with its object name and design text (UTF-8).
QPushButton* named_button(QWidget* parent, const char* name, const char* text);

// Registers the rows of a page's idle group ("GroupBoxMap2DIdleInjTimeCorr" for page "Map2D"):
// its slider, and the switched-on geometry of the slider's scale font, which it returns.
const size_stream_pair_t* layout_idle_slider(layout_table_t& t, const std::string& page);

// Request bits both map tabs give the same meaning.
enum : std::uint32_t {
    MapRequestValues = 0x01,
    MapRequestAxis = 0x08,
    MapRequestKindLayout = 0x10,
};

class map_tab_t : public view_module_t {
  public:
    using view_module_t::view_module_t;

    // The kind shown (0-4), kept the same on both tabs.
    int Kind() const { return kind_; }

    // The kind lists of both tabs: the data-carry questions, the refusals, the stored code, the
    // tab to show, and both tabs laid out for the kind.
    void ComboBoxMixtEnrichmentCorrKindChange(QComboBox* sender);
    // The idle sliders of both tabs: stores the value and shows it as stored on both.
    void AbHSliderIdleInjTimeCorrValueChanged(TAbHSlider* sender);

  protected:
    // Builds the page's kind group with its list and its idle group with its slider (named
    // with `page` as in "GroupBoxMap2DMixtEnrichmentCorrKind"), wires them to the shared
    // handlers and registers their texts. A page placed by its layout rows places the list and
    // the slider too; otherwise each group lays out its own control.
    void BuildKindAndIdle(const QString& page, text_bindings_t& texts, bool placed_by_rows = false);

    QGroupBox* kind_group_ = nullptr;
    QComboBox* kind_combo_ = nullptr;
    QGroupBox* idle_group_ = nullptr;
    TAbHSlider* idle_slider_ = nullptr;
    int kind_ = 0;

    // A value of a grid's row, the horizontal one (which holds the smaller of both where the
    // grid's class flags it); 0 before the first pass.
    int GridRowValue(const TStringGrid* grid, unsigned i) const;
    // What the resize pass sets beyond the rows: the idle slider's scale font from its geometry
    // and the grid's column width and row height from value 3 of its row.
    void FitSliderAndGrid(const size_stream_pair_t* slider_font, TStringGrid* grid);

    // The other map tab, when the window has one.
    map_tab_t* Twin() const;
    // The value dialog for a whole percent within the correction limits, opened on `initial`;
    // the value confirmed, or none.
    std::optional<int> AskMapValue(const QString& caption, int initial);

  private:
    void CarryIntoKind(int k);
    bool Ask(const QString& question);
};

// A run of map writes, one item at a time, counted on the down panel's progress bar. The window
// keeps painting between items (the timer's ticks wait until the run ends). An item whose
// requests did not all leave the port means the line is gone: the item's change is taken back
// from the parameter image (the controller never stored it), nothing more is written, in this run
// or any other, and the link counts as lost, which the main loop reports once at its next tick.
class map_write_run_t {
  public:
    // restart: the progress starts again at 0 of `total`; otherwise it goes on from where it is.
    map_write_run_t(TMainForm& form, bool restart, int total);
    map_write_run_t(const map_write_run_t&) = delete;
    map_write_run_t& operator=(const map_write_run_t&) = delete;

    // Steps the progress and runs one item's write; false (writing nothing) once the link is
    // lost.
    bool item(const std::function<void()>& write);

    // Whether the link is counted as lost, so that no write should be tried.
    static bool link_lost();

  private:
    TMainForm& form_;
    // A tick in the middle of a run would put its reads between the run's writes and could
    // start the link-lost path while the run still writes.
    line_hold_t hold_;
};
