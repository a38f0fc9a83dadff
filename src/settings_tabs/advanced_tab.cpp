/*
 * Builds and runs the Advanced settings page: four folding sections (COI, ISP, MF, MapGas) stacked
 * in a scroll box with their own scroll bar, each a framed body under a title bar that holds a
 * switching lamp and a fold marker. Init creates the controls, the two live injection plots and
 * the text and settings bindings, then adds the page's layout rows and its resize step. A refresh
 * pass turns change flags into request bits and serves them in a fixed order; each Show step reads
 * the controller through the parameter accessors and clears its own bit. UpdateLive adds one
 * injection time sample per tick to both live plots and tracks the map gas segment in use. The map
 * gas curve is rebuilt from the accessors at every paint and edited through its number fields or
 * by clicking inside the plot.
 */
#include "settings_tabs/advanced_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <string>

#include "layout/control_resizer.h"
#include "layout/layout_table.h"
#include "link/controller_link.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "localization/lang_data.h"
#include "platform/ab_led.h"
#include "platform/ab_slider.h"
#include "platform/font_height.h"
#include "platform/format_float.h"
#include "platform/num_edit.h"
#include "platform/paint_box.h"
#include "settings_tabs/map_gas_curve.h"
#include "shell/app_settings.h"
#include "shell/main_form.h"
#include "shell/page_controls.h"

namespace {

// Colours of the plots (0x00BBGGRR).
constexpr TColor plot_active_colour{0x0456FF};
// The grid's colour doubles as the colour of a live plot's axis and trace while its function is
// off.
constexpr TColor plot_grid_colour = clSilver;
constexpr TColor title_bar_colour{0x7F3F1F};
// The grid's pitch in pixels, and the first horizontal line's distance from the top.
constexpr int grid_pitch = 39;
// Horizontal grid lines start this far below the plot's top and repeat every grid_pitch pixels, so
// their spacing matches the vertical lines'.
constexpr int grid_first_line = 38;

// Indexed by section_t in SectionTitleMouseDown, so the order must stay that of the sections: COI,
// ISP, MF, MapGas.
const char* const section_keys[] = {"COI", "ISP", "MF", "MapGas"};
// The marker label's text is the fold state itself: Expanded compares against it, and the settings
// links read it back.
const char* const expanded_marker = "<<";
const char* const collapsed_marker = ">>";

// The channel of each live plot has no check box of its own; this is its identity.
const char live_channel_key = 0;
// Both live plots keep their one trace in an axis of this name; painting, language and live
// updates all look it up by it.
constexpr const char* injector_axis = "InjectorTime";

// Runs a function when the user presses a mouse button on a watched control (labels and frames
// have no mouse-down signal of their own).
class press_watch_t : public QObject {
  public:
    // The callback runs on every mouse button press, whichever button it is.
    press_watch_t(QObject* parent, std::function<void()> pressed)
        : QObject(parent), pressed_(std::move(pressed)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false lets the watched control still handle the press.
        if (event->type() == QEvent::MouseButtonPress) pressed_();
        return false;
    }

  private:
    std::function<void()> pressed_;
};

// The wheel over a section scrolls the box the sections are stacked in.
class wheel_forward_t : public QObject {
  public:
    wheel_forward_t(QObject* parent, QScrollBar* bar) : QObject(parent), bar_(bar) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // While the bar is hidden the wheel is left to the control under the mouse; otherwise it
        // is sent on to the bar and consumed, so every section scrolls the whole stack.
        if (event->type() != QEvent::Wheel || !bar_->isVisible()) return false;
        QApplication::sendEvent(bar_, event);
        return true;
    }

  private:
    QScrollBar* bar_;
};

// The page names some controls by their section's key.
template <typename T>
T* make(QWidget* parent, const std::string& name) {
    // The object name is what the layout rows and named geometries look controls up by.
    return make_named<T>(parent, QString::fromStdString(name));
}

// A unit text as a literal of a number format, so no character of it is taken for a digit
// place or a separator.
QString unit_literal(const QString& unit) {
    // Example: a unit ms becomes "ms"; a unit containing a double quote is wrapped in single
    // quotes instead.
    const QChar quote = unit.contains('"') ? QChar('\'') : QChar('"');
    return quote + unit + quote;
}

// A named geometry of a layout parent, or null.
const switch_size_stream_pair_t* named_of(hierarhic_control_resizer_t& engine, QObject* parent,
                                          const char* key) {
    // Checks that the parent is registered and holds the key before engine.parent is called, so a
    // parent without layout rows yields null rather than a lookup of a missing parent.
    const auto it = engine.parents().find(parent);
    if (it == engine.parents().end() || !it->second.has_named(key)) return nullptr;
    return &engine.parent(parent).named(key);
}

void set_text_colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// A group box is drawn sunken (3-D) while its function is off, flat while it is on.
void set_3d(QGroupBox* box, bool on) {
    box->setFlat(!on);
}

// The sliders of the page are corrections shown to a tenth.
TAbHSlider* make_correction_slider(QWidget* parent, const char* name, double from, double to,
                                   int steps, int sub_steps) {
    // Each slider starts at 1 until the matching Show step or LoadValues puts the controller's
    // value in; the scale is shown with one decimal, the value with up to three integer digits and
    // one decimal.
    TAbHSlider* s = make_slider(parent, name, from, to, steps, sub_steps);
    s->setScaleFormat(QStringLiteral("0.0"));
    s->setValueFormat(QStringLiteral("##0.0"));
    s->setSignalName(QStringLiteral("Korekta"));
    s->setValue(1);
    return s;
}

}  // namespace

advanced_tab_t::advanced_tab_t(TMainForm& form, QWidget* page)
    : view_module_t(form, module_id::Advanced, page) {}

advanced_tab_t::~advanced_tab_t() = default;

// ---- init ----

void advanced_tab_t::Init() {
    // Cleared before any control exists, so the injector boxes' click handler acts on clicks until
    // LoadValues sets it again.
    Loading = false;
    BuildControls();
    BuildPlots();
    RegisterTexts();
    RegisterSettings();

    // The layout rows are added after all controls are built and named, and the resize step after
    // the rows.
    window_layout_t& layout = Form().PanelsState.Layout;
    layout_table_t rows = layout.table(&Form());
    layout_advanced_tab(rows);
    AddResizeStep();
}

