// The Oscilloscopes tab: up to four live values of the controller as scrolling traces on one
// plot, with the scales of their value axes in two legend boxes beside it. The installer picks
// the values with 22 channel boxes in a parameter panel that folds away; checking a fifth box
// unchecks the one checked longest ago.
#pragma once

#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "plots/multiscope.h"
#include "scopes/plot_background.h"
#include "shell/view_module.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TPaintBox;
class layout_table_t;

class oscilloscopes_tab_t : public view_module_t {
  public:
    // Request bits: hand the colours out anew; lambda probe 1 or 2 changed its type (raised by
    // the Parameters tab); switch the parameter panel's arrangement.
    enum : std::uint32_t {
        OscRecolor = 0x01,
        OscLambda1Changed = 0x02,
        OscLambda2Changed = 0x04,
        OscPanelLayout = 0x08,
    };
    // At most this many traces are shown at once.
    static constexpr std::size_t max_checked_channels = 4;
    // The four trace colours, in the order they are handed out.
    static constexpr std::array<TColor, 4> legend_colors = {clGreen, clRed, clFuchsia, clBlue};

    oscilloscopes_tab_t(TMainForm& form, QWidget* page);
    ~oscilloscopes_tab_t() override;

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    // ---- controls ----
    QGroupBox* GroupBoxTabOscilloscopesParam = nullptr;
    QGroupBox* GroupBoxTabOscilloscopesParamMisc = nullptr;
    QGroupBox* GroupBoxTabOscilloscopesParamIT = nullptr;
    QGroupBox* GroupBoxTabOscilloscopesPlotSet = nullptr;
    QLabel* LabelTabOscilloscopesPIT = nullptr;
    QLabel* LabelTabOscilloscopesGIT = nullptr;
    QCheckBox* CheckBoxTabOscilloscopesPlotSetMesh = nullptr;
    QCheckBox* CheckBoxTabOscilloscopesPlotSetMinMax = nullptr;
    QPushButton* ButtonTabOscilloscopesParamHide = nullptr;
    QFrame* PanelTabOscilloscopesPlot = nullptr;
    TPaintBox* PaintBoxTabOscilloscopesLeftLegend = nullptr;
    TPaintBox* PaintBoxTabOscilloscopesRightLegend = nullptr;
    TPaintBox* PaintBoxTabOscilloscopesPlot = nullptr;
    // LabelTabOscilloscopesLegend1 to 4: the titles of legend slots 0 to 3.
    std::array<QLabel*, 4> legend_labels{};

    // The channel boxes, in the order the live tick reads them and the settings keep them:
    // pressure, engine speed, gas and reducer temperature, lambda 1 and 2, petrol injection
    // time of cylinders 1-8, gas injection time of cylinders 1-8.
    static constexpr int channel_count = 22;
    std::array<QCheckBox*, channel_count> channel_boxes{};
    QCheckBox* CheckBoxTabOscilloscopesPress = nullptr;
    QCheckBox* CheckBoxTabOscilloscopesRPM = nullptr;
    QCheckBox* CheckBoxTabOscilloscopesGasTemp = nullptr;
    QCheckBox* CheckBoxTabOscilloscopesRedTemp = nullptr;
    QCheckBox* CheckBoxTabOscilloscopesL1 = nullptr;
    QCheckBox* CheckBoxTabOscilloscopesL2 = nullptr;
    std::array<QCheckBox*, 8> CheckBoxTabOscilloscopesPIT{};  // cylinders 1-8
    std::array<QCheckBox*, 8> CheckBoxTabOscilloscopesGIT{};

    // ---- state ----
    bool mesh_on = false;
    bool min_max_on = false;
    // Both lambda traces share the axis "Lambda" (the probes are of one type).
    bool one_lambda_group = false;
    // Clear only while a selection step unchecks the oldest boxes.
    bool selection_settled = false;
    multiscope_t plot;
    // The font of the plot's labels (its height follows the plot paint box's font).
    TFont plot_font{QStringLiteral("Arial"), 0, true};
    // The checked channel boxes, oldest check first.
    std::deque<QCheckBox*> checked_channels;
    // Refresh passes run so far (for tests of the merging of nested requests).
    int passes = 0;

    // ---- handlers ----
    void CheckBoxTabOscilloscopesPlotSetMeshClick();
    void CheckBoxTabOscilloscopesPlotSetMinMaxClick();
    // The channel boxes' click: shows or hides the box's trace and keeps the selection.
    void ChannelClick(QCheckBox* box);
    void SelectOscilloscopeChannel(QCheckBox* box);
    void PaintBoxTabOscilloscopesPlotPaint();
    void PaintBoxTabOscilloscopesLegendPaint(TPaintBox* sender);
    void ButtonTabOscilloscopesParamHideClick();

    // The trace of a channel box in the axis it is plotted on now.
    scope_data_t& Channel(QCheckBox* box);
    // The axis a channel box is plotted on now.
    multiscope_group_t& Group(QCheckBox* box);
    // Whether the parameter panel is folded away.
    bool Folded() const;

  protected:
    void RefreshPass() override;

  private:
    struct channel_t;

    void BuildControls();
    void BuildPlot();
    void RegisterTexts();
    void ReloadSection();
    void LanguageSection();
    void LambdaSection();
    void RecolorSection();
    void PanelLayoutSection();
    void ShowLambdaBox(QCheckBox* box, int probe_type);
    // The plot area within the plot paint box, from the layout (run after every layout pass).
    void FitToLayout() override;
    // Legend titles in a smaller font where they are too long for their label.
    void FitLegendLabel(QLabel* label);
    const channel_t& ChannelOf(const QCheckBox* box) const;
    QCheckBox* BoxOf(scope_key_t key) const;

    std::vector<channel_t> channels_;
    plot_background_t background_;
    // The plot paint box's size the sample positions were spread for.
    QSize plotted_size_;
};

// The Oscilloscopes page's rows in the window's layout, keyed by the tab area's 540 x 520 design
// size, with the arrangements of both controller families and of the folded parameter panel.
void layout_oscilloscopes_tab(layout_table_t& t);
