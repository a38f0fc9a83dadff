// The Map 3D tab: the 3D enrichment map as a grid of 12 injection-time rows by 7 engine-speed
// columns under its axis breakpoints, coloured by value, with the cell the engine runs in framed;
// block edits over the selection, the gradient and the smoothing; the single value when the
// simple kind is chosen; the idle injection-time slider and the kind list shared with Map 2D.
#pragma once

#include <cstdint>
#include <memory>

#include "maps/map3d_edit.h"
#include "maps/map_tab.h"

class QComboBox;
class QGroupBox;
class layout_table_t;
class size_stream_pair_t;
class QPushButton;
class QRect;
class QWidget;
class TAbHSlider;
class TNumEdit;
class TStringGrid;

enum : std::uint32_t {
    Map3DRequestValues = MapRequestValues,
    Map3DRequestReload = 0x02,  // raised with a reload; nothing more to do here
    Map3DRequestCells = 0x04,
    Map3DRequestAxis = MapRequestAxis,
    Map3DRequestKindLayout = MapRequestKindLayout,
};

// The switched-on geometries of the page that the tab reads at kind changes and resize passes.
struct map3d_layout_t {
    size_stream_pair_t* idle = nullptr;               // the idle group's own row
    const size_stream_pair_t* idle_map = nullptr;     // its place above the map
    const size_stream_pair_t* idle_single = nullptr;  // its place beside the single value
    const size_stream_pair_t* slider_font = nullptr;  // v0: the idle slider's scale font
};
// Registers the page's rows.
map3d_layout_t layout_map3d_tab(layout_table_t& t);

class map3d_tab_t : public map_tab_t {
  public:
    map3d_tab_t(TMainForm& form, QWidget* page) : map_tab_t(form, module_id::Map3D, page) {}

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    TStringGrid* StringGridMap3D = nullptr;
    QWidget* PanelMap3DRealMap = nullptr;
    QPushButton* ButtonGradient = nullptr;
    QPushButton* Button3DPlot = nullptr;
    QPushButton* ButtonCharPointEdit = nullptr;
    QPushButton* ButtonMap3DAdd5 = nullptr;
    QPushButton* ButtonMap3DAdd1 = nullptr;
    QPushButton* ButtonMap3DSub1 = nullptr;
    QPushButton* ButtonMap3DSub5 = nullptr;
    QPushButton* ButtonMap3DSmooth = nullptr;
    QGroupBox* GroupBoxMapSingleEnrichment = nullptr;
    TNumEdit* NumEditMapSingleEnrichment = nullptr;
    QGroupBox* GroupBoxMap3DMixtEnrichmentCorrKind = nullptr;
    QComboBox* ComboBoxMap3DMixtEnrichmentCorrKind = nullptr;
    QGroupBox* GroupBoxMap3DIdleInjTimeCorr = nullptr;
    TAbHSlider* AbHSliderMap3DIdleInjTimeCorr = nullptr;

    // The cell the engine runs in: column 1-7, row 1-12.
    int CurrentColumn() const { return current_column_; }
    int CurrentRow() const { return current_row_; }

    void ApplyMap3DSelection(int left, int right, int top, int bottom, int value, bool set,
                             bool edges_only, bool show_progress);
    void NumEditSingleEnrichmentValueChange();
    void StringGridMap3DKeyPress(QChar& key);
    void ButtonGradientClick();
    void ButtonMap3DSmoothClick();
    void Button3DPlotClick();
    void ButtonCharPointEditClick();

  protected:
    void RefreshPass() override;

  private:
    void FitToLayout() override;
    void BuildControls();
    void RegisterTexts();
    void DrawCell(int col, int row, const QRect& rect, unsigned state);
    void PercentButton(int delta);
    void LayOutForKind();
    // A value of the grid's row (the horizontal one holds the smaller of both where flagged).
    int GridValue(unsigned i) const;
    // The 3D view reloads the map whenever the grid was rewritten.
    void SyncPlot3D();

    int current_column_ = 1;
    int current_row_ = 1;
    bool drag_ = false;
    int drag_column_ = 0;
    int drag_row_ = 0;
    map3d_layout_t layout_;
};

std::unique_ptr<view_module_t> make_map3d_tab(TMainForm& form, module_id id, QWidget* page);