void advanced_tab_t::BuildControls() {
    QWidget* page = Page();
    ScrollBoxAdvanced = make<QWidget>(page, "ScrollBoxAdvanced");
    // The bar is a child of the scroll box rather than a scroll area; its range starts empty and
    // hidden, and StackSections sizes it and shows it only when the sections are taller than the
    // box.
    ScrollBarAdvanced = make<QScrollBar>(ScrollBoxAdvanced, "ScrollBarAdvanced");
    ScrollBarAdvanced->setOrientation(Qt::Vertical);
    ScrollBarAdvanced->setRange(0, 0);
    ScrollBarAdvanced->hide();
    // Moving the bar restacks the sections at the new offset.
    QObject::connect(ScrollBarAdvanced, &QScrollBar::valueChanged, ScrollBoxAdvanced,
                     [this] { StackSections(); });
    ScrollBoxAdvanced->installEventFilter(
        new wheel_forward_t(ScrollBoxAdvanced, ScrollBarAdvanced));
    LabelAdvancedHint = make<QLabel>(page, "LabelAdvancedHint");
    LabelAdvancedHint->setWordWrap(true);
    LabelAdvancedHint->setAlignment(Qt::AlignCenter);

    BuildSection(COI, "COI", "Korekta na wtryskiwacz");
    BuildCOI();
    BuildSection(ISP, "ISP", "Filtrowanie dodatkowych wtrysków (ISP)");
    BuildISP();
    BuildSection(MF, "MF", "Filtr mazdy");
    BuildMF();
    BuildSection(MapGas, "MapGas", "Korekta od temperatury gazu");
    BuildMapGas();
    // The scroll bar stays above the sections.
    ScrollBarAdvanced->raise();
}

// The design title is shown until the language step replaces it through the text binding
// registered in RegisterTexts.
void advanced_tab_t::BuildSection(section_t section, const char* key, const char* design_title) {
    section_controls_t& s = Sections[section];
    const std::string k = key;
    s.panel = make<QFrame>(ScrollBoxAdvanced, "PanelAdvanced" + k);
    s.body = controls_.group(s.panel, ("GroupBoxAdvanced" + k).c_str(), "", no_text_id);
    // The title bar lies over the body's top edge.
    s.title = make<QFrame>(s.panel, "PanelAdvanced" + k + "Title");
    // The coloured shape fills the title bar; a press on it, the title label or the marker folds
    // or unfolds the section through the shared press watch.
    s.shape = make<QFrame>(s.title, "ShapeAdvanced" + k + "Title");
    s.shape->setAutoFillBackground(true);
    QPalette bar = s.shape->palette();
    bar.setColor(QPalette::Window, to_qcolor(title_bar_colour));
    s.shape->setPalette(bar);
    s.title_label =
        make_label(s.title, QString::fromStdString("LabelAdvanced" + k + "Title"), design_title);
    QFont bold = s.title_label->font();
    bold.setBold(true);
    s.title_label->setFont(bold);
    set_text_colour(s.title_label, Qt::white);
    // The lamp switches its section's function; its caption and colours are set by ShowLamp from
    // the controller's state.
    s.lamp = make<TAbLED>(s.title, "AbLEDAdvanced" + k + "Active");
    s.lamp->setSwitchMode(true);
    s.lamp->setColorOff(clWhite);
    s.lamp->setFontColor(clWhite);
    s.show =
        make_label(s.title, QString::fromStdString("LabelAdvanced" + k + "Show"), expanded_marker);
    s.show->setFont(bold);
    set_text_colour(s.show, Qt::white);
    s.show->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // One watch object, owned by the title frame, serves all three title controls.
    auto* watch = new press_watch_t(s.title, [this, section] { SectionTitleMouseDown(section); });
    for (QWidget* w : {static_cast<QWidget*>(s.shape), static_cast<QWidget*>(s.title_label),
                       static_cast<QWidget*>(s.show)})
        w->installEventFilter(watch);
    // The lamp has a mouse-down signal of its own, so it needs no press watch.
    QObject::connect(s.lamp, &TAbLED::MouseDown, s.lamp,
                     [this, section] { SectionLampMouseDown(section); });
}

void advanced_tab_t::BuildCOI() {
    using c = control_desc_t;
    // The number field's changes go through NumEditAdvancedCOIValueChange, which writes the value
    // and shows back what the controller kept.
    controls_.add(
        c::number("NumEditAdvancedCOI", "#0.00", -1, 3)
            .into(&NumEditAdvancedCOI)
            .caption("LabelAdvancedCOI", "Korekta [ms]", 10920_tid, &LabelAdvancedCOI)
            .value_of(coi_value, [this](long double) { NumEditAdvancedCOIValueChange(); }));
    NumEditAdvancedCOI->setAllowSign(true);
    GroupBoxAdvancedCOIInj = make<QGroupBox>(Sections[COI].body, "GroupBoxAdvancedCOIInj");
    // Box n is stored at index n - 1 and named by n, e.g. the third box is CheckBoxAdvancedCOIInj3
    // at index 2.
    for (int n = 1; n <= coi_box_count; ++n) {
        QCheckBox* box =
            make<QCheckBox>(GroupBoxAdvancedCOIInj, "CheckBoxAdvancedCOIInj" + std::to_string(n));
        box->setText(QString::number(n));
        CheckBoxAdvancedCOIInj[static_cast<std::size_t>(n - 1)] = box;
        QObject::connect(box, &QCheckBox::clicked, box,
                         [this, box] { CheckBoxAdvancedCOIInjClick(box); });
    }
}

// The title label is placed over the box's bottom right corner later, in FitToLayout.
void advanced_tab_t::BuildLivePlot(QGroupBox* body, const std::string& key, TPaintBox** box,
                                   QLabel** title) {
    *box = make<TPaintBox>(body, "PaintBoxAdvanced" + key);
    *title = make_label(body, QString::fromStdString("StaticTextAdvanced" + key + "PlotTitle"),
                        "Czas wtrysku benzyny");
}

void advanced_tab_t::BuildISP() {
    BuildLivePlot(Sections[ISP].body, "ISP", &PaintBoxAdvancedISP, &StaticTextAdvancedISPPlotTitle);
    GroupBoxAdvancedISPT = make<QGroupBox>(Sections[ISP].body, "GroupBoxAdvancedISPT");
    GroupBoxAdvancedISPT->setTitle(QString::fromUtf8("Minimalny czas wtrysku [ms]"));
    AbHSliderAdvancedISPT =
        make_correction_slider(GroupBoxAdvancedISPT, "AbHSliderAdvancedISPT", 0.000001, 2, 10, 4);
    QObject::connect(AbHSliderAdvancedISPT, &TAbHSlider::ValueChanged, AbHSliderAdvancedISPT,
                     [this] { AbHSliderAdvancedISPTValueChanged(); });
}

