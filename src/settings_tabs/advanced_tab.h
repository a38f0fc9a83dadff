// The Advanced tab: four optional functions of the controller, one collapsible section each,
// stacked in a scroll box. COI adds an idle injection-time correction on the ticked injectors;
// ISP filters extra injections shorter than a minimum time; MF filters short injections from a
// minimum time and engine speed on; the gas-temperature correction corrects the gas injection
// time by segments of the gas temperature. Each section's lamp switches its function on or off
// in the controller, every change is written at once, and two small plots show the petrol
// injection time of cylinder 1 live.
#pragma once

#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "plots/multiscope.h"
#include "plots/plot2d.h"
#include "shell/page_controls.h"
#include "shell/view_module.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QScrollBar;
class TAbHSlider;
class TAbLED;
class TNumEdit;
class TPaintBox;
class layout_table_t;

class advanced_tab_t : public view_module_t {
  public:
    // Request bits, served by the refresh in this order: load values first, then the sections.
    enum : std::uint32_t {
        RequestCOI = 0x01,
        RequestISP = 0x02,
        RequestMF = 0x04,
        RequestMapGasState = 0x08,
        RequestMapGasValues = 0x10,
        RequestMapGasHighlight = 0x20,
        RequestLoadValues = 0x200,
    };
    static constexpr std::uint32_t all_requests = RequestCOI | RequestISP | RequestMF |
                                                  RequestMapGasState | RequestMapGasValues |
                                                  RequestMapGasHighlight | RequestLoadValues;
    // The program has boxes for this many injectors.
    static constexpr int coi_box_count = 8;
    // The four sections, in the order they stack.
    enum section_t { COI, ISP, MF, MapGas };
    static constexpr int section_count = 4;

    advanced_tab_t(TMainForm& form, QWidget* page);
    ~advanced_tab_t() override;

    void Init() override;
    void Reset() override;
    void UpdateLive() override;

    // ---- controls ----
    QWidget* ScrollBoxAdvanced = nullptr;
    QScrollBar* ScrollBarAdvanced = nullptr;
    QLabel* LabelAdvancedHint = nullptr;
    // One section: its panel, title bar (shape, title, lamp, marker) and body.
    struct section_controls_t {
        QFrame* panel = nullptr;
        QFrame* title = nullptr;
        QFrame* shape = nullptr;
        QLabel* title_label = nullptr;
        QLabel* show = nullptr;
        TAbLED* lamp = nullptr;
        QGroupBox* body = nullptr;
    };
    std::array<section_controls_t, section_count> Sections;

    QLabel* LabelAdvancedCOI = nullptr;
    TNumEdit* NumEditAdvancedCOI = nullptr;
    QGroupBox* GroupBoxAdvancedCOIInj = nullptr;
    std::array<QCheckBox*, coi_box_count> CheckBoxAdvancedCOIInj{};

    TPaintBox* PaintBoxAdvancedISP = nullptr;
    QLabel* StaticTextAdvancedISPPlotTitle = nullptr;
    QGroupBox* GroupBoxAdvancedISPT = nullptr;
    TAbHSlider* AbHSliderAdvancedISPT = nullptr;

    QLabel* LabelAdvancedMFMinInjTime = nullptr;
    TNumEdit* NumEditAdvancedMFMinInjTime = nullptr;
    QLabel* LabelAdvancedMFMinRPM = nullptr;
    TNumEdit* NumEditAdvancedMFMinRPM = nullptr;
    TPaintBox* PaintBoxAdvancedMF = nullptr;
    QLabel* StaticTextAdvancedMFPlotTitle = nullptr;
    QGroupBox* GroupBoxAdvancedMFDT = nullptr;
    TAbHSlider* AbHSliderAdvancedMFDT = nullptr;

    TPaintBox* PaintBoxAdvancedMapGas = nullptr;
    QLabel* LabelAdvancedMapGasChP = nullptr;
    QLabel* LabelAdvancedMapGasVal = nullptr;
    // Index 1-5 and 1-6; index 0 is unused.
    std::array<TNumEdit*, 6> NumEditAdvancedMapGasChP{};
    std::array<TNumEdit*, 7> NumEditAdvancedMapGasVal{};

    // ---- state ----
    // Set while the refresh loads values into controls whose changes write parameters.
    bool Loading = false;
    // The gas-temperature segment (1-6) the live gas temperature lies in.
    int MapGasSegment = 1;
    multiscope_t ISPPlot;
    multiscope_t MFPlot;
    plot2d_t MapGasPlot;

    // ---- handlers ----
    void SectionLampMouseDown(section_t section);
    void SectionTitleMouseDown(section_t section);
    void CheckBoxAdvancedCOIInjClick(QCheckBox* sender);
    void NumEditAdvancedCOIValueChange();
    void AbHSliderAdvancedISPTValueChanged();
    void AbHSliderAdvancedMFDTValueChanged();
    void NumEditAdvancedMapGasChPValueChange(int k);
    void NumEditAdvancedMapGasValValueChange(int k);
    void PaintBoxAdvancedMapGasMouseDown(Qt::MouseButton button, int x, int y);

    // A section is expanded while its marker reads "<<".
    bool Expanded(section_t section) const;

  protected:
    void RefreshPass() override;

    // One of the two live plots of the petrol injection time: ISP or MF.
    struct live_plot_t {
        multiscope_t* plot = nullptr;
        TPaintBox* box = nullptr;
        QGroupBox* group = nullptr;
        QLabel* title = nullptr;
        // The paint box's named geometry (plot area, font, axis pen).
        const char* geometry = nullptr;
        // The highest value and the scale labels' step.
        int top = 0;
        int label_step = 0;
        bool (*active)() = nullptr;
        // The colour the trace is drawn with, the inactive and the active colour.
        std::vector<TColor> colours;
        QSize plotted;
        TFont font;
    };
    std::array<live_plot_t, 2> LivePlots;

  private:
    void BuildControls();
    void BuildSection(section_t section, const char* key, const char* design_title);
    void BuildCOI();
    void BuildISP();
    void BuildMF();
    void BuildMapGas();
    void BuildPlots();
    // A live plot's paint box and its title in the corner.
    void BuildLivePlot(QGroupBox* body, const std::string& key, TPaintBox** box, QLabel** title);
    void RegisterTexts();
    void RegisterSettings();
    // The geometry the family gives the first four injector boxes.
    void ShowFamily();
    void ApplyLanguage();
    void LoadValues();
    void ShowCOI();
    void ShowISP();
    void ShowMF();
    void ShowMapGasState();
    void ShowMapGasValues();
    void ShowMapGasHighlight();
    // What the layout engine cannot set: the sections stacked in the scroll box, slider scale
    // fonts, plot titles and lamp sizes.
    void FitToLayout() override;
    void StackSections();
    // Captions longer than their column in this language get a smaller font.
    void FitCaptions();
    void PaintLivePlot(live_plot_t& p);
    void PaintBoxAdvancedMapGasPaint();
    // The lamp's look for a function that is on or off.
    void ShowLamp(section_t section, bool active, const QString& caption);
    void PlotColours(live_plot_t& p, bool active);

    page_controls_t controls_;
    // The plot texts of the current language: ISP title and channel, MF title and channel.
    std::array<QString, 4> plot_texts_;
};

// The page's rows in the window's layout: the scroll box and hint on the page, the four sections
// with their shown and folded heights, and the geometries the painters and the resize step read.
void layout_advanced_tab(layout_table_t& t);
