// The Map 2D tab: the correction-kind list, the twelve 2D entries in a one-row grid with their
// editing buttons and value dialog, and the idle injection-time slider.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "maps/autoadaptation.h"
#include "maps/map2d_live.h"
#include "maps/map2d_plot.h"
#include "maps/map_tab.h"
#include "maps/obd_correction.h"

class QComboBox;
class autoadaptation_tab_t;
class QFrame;
class QLabel;
class QRect;
class QGroupBox;
class QPushButton;
class QWidget;
class layout_table_t;
class size_stream_pair_t;
class TAbHSlider;
class TPaintBox;
class TStringGrid;

// Request bits of the tab.
enum : std::uint32_t {
    Map2DRequestValues = MapRequestValues,
    Map2DRequestAxis = 0x08,
    Map2DRequestKindLayout = MapRequestKindLayout,
    Map2DRequestMappingState = 0x20,
    Map2DRequestCorrectionReady = 0x40,
};

enum class mapping_state : int { idle = 0, running = 1, stopped = 2 };

// The switched-on geometries of the page that the tab reads at every resize pass and paint.
struct map2d_layout_t {
    const size_stream_pair_t* slider_font = nullptr;    // v0: the idle slider's scale font
    const size_stream_pair_t* plot_settings = nullptr;  // the plot area, squares and ring
    const size_stream_pair_t* panels_load = nullptr;    // v0, v1: top and height of the frames
    const size_stream_pair_t* labels_load = nullptr;    // h1: label font; v0: their centre line
};
// Registers the page's rows.
map2d_layout_t layout_map2d_tab(layout_table_t& t);

class map2d_tab_t : public map_tab_t {
  public:
    map2d_tab_t(TMainForm& form, QWidget* page);
    ~map2d_tab_t() override;

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    QGroupBox* GroupBoxMap2DMixtEnrichmentCorrKind = nullptr;
    QComboBox* ComboBoxMap2DMixtEnrichmentCorrKind = nullptr;
    QGroupBox* GroupBoxMap2DIdleInjTimeCorr = nullptr;
    TAbHSlider* AbHSliderMap2DIdleInjTimeCorr = nullptr;
    QWidget* PanelMap2DRealMap = nullptr;
    TPaintBox* PaintBoxPlot2D = nullptr;
    QWidget* PanelMap2DAfterPlot = nullptr;
    TStringGrid* StringGridMap2D = nullptr;
    // Small, medium, heavy and maximum load: each frame spans three columns of the grid.
    std::array<QFrame*, 4> LoadFrames{};
    std::array<QLabel*, 4> LoadLabels{};
    QWidget* PanelMap2DAfterMap = nullptr;
    QPushButton* ButtonMap2DSmooth = nullptr;
    QPushButton* ButtonSub5Map2D = nullptr;
    QPushButton* ButtonSub1Map2D = nullptr;
    QPushButton* ButtonAdd1Map2D = nullptr;
    QPushButton* ButtonAdd5Map2D = nullptr;
    QPushButton* ButtonCharPointEdit2D = nullptr;
    QGroupBox* GroupBoxMap2DMapping = nullptr;
    QPushButton* ButtonMap2DDelPetr = nullptr;
    QPushButton* ButtonMap2DDelGas = nullptr;
    QPushButton* ButtonMap2DEnterCorrection = nullptr;
    QPushButton* ButtonMap2DCorrectIdle = nullptr;
    QPushButton* ButtonMap2DMappingStart = nullptr;
    QPushButton* ButtonMap2DMappingSettings = nullptr;

    // The column holding the live injection time (1-12).
    int CurrentColumn() const { return live_.current_column(); }
    mapping_state MappingState() const { return mapping_; }

    void StringGridMap2DKeyPress(QChar& key);
    void ApplyMap2DSelection(int first, int last, bool show_progress, bool set, int value);
    void ButtonMap2DSmoothClick();
    void ButtonMap2DMappingStartClick();
    void ButtonMap2DDelPetrClick();
    void ButtonMap2DDelGasClick();
    void ButtonMap2DEnterCorrectionClick();
    void ButtonMap2DCorrectIdleClick();
    // A prelude or idle correction the autoadaptation ran for the mapping was stopped or
    // aborted: the mapping waits, stopped.
    void StopMapping();
    void ButtonCharPointEdit2DClick();
    void ButtonMap2DMappingSettingsClick();
    void PaintBoxPlot2DPaint();
    void PaintBoxPlot2DMouseDown(Qt::MouseButton button, int x, int y);

    mapping_data_t& Mapping() { return live_.mapping(); }
    const obd_correction_calc_t& ObdCorrection() const { return live_.obd(); }
    const plot2d_t& MapPlot() const { return map_plot_; }
    // What the plot shows now, placed in the paint box.
    map2d_plot_input_t PlotInput() const;

  protected:
    void RefreshPass() override;

  private:
    void BuildControls();
    void RegisterTexts();
    // The sizes the layout engine cannot set: the slider's scale font, the grid's cells, the
    // load frames and labels.
    void FitToLayout() override;
    // Value i of the grid's row (horizontal), or 0 before the layout placed it.
    int GridValue(unsigned i) const;
    void DrawCell(int col, int row, const QRect& rect, unsigned state);
    void PercentButton(int delta);
    void SetMapping(mapping_state s);
    autoadaptation_tab_t* Autoadaptation();
    void StartAutoadaptation(autoadapt_mode mode);
    void ClearMeasurements(measure_table_t& table, bool& fit_valid);

    mapping_state mapping_ = mapping_state::idle;
    bool drag_ = false;
    int drag_column_ = 0;
    map2d_layout_t layout_;
    plot2d_t map_plot_;
    plot2d_t measure_plot_;
    // The live record and the controller as the live work sees them, and that work.
    class live_io_t;
    std::unique_ptr<live_io_t> live_io_;
    map2d_live_t live_;
};

std::unique_ptr<view_module_t> make_map2d_tab(TMainForm& form, module_id id, QWidget* page);