// The MF fields write straight through their setters; the RPM is truncated to a whole number
// first, e.g. 1500.9 is written as 1500.
void advanced_tab_t::BuildMF() {
    using c = control_desc_t;
    controls_.add(c::number("NumEditAdvancedMFMinInjTime", "#0", 1, 20)
                      .into(&NumEditAdvancedMFMinInjTime)
                      .caption("LabelAdvancedMFMinInjTime", "Od czasu wtrysku [ms]", 20224_tid,
                               &LabelAdvancedMFMinInjTime)
                      .value_of(mf_min_inj_time, [](long double ms) {
                          set_mf_min_inj_time(static_cast<double>(ms));
                      }));
    controls_.add(
        c::number("NumEditAdvancedMFMinRPM", "#0", 600, 2500)
            .into(&NumEditAdvancedMFMinRPM)
            .caption("LabelAdvancedMFMinRPM", "Od obrotów [RPM]", 20225_tid, &LabelAdvancedMFMinRPM)
            .value_of(mf_min_rpm, [](long double rpm) {
                set_mf_min_rpm(static_cast<std::uint16_t>(std::trunc(rpm)));
            }));
    BuildLivePlot(Sections[MF].body, "MF", &PaintBoxAdvancedMF, &StaticTextAdvancedMFPlotTitle);
    GroupBoxAdvancedMFDT = make<QGroupBox>(Sections[MF].body, "GroupBoxAdvancedMFDT");
    GroupBoxAdvancedMFDT->setTitle(QString::fromUtf8("Siła filtra [ms]"));
    AbHSliderAdvancedMFDT =
        make_correction_slider(GroupBoxAdvancedMFDT, "AbHSliderAdvancedMFDT", 0.5, 3, 5, 5);
    QObject::connect(AbHSliderAdvancedMFDT, &TAbHSlider::ValueChanged, AbHSliderAdvancedMFDT,
                     [this] { AbHSliderAdvancedMFDTValueChanged(); });
}

// The map gas fields are indexed from 1: the point fields 1 to point_count and the value fields 1
// to segment_count, with index 0 of the name tables left empty so k indexes them directly.
void advanced_tab_t::BuildMapGas() {
    using c = control_desc_t;
    PaintBoxAdvancedMapGas = make<TPaintBox>(Sections[MapGas].body, "PaintBoxAdvancedMapGas");
    QObject::connect(PaintBoxAdvancedMapGas, &TPaintBox::Paint, PaintBoxAdvancedMapGas,
                     [this] { PaintBoxAdvancedMapGasPaint(); });
    QObject::connect(PaintBoxAdvancedMapGas, &TPaintBox::MouseDown, PaintBoxAdvancedMapGas,
                     [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                         PaintBoxAdvancedMapGasMouseDown(button, x, y);
                     });
    static const std::array<std::string, 6> point_names = {"",
                                                           "NumEditAdvancedMapGasChP1",
                                                           "NumEditAdvancedMapGasChP2",
                                                           "NumEditAdvancedMapGasChP3",
                                                           "NumEditAdvancedMapGasChP4",
                                                           "NumEditAdvancedMapGasChP5"};
    static const std::array<std::string, 7> value_names = {"",
                                                           "NumEditAdvancedMapGasVal1",
                                                           "NumEditAdvancedMapGasVal2",
                                                           "NumEditAdvancedMapGasVal3",
                                                           "NumEditAdvancedMapGasVal4",
                                                           "NumEditAdvancedMapGasVal5",
                                                           "NumEditAdvancedMapGasVal6"};
    for (int k = 1; k <= map_gas::point_count; ++k) {
        control_desc_t d =
            c::number(point_names[std::size_t(k)].c_str(), "#0", map_gas::point_min(k),
                      map_gas::point_max(k))
                .into(&NumEditAdvancedMapGasChP[std::size_t(k)])
                .value_of([k] { return map_gas_point(k); },
                          [this, k](long double) { NumEditAdvancedMapGasChPValueChange(k); });
        // Only the first field of each row gets a caption, which labels the whole row.
        if (k == 1)
            d.caption("LabelAdvancedMapGasChP", "Temperatura [°C]", 20220_tid,
                      &LabelAdvancedMapGasChP);
        controls_.add(std::move(d));
    }
    for (int k = 1; k <= map_gas::segment_count; ++k) {
        control_desc_t d =
            c::number(value_names[std::size_t(k)].c_str(), "#0", map_gas_value_min,
                      map_gas_value_max)
                .into(&NumEditAdvancedMapGasVal[std::size_t(k)])
                .value_of([k] { return map_gas_value(k); },
                          [this, k](long double) { NumEditAdvancedMapGasValValueChange(k); });
        if (k == 1)
            d.caption("LabelAdvancedMapGasVal", "Korekta [%]", 20221_tid, &LabelAdvancedMapGasVal);
        controls_.add(std::move(d));
        // Set after add, since the field pointer is filled in by the add call.
        NumEditAdvancedMapGasVal[std::size_t(k)]->setAllowSign(true);
    }
}

void advanced_tab_t::BuildPlots() {
    // Each live plot ties a multiscope to its paint box, the section body that holds its named
    // geometry and the geometry's key, the function's active state and the plot's colours and
    // font.
    LivePlots[0] = {&ISPPlot,
                    PaintBoxAdvancedISP,
                    Sections[ISP].body,
                    StaticTextAdvancedISPPlotTitle,
                    "PaintBoxAdvancedISP",
                    10,
                    2,
                    isp_active,
                    {},
                    {},
                    {}};
    LivePlots[1] = {&MFPlot,
                    PaintBoxAdvancedMF,
                    Sections[MF].body,
                    StaticTextAdvancedMFPlotTitle,
                    "PaintBoxAdvancedMF",
                    35,
                    7,
                    mf_active,
                    {},
                    {},
                    {}};
    // The size and sample count given here last only until the first paint: a default QSize is
    // invalid, so p.plotted differs from the box's size and PaintLivePlot takes origin, size and
    // samples from the layout.
    for (live_plot_t& p : LivePlots) {
        multiscope_t& plot = *p.plot;
        plot.set_samples(1000);
        plot.set_size({1000, 100});
        plot.set_origin({0, 0}, true);
        plot.update_x();
        multiscope_group_t& g = plot.group(injector_axis);
        g.set_format(multiscope_group_t::scale_format_index, QStringLiteral("#0.0"));
        // The axis runs from 0 to the plot's top value, the same limit PaintLivePlot labels up to.
        g.set_range({0, static_cast<long double>(p.top)});
        g.channel(&live_channel_key).set_visible(true);
        // Slot 0 is the colour in use, slot 1 the inactive one and slot 2 the active one;
        // PlotColours copies slot 2 or 1 into slot 0.
        p.colours = {plot_active_colour, plot_grid_colour, plot_active_colour};
        plot.set_colors(p.colours);
        p.font.Name = QStringLiteral("Arial");
        p.font.Bold = true;
        // The paint handler keeps a pointer to the array element, so each box paints its own plot.
        live_plot_t* self = &p;
        QObject::connect(p.box, &TPaintBox::Paint, p.box, [this, self] { PaintLivePlot(*self); });
    }
    // The curve's screen points are filled by index at each paint, so the plot needs room for
    // every vertex first.
    MapGasPlot.resize(map_gas::curve_vertex_count);
}

void advanced_tab_t::RegisterTexts() {
    text_bindings_t& t = Form().Texts().area(text_area::Advanced);
    t.text(Sections[COI].title_label, 20213_tid);
    t.font_only(Sections[COI].lamp);
    t.text(Sections[ISP].title_label, 20267_tid);
    t.font_only(Sections[ISP].lamp);
    t.text(GroupBoxAdvancedISPT, 20262_tid);
    t.text(StaticTextAdvancedISPPlotTitle, 20263_tid);
    t.text(Sections[MF].title_label, 20222_tid);
    t.font_only(Sections[MF].lamp);
    t.text(GroupBoxAdvancedMFDT, 20226_tid);
    t.text(StaticTextAdvancedMFPlotTitle, 20265_tid);
    t.text(Sections[MapGas].title_label, 20218_tid);
    t.font_only(Sections[MapGas].lamp);
    // The captions of the fields.
    controls_.register_texts(t);
    // The plot titles and trace names are decoded per language here and applied to the plots by
    // ApplyLanguage: entries 0 and 1 for the ISP plot, 2 and 3 for the MF plot.
    t.step([this](const lang_data_t& lang) {
        plot_texts_ = {lang.decoded(20263_tid), lang.decoded(20264_tid), lang.decoded(20265_tid),
                       lang.decoded(20266_tid)};
    });
}

void advanced_tab_t::RegisterSettings() {
    settings_links_t& links = Form().SettingsLinks();
    // Each section gives the settings links its marker text and a toggle that runs the same code
    // as a click on its title bar.
    for (int i = 0; i < section_count; ++i) {
        const auto section = static_cast<section_t>(i);
        links.AdvancedSections[std::size_t(i)] = {
            [this, section] { return Sections[section].show->text(); },
            [this, section] { SectionTitleMouseDown(section); }};
    }
}

// ---- reset and live ----

void advanced_tab_t::Reset() {
    // The highlighted segment goes back to the first, and both live traces lose their samples.
    MapGasSegment = 1;
    ISPPlot.clear();
    MFPlot.clear();
}

void advanced_tab_t::UpdateLive() {
    // Nothing is sampled on ticks where no live data was read.
    if (!(Form().PanelsState.LiveFlags & LiveDataRead)) return;
    const int segment = map_gas_cell();
    if (segment != MapGasSegment) {
        // Only a change of segment triggers a refresh, so an unchanged segment costs no repaint of
        // the highlight.
        MapGasSegment = segment;
        Requests |= RequestMapGasHighlight;
        Refresh();
    }
    // The one sample is shared by both plots; each box then repaints its trace.
    const double t = injection_time(1, true);
    for (live_plot_t& p : LivePlots) {
        p.plot->group(injector_axis).channel(&live_channel_key).add(t);
        p.box->update();
    }
}

// ---- refresh ----

void advanced_tab_t::RefreshPass() {
    // A reload or a newly read image reapplies the family arrangement and raises every request, so
    // all the Show steps below run in this same pass.
    if (Changes & (ChangeReload | ChangeImageRead)) {
        ShowFamily();
        Requests |= all_requests;
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    if (Changes & ChangeTheme) {
        // The slider bevels take the page's window colour so they blend with the new theme.
        const TColor page = from_qcolor(Page()->palette().color(QPalette::Window));
        AbHSliderAdvancedISPT->setBevelColor(page);
        AbHSliderAdvancedMFDT->setBevelColor(page);
        Changes &= ~ChangeTheme;
    }
    if (Changes & ChangeLanguage) {
        // Runs before the request checks so the COI and ISP requests it raises are served in this
        // pass.
        ApplyLanguage();
        Changes &= ~ChangeLanguage;
    }
    // The steps run in this order; ShowMapGasState raises RequestMapGasHighlight, which is served
    // just after it in the same pass.
    if (Requests & RequestLoadValues) LoadValues();
    if (Requests & RequestCOI) ShowCOI();
    if (Requests & RequestISP) ShowISP();
    if (Requests & RequestMF) ShowMF();
    if (Requests & RequestMapGasState) ShowMapGasState();
    if (Requests & RequestMapGasValues) ShowMapGasValues();
    if (Requests & RequestMapGasHighlight) ShowMapGasHighlight();
}

void advanced_tab_t::ShowFamily() {
    // A controller of neither family leaves the boxes where they are.
    const char* family = is_duro_family() ? "Duro" : is_pikar_family() ? "Pikar" : nullptr;
    if (family == nullptr) return;
    hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
    // Only the first four injector boxes have family geometries; e.g. box 2 on a Pikar controller
    // takes the horizontal geometry named CheckBoxAdvancedCOIInj2Pikar.
    for (int n = 0; n < 4; ++n) {
        QCheckBox* box = CheckBoxAdvancedCOIInj[std::size_t(n)];
        use_named_geometry(engine, GroupBoxAdvancedCOIInj, box,
                           box->objectName().toStdString() + family, layout_axes::horizontal);
    }
}

void advanced_tab_t::ApplyLanguage() {
    Requests |= RequestCOI | RequestISP;
    // A unit text of ms gives the value format #0.0 "ms", so a value of 2.5 shows as 2.5 ms.
    const QString value_format =
        QStringLiteral("#0.0 ") + unit_literal(Form().LocalizedTexts.ScopeUnitTexts[0]);
    for (std::size_t i = 0; i < LivePlots.size(); ++i) {
        multiscope_group_t& g = LivePlots[i].plot->group(injector_axis);
        g.set_title(plot_texts_[2 * i]);
        g.set_format(multiscope_group_t::value_format_index, value_format);
        g.channel(&live_channel_key).set_name(plot_texts_[2 * i + 1]);
    }
    const auto& lamps = Form().LocalizedTexts.AdvancedLampTexts;
    // The MF and MapGas lamp captions are set directly; COI and ISP get theirs through the
    // requests raised above.
    Sections[MF].lamp->setCaption(lamps[MF][mf_active() ? 0 : 1]);
    Sections[MapGas].lamp->setCaption(lamps[MapGas][map_gas_active() ? 0 : 1]);
    // New texts can be longer than before, so the captions' fonts are fitted again.
    FitCaptions();
}

void advanced_tab_t::LoadValues() {
    // Set while values are pushed into the controls; the injector boxes' click handler ignores
    // clicks while it is set.
    Loading = true;
    // A controller reports up to 15 injectors, but there are boxes for eight.
    const int count = std::min(injector_count(), coi_box_count);
    // With five injectors, boxes 1 to 5 show their state and boxes 6 to 8 are hidden, unchecked
    // and their correction switched off.
    for (int n = 1; n <= coi_box_count; ++n) {
        QCheckBox* box = CheckBoxAdvancedCOIInj[std::size_t(n - 1)];
        if (n <= count) {
            box->show();
            box->setChecked(coi_injector(n));
        } else {
            // An injector the controller does not drive gets no correction.
            set_coi_injector(n, false);
            box->hide();
            box->setChecked(false);
        }
    }
    NumEditAdvancedMFMinInjTime->setValue(mf_min_inj_time());
    NumEditAdvancedMFMinRPM->setValue(mf_min_rpm());
    AbHSliderAdvancedMFDT->setValue(mf_dt());
    // Points out of order in the image are pushed up by the fields' limits, and written.
    for (int k = 1; k <= map_gas::point_count; ++k)
        NumEditAdvancedMapGasChP[std::size_t(k)]->setValueMin(map_gas::point_min(k));
    for (int k = 1; k <= map_gas::point_count; ++k)
        NumEditAdvancedMapGasChP[std::size_t(k)]->setValue(map_gas_point(k));
    // Then each point's minimum becomes one above its predecessor's value, e.g. points 30 and 25
    // push the second to 31.
    for (int k = 2; k <= map_gas::point_count; ++k)
        NumEditAdvancedMapGasChP[std::size_t(k)]->setValueMin(map_gas_point(k - 1) + 1);
    Loading = false;
    Requests &= ~RequestLoadValues;
}

void advanced_tab_t::ShowLamp(section_t section, bool active, const QString& caption) {
    TAbLED* lamp = Sections[section].lamp;
    // The lamp's font colour follows its on or off colour, so the caption reads as the state.
    lamp->setChecked(active);
    lamp->setCaption(caption);
    lamp->setFontColor(active ? lamp->ColorOn() : lamp->ColorOff());
}

void advanced_tab_t::PlotColours(live_plot_t& p, bool active) {
    // Example: while inactive, slot 0 takes the grid colour from slot 1, so the trace and axis
    // turn silver.
    p.colours[0] = active ? p.colours[2] : p.colours[1];
    p.plot->set_colors(p.colours);
}

void advanced_tab_t::ShowCOI() {
    const bool a = coi_active();
    ShowLamp(COI, a, Form().LocalizedTexts.AdvancedLampTexts[COI][a ? 0 : 1]);
    // All eight boxes follow the switch, including the ones LoadValues hid.
    for (QCheckBox* box : CheckBoxAdvancedCOIInj) box->setEnabled(a);
    NumEditAdvancedCOI->setValue(coi_value());
    NumEditAdvancedCOI->setEnabled(a);
    LabelAdvancedCOI->setEnabled(a);
    set_3d(Sections[COI].body, !a);
    set_3d(GroupBoxAdvancedCOIInj, !a);
    Requests &= ~RequestCOI;
}

void advanced_tab_t::ShowISP() {
    const bool a = isp_active();
    ShowLamp(ISP, a, Form().LocalizedTexts.AdvancedLampTexts[ISP][a ? 0 : 1]);
    StaticTextAdvancedISPPlotTitle->setEnabled(a);
    set_3d(Sections[ISP].body, !a);
    set_3d(GroupBoxAdvancedISPT, !a);
    AbHSliderAdvancedISPT->setValue(isp_time());
    AbHSliderAdvancedISPT->setEnabled(a);
    // An inactive group's text and the slider scale turn silver; an active one takes the page's
    // normal text colour.
    const QColor text = a ? Page()->palette().color(QPalette::WindowText) : to_qcolor(clSilver);
    set_text_colour(GroupBoxAdvancedISPT, text);
    AbHSliderAdvancedISPT->setScaleFontColor(from_qcolor(text));
    PlotColours(LivePlots[0], a);
    // The box is repainted so PaintLivePlot draws the axis in the colour that matches the new
    // state.
    PaintBoxAdvancedISP->update();
    Requests &= ~RequestISP;
}

void advanced_tab_t::ShowMF() {
    const bool a = mf_active();
    ShowLamp(MF, a, Form().LocalizedTexts.AdvancedLampTexts[MF][a ? 0 : 1]);
    const QColor text = a ? Page()->palette().color(QPalette::WindowText) : to_qcolor(clSilver);
    set_text_colour(GroupBoxAdvancedMFDT, text);
    AbHSliderAdvancedMFDT->setScaleFontColor(from_qcolor(text));
    set_3d(Sections[MF].body, !a);
    set_3d(GroupBoxAdvancedMFDT, !a);
    for (QWidget* w : {static_cast<QWidget*>(LabelAdvancedMFMinInjTime),
                       static_cast<QWidget*>(NumEditAdvancedMFMinInjTime),
                       static_cast<QWidget*>(LabelAdvancedMFMinRPM),
                       static_cast<QWidget*>(NumEditAdvancedMFMinRPM),
                       static_cast<QWidget*>(AbHSliderAdvancedMFDT),
                       static_cast<QWidget*>(StaticTextAdvancedMFPlotTitle)})
        w->setEnabled(a);
    PlotColours(LivePlots[1], a);
    Requests &= ~RequestMF;
}

void advanced_tab_t::ShowMapGasState() {
    const bool a = map_gas_active();
    ShowLamp(MapGas, a, Form().LocalizedTexts.AdvancedLampTexts[MapGas][a ? 0 : 1]);
    set_3d(Sections[MapGas].body, !a);
    LabelAdvancedMapGasChP->setEnabled(a);
    LabelAdvancedMapGasVal->setEnabled(a);
    PaintBoxAdvancedMapGas->setEnabled(a);
    for (int k = 1; k <= map_gas::point_count; ++k)
        NumEditAdvancedMapGasChP[std::size_t(k)]->setEnabled(a);
    for (int k = 1; k <= map_gas::segment_count; ++k)
        NumEditAdvancedMapGasVal[std::size_t(k)]->setEnabled(a);
    // The highlight depends on whether the function is on, so it is redrawn with the state.
    Requests |= RequestMapGasHighlight;
    Requests &= ~RequestMapGasState;
}

void advanced_tab_t::ShowMapGasValues() {
    for (int k = 1; k <= map_gas::segment_count; ++k)
        NumEditAdvancedMapGasVal[std::size_t(k)]->setValue(map_gas_value(k));
    PaintBoxAdvancedMapGas->update();
    Requests &= ~RequestMapGasValues;
}

void advanced_tab_t::ShowMapGasHighlight() {
    const bool a = map_gas_active();
    for (int k = 1; k <= map_gas::segment_count; ++k) {
        TNumEdit* field = NumEditAdvancedMapGasVal[std::size_t(k)];
        QPalette p = field->palette();
        // Only the field of the segment in use, and only while the function is on, gets a lime
        // background; the others take the page's base colour.
        p.setColor(QPalette::Base, k == MapGasSegment && a
                                       ? to_qcolor(clLime)
                                       : Page()->palette().color(QPalette::Base));
        field->setPalette(p);
    }
    PaintBoxAdvancedMapGas->update();
    Requests &= ~RequestMapGasHighlight;
}

// ---- handlers ----

bool advanced_tab_t::Expanded(section_t section) const {
    return Sections[section].show->text() == QLatin1String(expanded_marker);
}

void advanced_tab_t::SectionLampMouseDown(section_t section) {
    // The lamp's checked state becomes the function's on state; the Show step requested next reads
    // it back from the controller and redraws the section.
    const bool on = Sections[section].lamp->Checked();
    switch (section) {
        case COI:
            set_coi_active(on);
            Requests |= RequestCOI;
            break;
        case ISP:
            set_isp_active(on);
            Requests |= RequestISP;
            break;
        case MF:
            set_mf_active(on);
            Requests |= RequestMF;
            break;
        case MapGas:
            set_map_gas_active(on);
            Requests |= RequestMapGasState;
            break;
    }
    Refresh();
}

void advanced_tab_t::SectionTitleMouseDown(section_t section) {
    section_controls_t& s = Sections[section];
    hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
    const bool expanded = Expanded(section);
    // The geometry suffix names the state being switched to: an expanded COI section takes
    // PanelAdvancedCOIHide, hides its body and shows the collapsed marker.
    const std::string state = expanded ? "Hide" : "Show";
    const std::string key = section_keys[section];
    use_named_geometry(engine, ScrollBoxAdvanced, s.panel, "PanelAdvanced" + key + state,
                       layout_axes::vertical);
    // Only the COI title bar has its own pair of vertical geometries.
    if (section == COI)
        use_named_geometry(engine, s.panel, s.title, "PanelAdvancedCOITitle" + state,
                           layout_axes::vertical);
    s.body->setVisible(!expanded);
    s.show->setText(QLatin1String(expanded ? collapsed_marker : expanded_marker));
    // The layout is evaluated and the form resized so the new panel heights take effect and the
    // scroll box restacks.
    Form().EvaluateLayout();
    Form().FormResize();
}

void advanced_tab_t::CheckBoxAdvancedCOIInjClick(QCheckBox* sender) {
    if (Loading) return;
    // The injector number is found from the box's place in the array, e.g. the box at index 2 is
    // injector 3.
    for (int n = 1; n <= coi_box_count; ++n)
        if (CheckBoxAdvancedCOIInj[std::size_t(n - 1)] == sender)
            set_coi_injector(n, sender->isChecked());
}

void advanced_tab_t::NumEditAdvancedCOIValueChange() {
    set_coi_value(static_cast<double>(NumEditAdvancedCOI->Value()));
    // A change too small for the controller is not written: show what it holds.
    NumEditAdvancedCOI->setValue(coi_value());
}

void advanced_tab_t::AbHSliderAdvancedISPTValueChanged() {
    set_isp_time(AbHSliderAdvancedISPT->Value());
}

void advanced_tab_t::AbHSliderAdvancedMFDTValueChanged() {
    set_mf_dt(AbHSliderAdvancedMFDT->Value());
}

void advanced_tab_t::NumEditAdvancedMapGasChPValueChange(int k) {
    // The value is truncated, and s is the point as the accessor returns it after the write.
    const int s = set_map_gas_point(
        k, static_cast<int>(std::trunc(NumEditAdvancedMapGasChP[std::size_t(k)]->Value())));
    // The next point stays above this one; pushing it up writes it in turn.
    if (k < map_gas::point_count) NumEditAdvancedMapGasChP[std::size_t(k + 1)]->setValueMin(s + 1);
    PaintBoxAdvancedMapGas->update();
}

void advanced_tab_t::NumEditAdvancedMapGasValValueChange(int k) {
    set_map_gas_value(
        k, static_cast<int>(std::trunc(NumEditAdvancedMapGasVal[std::size_t(k)]->Value())));
    PaintBoxAdvancedMapGas->update();
}

void advanced_tab_t::PaintBoxAdvancedMapGasMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    rpoint2d_t world;
    // The click is turned into world coordinates with the scale set at the last paint.
    MapGasPlot.from_screen(world, x, y);
    const map_gas::click_t click = map_gas::click_at(world.x(), world.y());
    // Segment 0 means the click fell outside every segment.
    if (click.segment == 0) return;
    set_map_gas_value(click.segment, click.percent);
    Requests |= RequestMapGasValues;
    Refresh();
}

// ---- resize step ----

void advanced_tab_t::FitCaptions() {
    hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
    for (QLabel* l : {LabelAdvancedCOI, LabelAdvancedMFMinInjTime, LabelAdvancedMFMinRPM,
                      LabelAdvancedMapGasChP, LabelAdvancedMapGasVal}) {
        // From the font the layout gives the caption, smaller where this language's text is
        // longer than its column.
        const simple_assoc_t* e = engine.entry(l);
        // Value 2 of the caption's horizontal row is the font cell height; without a layout entry
        // the caption keeps its own font.
        const int cell = e != nullptr ? layout_trunc(e->streams->horizontal().value(2)) : 0;
        const QFont base = cell > 0 ? font_with_cell_height(l->font(), cell) : l->font();
        // Example: a caption too long for its width at a 13 pixel cell is shrunk until its text
        // fits.
        set_widget_font_size(l, shrink_font_to_width(base, l->text(), l->contentsRect().width()));
    }
}

void advanced_tab_t::FitToLayout() {
    StackSections();
    FitCaptions();
    hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
    // Reads one value of a named geometry's horizontal stream, or 0 when the parent lacks that
    // geometry.
    auto font_of = [&](QObject* parent, const char* key, int value) {
        const switch_size_stream_pair_t* g = named_of(engine, parent, key);
        return g != nullptr ? layout_trunc(g->horizontal().value(value)) : 0;
    };
    AbHSliderAdvancedISPT->setScaleFontHeight(font_of(GroupBoxAdvancedISPT, "AbHSliderISPFont", 0));
    AbHSliderAdvancedMFDT->setScaleFontHeight(
        font_of(GroupBoxAdvancedMFDT, "AbHSliderMFDTFont", 0));
    for (live_plot_t& p : LivePlots) {
        // Value 1 of the title's geometry is its font cell; 0 leaves the font as it is.
        const int cell = font_of(p.group, p.title->objectName().toLatin1().constData(), 1);
        if (cell > 0) set_widget_font_size(p.title, font_with_cell_height(p.title->font(), cell));
        p.title->adjustSize();
        const QRect box = p.box->geometry();
        // The title is sized to its text and placed so its bottom right corner meets the box's,
        // above the box.
        p.title->move(box.x() + box.width() - p.title->width(),
                      box.y() + box.height() - p.title->height());
        p.title->raise();
    }
    // The size of the COI lamp's layout entry, value 3, sets all four lamps alike.
    if (const simple_assoc_t* e = engine.entry(Sections[COI].lamp)) {
        const int size = layout_trunc(e->streams->horizontal().value(3));
        for (section_controls_t& s : Sections) s.lamp->setLEDSize(size, size);
    }
}

void advanced_tab_t::StackSections() {
    int total = 0;
    // Example: sections 900 high in total within a 500 high box give a range of 0 to 400 and a
    // visible bar; a bar value of 100 puts the first panel's top at -100.
    for (section_controls_t& s : Sections) total += s.panel->height();
    const int room = ScrollBoxAdvanced->height();
    const int bar_width = ScrollBoxAdvanced->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ScrollBarAdvanced->setGeometry(ScrollBoxAdvanced->width() - bar_width, 0, bar_width, room);
    ScrollBarAdvanced->setPageStep(std::max(1, room));
    ScrollBarAdvanced->setSingleStep(20);
    {
        // Changing the range may move the value, which restacks; this pass does that anyway.
        const QSignalBlocker quiet(ScrollBarAdvanced);
        // When the sections fit, the range shrinks to 0 to 0, which pulls the value to 0, so the
        // stack starts at the top.
        ScrollBarAdvanced->setRange(0, std::max(0, total - room));
    }
    ScrollBarAdvanced->setVisible(total > room);
    int top = -ScrollBarAdvanced->value();
    for (section_controls_t& s : Sections) {
        s.panel->move(s.panel->x(), top);
        top += s.panel->height();
    }
}

// ---- painting ----

void advanced_tab_t::PaintLivePlot(live_plot_t& p) {
    TPaintBox* box = p.box;
    const switch_size_stream_pair_t* g =
        named_of(Form().PanelsState.Layout.Resizer, p.group, p.geometry);
    // No named geometry for this plot means nothing is painted.
    if (g == nullptr) return;
    multiscope_t& plot = *p.plot;
    // Origin, size and font come from the layout only when the box's size changed since the last
    // paint.
    if (p.plotted != box->size()) {
        p.plotted = box->size();
        const int left = layout_trunc(g->horizontal().value(0));
        const int width = layout_trunc(g->horizontal().value(1));
        p.font.Height = layout_trunc(g->horizontal().value(2));
        plot.set_origin({left, layout_trunc(g->vertical().value(0))}, true);
        plot.set_size({width, layout_trunc(g->vertical().value(1))});
        // One sample per pixel column of the plot area.
        plot.set_samples(width);
        plot.update_x();
    }
    const bool active = p.active();
    const TColor axis_colour = active ? plot_active_colour : plot_grid_colour;
    const int ox = static_cast<int>(plot.origin().x());
    const int oy = static_cast<int>(plot.origin().y());
    const int w = static_cast<int>(plot.size().x());
    const int h = static_cast<int>(plot.size().y());
    TCanvas& c = box->Canvas();
    c.Font = p.font;
    c.Brush = {clWhite, bsSolid};
    c.FillRect(0, 0, box->width(), box->height());

    c.Pen = {plot_grid_colour, 1, psDot};
    // Vertical grid lines start at the plot's left edge; horizontal ones start grid_first_line
    // below its top.
    for (int x = ox; x < ox + w; x += grid_pitch) {
        c.MoveTo(x, oy);
        c.LineTo(x, oy + h);
    }
    for (int y = oy + grid_first_line; y < oy + h; y += grid_pitch) {
        c.MoveTo(ox, y);
        c.LineTo(ox + w, y);
    }

    // The value axis is drawn 3 pixels left of the plot area, with the pen width from value 3 of
    // the geometry's horizontal stream.
    c.Pen = {axis_colour, layout_trunc(g->horizontal().value(3)), psSolid};
    c.MoveTo(ox - 3, oy);
    c.LineTo(ox - 3, oy + h);

    c.Font.Color = axis_colour;
    c.Brush.Style = bsClear;
    multiscope_group_t& group = plot.group(injector_axis);
    // Example: a top of 10 with a step of 2 labels 0, 2, 4, 6, 8 and 10, each tick 5 pixels left
    // of the axis with its text to the tick's left and centred on it vertically.
    for (int v = 0; v <= p.top; v += p.label_step) {
        const QString text = format_float(group.format(multiscope_group_t::scale_format_index), v);
        const QSize size = c.TextExtent(text);
        const auto pts =
            group.tick_points(v, ox - 3, {-5, 0}, {-size.width() - 7, -size.height() / 2});
        c.MoveTo(pts[0].x(), pts[0].y());
        c.LineTo(pts[1].x(), pts[1].y());
        c.TextOut(pts[2].x(), pts[2].y(), text);
    }
    // The trace is drawn with a one pixel pen, whatever width the axis used.
    c.Pen.Width = 1;
    plot.draw(c, box->height(), true);
}

void advanced_tab_t::PaintBoxAdvancedMapGasPaint() {
    TPaintBox* box = PaintBoxAdvancedMapGas;
    // A hidden box, e.g. in a folded section, is not painted.
    if (!box->isVisible()) return;
    const switch_size_stream_pair_t* g = named_of(Form().PanelsState.Layout.Resizer,
                                                  Sections[MapGas].body, "PaintBoxAdvancedMapGas");
    if (g == nullptr) return;
    const auto hv = [g](int i) { return layout_trunc(g->horizontal().value(unsigned(i))); };
    const auto vv = [g](int i) { return layout_trunc(g->vertical().value(unsigned(i))); };
    plot2d_t& plot = MapGasPlot;
    // The plot's screen rectangle and world range are set at every paint, so a layout change or
    // new points show at once.
    plot.set_screen_origin({static_cast<long double>(hv(0)), static_cast<long double>(vv(0))});
    plot.set_screen_size({static_cast<long double>(hv(1)), static_cast<long double>(vv(1))});
    const rpoint2d_t lo = map_gas::world_min();
    const rpoint2d_t hi = map_gas::world_max();
    plot.set_world_min(lo);
    plot.set_world_max(hi);
    plot.update_scale();
    const auto curve = map_gas::curve();
    // The curve is rebuilt from the accessors at each paint, so field edits and clicks need only a
    // repaint.
    for (std::size_t i = 0; i < curve.size(); ++i) plot.set_point(i, curve[i]);
    plot.update_screen_points();

    const bool active = map_gas_active();
    auto colour = [active](TColor c) { return active ? c : clSilver; };
    TCanvas& c = box->Canvas();
    c.Brush = {clWhite, bsSolid};
    c.FillRect(0, 0, box->width(), box->height());

    const QPoint p0 = plot.to_screen(lo);
    const QPoint p1 = plot.to_screen(hi);
    // The world minimum lands at the plot's left x and bottom y, the maximum at its right x and
    // top y.
    const int x0 = p0.x(), y1 = p0.y(), x1 = p1.x(), y0 = p1.y();
    c.Pen = {clSilver, 1, psDot};
    for (int x = x0; x < x1; x += grid_pitch) {
        c.MoveTo(x, y0);
        c.LineTo(x, y1);
    }
    for (int y = y0 + grid_first_line; y < y1; y += grid_pitch) {
        c.MoveTo(x0, y);
        c.LineTo(x1, y);
    }

    // The temperature axis ends at the last point's temperature rather than at the world maximum.
    const long double right = map_gas_point(map_gas::segment_count);
    c.Pen = {colour(clBlue), hv(3), psSolid};
    const auto axes = plot.axis_lines(lo, {0, 0}, {right, hi.y()});
    c.MoveTo(axes[0].x(), axes[0].y());
    c.LineTo(axes[1].x(), axes[1].y());
    c.MoveTo(axes[2].x(), axes[2].y());
    c.LineTo(axes[3].x(), axes[3].y());

    // The segment in use is marked along the zero line between its two bounding points, in aqua.
    const int segment = std::clamp(MapGasSegment, 1, map_gas::segment_count);
    c.Pen.Color = colour(clAqua);
    const QPoint s0 = plot.to_screen(map_gas_point(segment - 1), 0);
    const QPoint s1 = plot.to_screen(map_gas_point(segment), 0);
    c.MoveTo(s0.x(), s0.y());
    c.LineTo(s1.x(), s1.y());

    c.Pen = {colour(clFuchsia), hv(4), psSolid};
    c.Polyline(plot.screen_points());

    // Tick marks use half the curve's pen width, truncated, e.g. 3 gives 1.
    c.Pen = {colour(clBlue), static_cast<int>(std::trunc(hv(4) * 0.5)), psSolid};
    c.Brush.Style = bsClear;
    c.Font.Name = QStringLiteral("Arial");
    c.Font.Height = hv(2);
    c.Font.Bold = true;
    c.Font.Color = colour(clBlack);
    auto tick = [&](const rpoint2d_t& at, QPoint d1, const QString& text, QPoint d2,
                    bool with_tick) {
        const auto pts = plot.tick_points(at, d1, d2);
        if (with_tick) {
            c.MoveTo(pts[0].x(), pts[0].y());
            c.LineTo(pts[1].x(), pts[1].y());
        }
        c.TextOut(pts[2].x(), pts[2].y(), text);
    };
    auto left_label = [&](long double v, const QString& text, bool with_tick, int dy) {
        const QSize size = c.TextExtent(text);
        tick({0, v}, {-5, 0}, text, {-size.width() - 10, dy == 0 ? -size.height() / 2 : dy},
             with_tick);
    };
    // Values within scale_margin of zero are skipped so no label crowds the 0 drawn next; the
    // format gives e.g. +20 and -10.
    for (int v = map_gas_value_min; v <= map_gas_value_max; v += 10) {
        if (v > -map_gas::scale_margin && v < map_gas::scale_margin) continue;
        left_label(v, format_float(QStringLiteral("+#0;-#0"), v), true, 0);
    }
    left_label(0, QStringLiteral("0"), true, 0);
    // The unit is placed at the top of the value axis, 10 pixels up, without a tick.
    left_label(hi.y(), QStringLiteral("[%]"), false, -10);

    const int font_height = hv(2);
    for (int i = 1; i <= map_gas::point_count; ++i) {
        // The two points bounding the segment in use are drawn in aqua.
        const bool current = i == segment - 1 || i == segment;
        c.Pen.Color = colour(current ? clAqua : clBlue);
        c.Font.Color = colour(current ? clAqua : clBlack);
        const QString text = format_float(QStringLiteral("#0"), map_gas_point(i));
        const int tw = c.TextWidth(text);
        // Odd points are labelled below the zero line and even ones above it, so neighbouring
        // temperatures do not overlap.
        const bool odd = i % 2 == 1;
        tick({static_cast<long double>(map_gas_point(i)), 0}, {0, odd ? 5 : -5}, text,
             {-tw / 2, odd ? 6 : -font_height - 5}, true);
    }
    c.Pen.Color = colour(clBlue);
    c.Font.Color = colour(clBlack);
    // The unit label sits at the right end of the temperature axis, above it, without a tick.
    tick({right, 0}, {0, 0}, QString::fromUtf8("[°C]"), {-7, -font_height - 5}, false);
}
