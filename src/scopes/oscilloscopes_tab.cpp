/*
 * Runs the oscilloscope tab: one check box per channel in the constructor's table, 22 in all (six
 * single channels, then the petrol and gas injection times of cylinders 1 to 8), each drawing its
 * live value as a trace on one axis group of a shared multiscope plot. Init builds the boxes
 * first, then the plot's groups with invisible traces keyed by those boxes, then the text bindings
 * and layout, because the later steps use the boxes. Each refresh pass runs its sections from the
 * Changes and Requests flags in a fixed order, and an earlier section may raise a request that a
 * later one handles in the same pass. Live ticks append samples to the checked boxes' traces, and
 * the paint handlers draw the plot and two legend boxes that together show up to four shown axes.
 */
#include "scopes/oscilloscopes_tab.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "layout/control_resizer.h"
#include "layout/layout_table.h"
#include "link/controller_link.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "platform/font_height.h"
#include "platform/paint_box.h"
#include "scopes/legend_scale.h"
#include "shell/main_form.h"
#include "shell/page_controls.h"

// One channel box: what it shows, where it is plotted and what it is called.
struct oscilloscopes_tab_t::channel_t {
    // The check box's object name, used both as its identity in the form and as the base of its
    // layout geometry keys.
    QString name;
    const char* design_caption;  // the form's caption, until a language is applied
    TextId caption;              // no_text_id: a fixed caption
    const char* group;           // the axis; the lambda boxes' shared one
    const char* own_group;       // the lambda boxes' own axis; null for the others
    int name_text;               // index in LocalizedTexts::ScopeChannelTexts
    // Reads the channel's current live value; UpdateLive calls it once per tick for each checked
    // box.
    std::function<long double()> value;
    // Set by BuildControls; the same pointer is also the key of this channel's trace in every
    // group it belongs to, which is how BoxOf maps a trace back to its box.
    QCheckBox* box = nullptr;
};

namespace {

// The axes of the plot, in the order they are made: range and formats until a language is
// applied, and the texts a language gives them (indexes in ScopeGroupTexts and ScopeUnitTexts).
struct axis_t {
    // The plot group's name; plot.group(name) is called with it everywhere, so channel_t::group
    // and own_group must match one of these strings.
    const char* name;
    rpoint2d_t range;
    const char* scale_format;
    const char* value_format;
    int title;
    int unit;            // -1: the formats stay
    bool signed_format;  // both formats "+#0" unit ";-#0" unit
};
// RPM has unit -1, so its "#0" formats are never replaced; Temperature's empty formats are filled
// by LanguageSection, and the others keep their scale format and get only a new value format.
const axis_t axes[] = {
    {"InjectorTime", {0, 36}, "#0.00", "", 0, 0, false},
    {"Temperature", {-10, 90}, "", "", 1, 1, true},
    {"Lambda", {0, 1}, "#0.00", "", 4, 2, false},
    {"Lambda1", {0, 1}, "#0.00", "", 5, 2, false},
    {"Lambda2", {0, 1}, "#0.00", "", 6, 2, false},
    {"Presure", {0, 3}, "#0.00", "", 3, 3, false},
    {"RPM", {0, 8000}, "#0", "#0", 2, -1, false},
};
// Every injection-time channel, petrol and gas alike, is plotted on this one axis.
constexpr const char* injector_axis = "InjectorTime";
// The lambda boxes' shared axis, used when both probes are of the same type; otherwise each probe
// uses its own Lambda1 or Lambda2 axis.
constexpr const char* lambda_axis = "Lambda";

// The boxes whose place depends on the controller family.
constexpr int first_cylinder_without_family_place = 5;

// A unit text as a literal of a number format, so that no character of it is taken for a digit
// place or a separator.
QString unit_literal(const QString& unit) {
    // Picks a quote that the unit does not contain, so the literal cannot end early; a unit
    // holding a double quote is wrapped in single quotes instead.
    const QChar quote = unit.contains('"') ? QChar('\'') : QChar('"');
    return quote + unit + quote;
}

void set_text_colour(QWidget* w, TColor colour) {
    // Sets both the window-text and button-text roles, so the colour shows whichever role the
    // widget draws its text with.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, to_qcolor(colour));
    p.setColor(QPalette::ButtonText, to_qcolor(colour));
    w->setPalette(p);
}

void set_bold(QWidget* w, bool bold) {
    QFont f = w->font();
    // Returns early when the weight is already right, so the font is not set again on every click.
    if (f.bold() == bold) return;
    f.setBold(bold);
    set_widget_font(w, f, QFont::WeightResolved);
}

}  // namespace

oscilloscopes_tab_t::oscilloscopes_tab_t(TMainForm& form, QWidget* page)
    : view_module_t(form, module_id::Oscilloscopes, page) {
    // Builds one reader per cylinder and fuel; n and petrol are captured by value, so each closure
    // keeps its own cylinder after the loop moves on.
    const auto injection = [](int n, bool petrol) {
        return [n, petrol] { return static_cast<long double>(injection_time(n, petrol)); };
    };
    // The order here fixes the channel_boxes indexes that BuildControls relies on: pressure 0, rpm
    // 1, the two temperatures 2 and 3, lambda 1 and 2 at 4 and 5.
    channels_ = {
        {"CheckBoxTabOscilloscopesPress", "Ciśnienie", 10203_tid, "Presure", nullptr, 0,
         [] { return gas_pressure(); }},
        {"CheckBoxTabOscilloscopesRPM", "Obroty", 10208_tid, "RPM", nullptr, 3,
         [] { return static_cast<long double>(rpm()); }},
        {"CheckBoxTabOscilloscopesGasTemp", "Temp gazu", 10206_tid, "Temperature", nullptr, 1,
         [] { return static_cast<long double>(gas_temperature()); }},
        {"CheckBoxTabOscilloscopesRedTemp", "Temp reduktora", 10207_tid, "Temperature", nullptr, 2,
         [] { return static_cast<long double>(reducer_temperature()); }},
        {"CheckBoxTabOscilloscopesL1", "Lambda 1", 10204_tid, lambda_axis, "Lambda1", 4,
         [] { return lambda_voltage(1); }},
        {"CheckBoxTabOscilloscopesL2", "Lambda 2", 10205_tid, lambda_axis, "Lambda2", 5,
         [] { return lambda_voltage(2); }},
    };
    // Static storage, because design_caption keeps the raw pointer after the constructor returns.
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    for (bool petrol : {true, false}) {
        for (int n = 1; n <= 8; ++n) {
            const QString name =
                QString("CheckBoxTabOscilloscopes%1%2").arg(petrol ? "PIT" : "GIT").arg(n);
            // Channel names: petrol of cylinders 1-8, then gas.
            const int name_text = (petrol ? 5 : 13) + n;
            channels_.push_back({name, digits[n - 1], no_text_id, injector_axis, nullptr, name_text,
                                 injection(n, petrol)});
        }
    }
}

oscilloscopes_tab_t::~oscilloscopes_tab_t() = default;

// ---- init ----

void oscilloscopes_tab_t::Init() {
    // Starts with no mesh and no min/max drawing; the check boxes' own toggles change these later.
    mesh_on = false;
    min_max_on = false;
    // BuildControls must come first: BuildPlot keys each trace by its box and RegisterTexts binds
    // texts to the boxes.
    BuildControls();
    BuildPlot();
    RegisterTexts();

    window_layout_t& layout = Form().PanelsState.Layout;
    layout_table_t rows = layout.table(&Form());
    layout_oscilloscopes_tab(rows);
    AddResizeStep();

    settings_links_t& links = Form().SettingsLinks();
    // Exposes the fold button to the settings as a getter of its "<<" or ">>" text and a click
    // action that runs the same handler as the button.
    links.OscilloscopesParamHide = {[this] { return ButtonTabOscilloscopesParamHide->text(); },
                                    [this] { ButtonTabOscilloscopesParamHideClick(); }};
    for (int i = 0; i < channel_count; ++i) links.OscilloscopeChannels[i] = channel_boxes[i];
    links.OscilloscopesMesh = CheckBoxTabOscilloscopesPlotSetMesh;
    links.OscilloscopesMinMax = CheckBoxTabOscilloscopesPlotSetMinMax;
}

void oscilloscopes_tab_t::BuildControls() {
    QWidget* page = Page();

    GroupBoxTabOscilloscopesParam =
        make_group(page, "GroupBoxTabOscilloscopesParam", "Wybierz parametry do wizualizacji");
    QWidget* param = GroupBoxTabOscilloscopesParam;
    GroupBoxTabOscilloscopesParamMisc = make_group(param, "GroupBoxTabOscilloscopesParamMisc", "");
    GroupBoxTabOscilloscopesParamIT =
        make_group(param, "GroupBoxTabOscilloscopesParamIT", "Czasy wtryskiwaczy");
    LabelTabOscilloscopesPIT =
        make_label(GroupBoxTabOscilloscopesParamIT, "LabelTabOscilloscopesPIT", "Benzyna");
    LabelTabOscilloscopesGIT =
        make_label(GroupBoxTabOscilloscopesParamIT, "LabelTabOscilloscopesGIT", "Gaz");
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        channel_t& c = channels_[i];
        // The boxes with no language text (the injector boxes, captioned with a bare digit) go
        // into the injection-time group; all the others go into the misc group.
        QWidget* parent = c.caption == no_text_id ? GroupBoxTabOscilloscopesParamIT
                                                  : GroupBoxTabOscilloscopesParamMisc;
        c.box = make_check(parent, c.name, c.design_caption);
        // channel_boxes shares its indexes with channels_, so channel_boxes[i] is always
        // channels_[i].box.
        channel_boxes[i] = c.box;
        // toggled fires for programmatic setChecked calls too, so unchecking a box from code runs
        // the same ChannelClick as the user's click.
        QObject::connect(c.box, &QCheckBox::toggled, c.box,
                         [this, box = c.box] { ChannelClick(box); });
    }
    CheckBoxTabOscilloscopesPress = channel_boxes[0];
    CheckBoxTabOscilloscopesRPM = channel_boxes[1];
    CheckBoxTabOscilloscopesGasTemp = channel_boxes[2];
    CheckBoxTabOscilloscopesRedTemp = channel_boxes[3];
    CheckBoxTabOscilloscopesL1 = channel_boxes[4];
    CheckBoxTabOscilloscopesL2 = channel_boxes[5];
    for (int n = 0; n < 8; ++n) {
        // Petrol boxes sit at 6 to 13 and gas boxes at 14 to 21, following the constructor's loop
        // order.
        CheckBoxTabOscilloscopesPIT[n] = channel_boxes[6 + n];
        CheckBoxTabOscilloscopesGIT[n] = channel_boxes[14 + n];
    }

    GroupBoxTabOscilloscopesPlotSet =
        make_group(param, "GroupBoxTabOscilloscopesPlotSet", "Ustawienia wykresu");
    CheckBoxTabOscilloscopesPlotSetMesh = make_check(
        GroupBoxTabOscilloscopesPlotSet, "CheckBoxTabOscilloscopesPlotSetMesh", "Siatka");
    CheckBoxTabOscilloscopesPlotSetMinMax =
        make_check(GroupBoxTabOscilloscopesPlotSet, "CheckBoxTabOscilloscopesPlotSetMinMax",
                   "Wartosc min/max");
    QObject::connect(CheckBoxTabOscilloscopesPlotSetMesh, &QCheckBox::toggled,
                     CheckBoxTabOscilloscopesPlotSetMesh,
                     [this] { CheckBoxTabOscilloscopesPlotSetMeshClick(); });
    QObject::connect(CheckBoxTabOscilloscopesPlotSetMinMax, &QCheckBox::toggled,
                     CheckBoxTabOscilloscopesPlotSetMinMax,
                     [this] { CheckBoxTabOscilloscopesPlotSetMinMaxClick(); });
    ButtonTabOscilloscopesParamHide =
        make_named<QPushButton>(param, QStringLiteral("ButtonTabOscilloscopesParamHide"));
    ButtonTabOscilloscopesParamHide->setText(QStringLiteral("<<"));
    ButtonTabOscilloscopesParamHide->setFocusPolicy(Qt::TabFocus);
    QObject::connect(ButtonTabOscilloscopesParamHide, &QPushButton::clicked,
                     ButtonTabOscilloscopesParamHide,
                     [this] { ButtonTabOscilloscopesParamHideClick(); });

    PanelTabOscilloscopesPlot =
        make_named<QFrame>(page, QStringLiteral("PanelTabOscilloscopesPlot"));
    QWidget* panel = PanelTabOscilloscopesPlot;
    // The paint boxes first: the legend titles lie over the legend boxes' ends.
    PaintBoxTabOscilloscopesLeftLegend =
        make_named<TPaintBox>(panel, QStringLiteral("PaintBoxTabOscilloscopesLeftLegend"));
    PaintBoxTabOscilloscopesPlot =
        make_named<TPaintBox>(panel, QStringLiteral("PaintBoxTabOscilloscopesPlot"));
    PaintBoxTabOscilloscopesRightLegend =
        make_named<TPaintBox>(panel, QStringLiteral("PaintBoxTabOscilloscopesRightLegend"));
    for (int k = 0; k < 4; ++k) {
        // Creates the labels LabelTabOscilloscopesLegend1 to 4; labels 0 and 1 serve the left
        // legend box and 2 and 3 the right one, as the legend painter fills its slots.
        legend_labels[k] =
            make_label(panel, QStringLiteral("LabelTabOscilloscopesLegend%1").arg(k + 1), "");
        legend_labels[k]->setAlignment(Qt::AlignCenter);
    }
    QObject::connect(PaintBoxTabOscilloscopesPlot, &TPaintBox::Paint, PaintBoxTabOscilloscopesPlot,
                     [this] { PaintBoxTabOscilloscopesPlotPaint(); });
    for (TPaintBox* legend :
         {PaintBoxTabOscilloscopesLeftLegend, PaintBoxTabOscilloscopesRightLegend})
        QObject::connect(legend, &TPaintBox::Paint, legend, [this](TPaintBox* sender) {
            PaintBoxTabOscilloscopesLegendPaint(sender);
        });
}

void oscilloscopes_tab_t::BuildPlot() {
    plot.set_size({100, 100});
    plot.set_samples(100);
    plot.set_origin({0, 0}, true);
    plot.update_x();
    // Gives each axis its table formats and range and an empty title; the language section later
    // supplies the titles and unit formats.
    for (const axis_t& a : axes) {
        multiscope_group_t& g = plot.group(a.name);
        g.set_format(multiscope_group_t::scale_format_index, a.scale_format);
        g.set_format(multiscope_group_t::value_format_index, a.value_format);
        g.set_range(a.range);
        g.set_title(QString());
        // Channels in the order of the table: petrol before gas, gas before reducer, 1 before 2.
        for (const channel_t& c : channels_) {
            // A lambda box is added to both its shared group and its own group, so it has two
            // traces, and Group() picks which one is in use.
            const bool here = std::string_view(c.group) == a.name ||
                              (c.own_group != nullptr && std::string_view(c.own_group) == a.name);
            if (!here) continue;
            scope_data_t& trace = g.channel(c.box);
            // The trace starts hidden with no name; ChannelClick shows it and LanguageSection
            // names it.
            trace.set_name(QString());
            trace.set_visible(false);
        }
    }
}

void oscilloscopes_tab_t::RegisterTexts() {
    text_bindings_t& t = Form().Texts().area(text_area::Oscilloscopes);
    t.text(GroupBoxTabOscilloscopesParam, 10232_tid);
    t.text(GroupBoxTabOscilloscopesParamMisc, 10233_tid);
    t.text(GroupBoxTabOscilloscopesParamIT, 10234_tid);
    t.text(GroupBoxTabOscilloscopesPlotSet, 10235_tid);
    for (const channel_t& c : channels_)
        if (c.caption != no_text_id) t.text(c.box, c.caption);
    t.text(LabelTabOscilloscopesPIT, 10231_tid);
    t.text(LabelTabOscilloscopesGIT, 10230_tid);
    t.text(CheckBoxTabOscilloscopesPlotSetMesh, 10228_tid);
    t.text(CheckBoxTabOscilloscopesPlotSetMinMax, 10229_tid);
    // The legend labels and the plot take only the language's font, since their texts are set
    // while painting.
    for (QLabel* l : legend_labels) t.font_only(l);
    t.font_only(PaintBoxTabOscilloscopesPlot);
}

// ---- channels ----

const oscilloscopes_tab_t::channel_t& oscilloscopes_tab_t::ChannelOf(const QCheckBox* box) const {
    // Searches linearly; a box that is not in the table falls back to the first channel, the
    // pressure one.
    for (const channel_t& c : channels_)
        if (c.box == box) return c;
    return channels_.front();
}

QCheckBox* oscilloscopes_tab_t::BoxOf(scope_key_t key) const {
    for (const channel_t& c : channels_)
        if (c.box == key) return c.box;
    return nullptr;
}

multiscope_group_t& oscilloscopes_tab_t::Group(QCheckBox* box) {
    const channel_t& c = ChannelOf(box);
    // For a lambda box with separate axes in use, L1 maps to "Lambda1" and L2 to "Lambda2"; with
    // one_lambda_group set, or for any other box, its shared group is used.
    return plot.group(c.own_group != nullptr && !one_lambda_group ? c.own_group : c.group);
}

scope_data_t& oscilloscopes_tab_t::Channel(QCheckBox* box) {
    return Group(box).channel(box);
}

// ---- reset and live tick ----

void oscilloscopes_tab_t::Reset() {
    // Drops all plotted samples, then repaints and refreshes so the tab shows the cleared plot.
    plot.clear();
    PaintBoxTabOscilloscopesPlot->update();
    Refresh();
}

void oscilloscopes_tab_t::UpdateLive() {
    // Samples are taken only while live data is being read; otherwise the tick does nothing and
    // nothing is repainted.
    if (!(Form().PanelsState.LiveFlags & LiveDataRead)) return;
    for (const channel_t& c : channels_)
        if (c.box->isChecked()) Channel(c.box).add(c.value());
    PaintBoxTabOscilloscopesPlot->update();
}

// ---- refresh ----

void oscilloscopes_tab_t::RefreshPass() {
    ++passes;
    // The order matters: Reload raises the lambda and panel-layout requests and Lambda raises the
    // recolor request, and each is handled further down in this same pass.
    if (Changes & (ChangeReload | ChangeImageRead)) ReloadSection();
    if (Changes & ChangeLanguage) LanguageSection();
    if (Requests & (OscLambda1Changed | OscLambda2Changed)) LambdaSection();
    if (Requests & OscRecolor) RecolorSection();
    if (Requests & OscPanelLayout) PanelLayoutSection();
}

void oscilloscopes_tab_t::ReloadSection() {
    // A reload may change the probe types, so both lambda boxes are re-evaluated.
    Requests |= OscLambda1Changed | OscLambda2Changed;
    // Only cylinders 5 to 8 may be hidden. For example, with injector_count() returning 4, the
    // petrol and gas boxes of cylinders 5 to 8 are hidden and unchecked, while those of 1 to 4
    // stay.
    for (int n = first_cylinder_without_family_place; n <= 8; ++n) {
        for (QCheckBox* box :
             {CheckBoxTabOscilloscopesPIT[n - 1], CheckBoxTabOscilloscopesGIT[n - 1]}) {
            const bool shown = injector_count() >= n;
            box->setVisible(shown);
            // Unchecked the way the user would, so its trace goes and its place is freed.
            if (!shown) box->setChecked(false);
        }
    }
    // For a family other than Duro or Pikar, no family geometry is applied and the boxes keep
    // their current places.
    const char* suffix = is_duro_family() ? "Duro" : is_pikar_family() ? "Pikar" : nullptr;
    if (suffix != nullptr) {
        hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
        auto place = [&](QWidget* parent, QWidget* control) {
            // The geometry key is the object name plus the family, for example
            // "CheckBoxTabOscilloscopesRPMDuro".
            use_named_geometry(engine, parent, control,
                               control->objectName().toStdString() + suffix, layout_axes::both);
        };
        for (QCheckBox* box : {CheckBoxTabOscilloscopesPress, CheckBoxTabOscilloscopesRPM,
                               CheckBoxTabOscilloscopesGasTemp, CheckBoxTabOscilloscopesRedTemp})
            place(GroupBoxTabOscilloscopesParamMisc, box);
        QWidget* it = GroupBoxTabOscilloscopesParamIT;
        place(it, LabelTabOscilloscopesPIT);
        for (int n = 0; n < 4; ++n) place(it, CheckBoxTabOscilloscopesPIT[n]);
        place(it, LabelTabOscilloscopesGIT);
        for (int n = 0; n < 4; ++n) place(it, CheckBoxTabOscilloscopesGIT[n]);
    }
    // The panel layout is redone after every reload, since the family may have changed.
    Requests |= OscPanelLayout;
    Changes &= ~(ChangeReload | ChangeImageRead);
}

void oscilloscopes_tab_t::LanguageSection() {
    const LocalizedTexts_t& texts = Form().LocalizedTexts;
    for (const axis_t& a : axes) {
        multiscope_group_t& g = plot.group(a.name);
        g.set_title(texts.ScopeGroupTexts[a.title]);
        // RPM's formats stay as the table gave them; only its title is translated.
        if (a.unit < 0) continue;
        const QString unit = unit_literal(texts.ScopeUnitTexts[a.unit]);
        if (a.signed_format) {
            // Temperature shows a sign on both its value and its scale, with the unit after the
            // number in each branch.
            const QString format = "+#0" + unit + ";-#0" + unit;
            g.set_format(multiscope_group_t::value_format_index, format);
            g.set_format(multiscope_group_t::scale_format_index, format);
        } else {
            // Other axes with units get the unit on the value only; their scale keeps its table
            // format.
            g.set_format(multiscope_group_t::value_format_index, "#0.00 " + unit);
        }
    }
    for (const channel_t& c : channels_) {
        const QString& name = texts.ScopeChannelTexts[c.name_text];
        plot.group(c.group).channel(c.box).set_name(name);
        // A lambda box has a trace in its own group as well, which needs the same name so either
        // axis shows it.
        if (c.own_group != nullptr) plot.group(c.own_group).channel(c.box).set_name(name);
    }
    PaintBoxTabOscilloscopesLeftLegend->update();
    PaintBoxTabOscilloscopesRightLegend->update();
    PaintBoxTabOscilloscopesPlot->update();
    Changes &= ~ChangeLanguage;
}

void oscilloscopes_tab_t::ShowLambdaBox(QCheckBox* box, int probe_type) {
    // Lambda boxes are shown only for the Duro family.
    box->setVisible(is_duro_family());
    const bool enabled = probe_type != 0 && is_duro_family();
    box->setEnabled(enabled);
    // Unchecking through setChecked goes through ChannelClick, so the trace is hidden and the box
    // leaves the checked list.
    if (!enabled) box->setChecked(false);
}

void oscilloscopes_tab_t::LambdaSection() {
    const int type1 = lambda_probe1_type();
    const int type2 = lambda_probe2_type();
    multiscope_group_t& shared = plot.group(lambda_axis);
    multiscope_group_t& own1 = plot.group("Lambda1");
    multiscope_group_t& own2 = plot.group("Lambda2");
    QCheckBox* l1 = CheckBoxTabOscilloscopesL1;
    QCheckBox* l2 = CheckBoxTabOscilloscopesL2;
    if (Requests & OscLambda1Changed) {
        ShowLambdaBox(l1, type1);
        // A changed probe starts afresh on both axes, and its own axis takes the probe's new
        // range.
        shared.channel(l1).clear();
        own1.channel(l1).clear();
        own1.set_range({lambda_range_low(1), lambda_range_high(1)});
    }
    if (Requests & OscLambda2Changed) {
        ShowLambdaBox(l2, type2);
        shared.channel(l2).clear();
        own2.channel(l2).clear();
        own2.set_range({lambda_range_low(2), lambda_range_high(2)});
    }
    // The shared axis always uses probe 1's range; with equal probe types, probe 2 is taken to fit
    // it.
    shared.set_range({lambda_range_low(1), lambda_range_high(1)});
    // Equal types put both probes on the shared axis; different types give each probe its own
    // axis.
    one_lambda_group = type1 == type2;
    // A shown lambda trace moves to the axis its probe is drawn on now, starting afresh.
    if (one_lambda_group && !shared.has_visible()) {
        shared.channel(l1).set_visible(own1.channel(l1).visible());
        shared.channel(l2).set_visible(own2.channel(l2).visible());
        own1.channel(l1).set_visible(false);
        own2.channel(l2).set_visible(false);
    } else if (!one_lambda_group && shared.has_visible()) {
        own1.channel(l1).set_visible(shared.channel(l1).visible());
        own2.channel(l2).set_visible(shared.channel(l2).visible());
        shared.channel(l1).set_visible(false);
        shared.channel(l2).set_visible(false);
    }
    // The axes in use may have changed, so the box colours are recomputed in the same pass.
    Requests |= OscRecolor;
    Requests &= ~(OscLambda1Changed | OscLambda2Changed);
}

void oscilloscopes_tab_t::RecolorSection() {
    // Assigning the palette also decides each trace's colour, which the boxes and legend then
    // copy.
    plot.set_colors({legend_colors.begin(), legend_colors.end()});
    for (std::size_t i = 0; i < plot.group_count(); ++i) {
        const multiscope_group_t& g = plot.group_at(i);
        const bool own_lambda = g.name() == "Lambda1" || g.name() == "Lambda2";
        // Skips the lambda groups not in use: the own ones when the shared axis is used, and the
        // shared one otherwise, so each lambda box takes its colour from the trace it actually
        // draws.
        if (one_lambda_group ? own_lambda : g.name() == lambda_axis) continue;
        for (const auto& [key, trace] : g.channels())
            if (QCheckBox* box = BoxOf(key)) set_text_colour(box, trace->color());
    }
    // The labels are cleared here; the legend paint writes the titles back only for axes that are
    // shown.
    for (QLabel* l : legend_labels) l->setText(QString());
    PaintBoxTabOscilloscopesLeftLegend->update();
    PaintBoxTabOscilloscopesRightLegend->update();
    Requests &= ~OscRecolor;
}

bool oscilloscopes_tab_t::Folded() const {
    // The fold button's text is the panel's only fold state: ">>" means folded.
    return ButtonTabOscilloscopesParamHide->text() == QStringLiteral(">>");
}

void oscilloscopes_tab_t::PanelLayoutSection() {
    hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
    QWidget* tab = Page();
    QWidget* panel = PanelTabOscilloscopesPlot;
    QWidget* param = GroupBoxTabOscilloscopesParam;
    QWidget* misc = GroupBoxTabOscilloscopesParamMisc;
    QWidget* it = GroupBoxTabOscilloscopesParamIT;
    // The panel's arrangement: the controls, their parents, and whether only the family picks
    // their geometry (the channel groups, which are hidden while the panel is folded).
    struct row_t {
        QWidget* control;
        QWidget* parent;
        bool family_only;
    };
    // Order matters: rows are placed parent before child, and the channel groups are hidden only
    // after the plot row is placed while folded.
    const row_t rows[] = {
        {panel, tab, false},
        {param, tab, false},
        {legend_labels[1], panel, false},
        {PaintBoxTabOscilloscopesLeftLegend, panel, false},
        {legend_labels[0], panel, false},
        {PaintBoxTabOscilloscopesPlot, panel, false},
        {misc, param, true},
        {it, param, true},
        {GroupBoxTabOscilloscopesPlotSet, param, false},
        {ButtonTabOscilloscopesParamHide, param, false},
    };
    const bool folded = Folded();
    const char* family = is_duro_family() ? "Duro" : is_pikar_family() ? "Pikar" : nullptr;
    // Unfolding shows the channel groups before their geometry is applied.
    if (!folded) {
        misc->show();
        it->show();
    }
    for (const row_t& r : rows) {
        std::string key = r.control->objectName().toStdString();
        if (folded) {
            if (r.family_only) continue;
            key += "Hide";
        } else {
            // With no known family, no unfolded geometry is picked; the loop stops at once and the
            // rows keep their places.
            if (family == nullptr) break;
            // For example, unfolded on Duro, the panel gets "PanelTabOscilloscopesPlotShowDuro"
            // and the misc group "GroupBoxTabOscilloscopesParamMiscDuro"; folded, the panel gets
            // "PanelTabOscilloscopesPlotHide".
            key += std::string(r.family_only ? "" : "Show") + family;
        }
        use_named_geometry(engine, r.parent, r.control, key, layout_axes::vertical);
        if (folded && r.control == PaintBoxTabOscilloscopesPlot) {
            misc->hide();
            it->hide();
        }
    }
    // The right legend column follows the left one.
    child_control_resizer_t& in_panel = engine.parent(panel);
    auto same_rows = [&](QWidget* to, QWidget* from) {
        // Copies only the vertical streams, so the right column takes the left one's heights and
        // keeps its own horizontal place.
        in_panel.control(to).streams().vertical() = in_panel.control(from).streams().vertical();
    };
    same_rows(legend_labels[2], legend_labels[1]);
    same_rows(PaintBoxTabOscilloscopesRightLegend, PaintBoxTabOscilloscopesLeftLegend);
    same_rows(legend_labels[3], legend_labels[0]);
    Requests &= ~OscPanelLayout;
}

// ---- handlers ----

void oscilloscopes_tab_t::CheckBoxTabOscilloscopesPlotSetMeshClick() {
    mesh_on = CheckBoxTabOscilloscopesPlotSetMesh->isChecked();
    // While connected, the next live tick repaints.
    if (!is_connected()) PaintBoxTabOscilloscopesPlot->update();
}

void oscilloscopes_tab_t::CheckBoxTabOscilloscopesPlotSetMinMaxClick() {
    // Only the flag is stored; the next paint draws with it.
    min_max_on = CheckBoxTabOscilloscopesPlotSetMinMax->isChecked();
}

void oscilloscopes_tab_t::ChannelClick(QCheckBox* box) {
    const bool checked = box->isChecked();
    // Shows or hides the trace on the group the box uses now, which for a lambda box depends on
    // one_lambda_group.
    Channel(box).set_visible(checked);
    SelectOscilloscopeChannel(box);
    // Reads the box again rather than using checked, because SelectOscilloscopeChannel may have
    // changed boxes in between.
    set_bold(box, box->isChecked());
}

void oscilloscopes_tab_t::SelectOscilloscopeChannel(QCheckBox* box) {
    if (box->isChecked()) {
        checked_channels.push_back(box);
        // Cleared while older boxes are being unchecked, so their nested calls skip the refresh
        // and one refresh runs at the end.
        selection_settled = false;
        // Unchecking runs the oldest box's own click, which takes it off the list.
        while (checked_channels.size() > max_checked_channels) {
            QCheckBox* oldest = checked_channels.front();
            oldest->setChecked(false);
            // A box that was no longer checked is taken off all the same.
            if (!checked_channels.empty() && checked_channels.front() == oldest)
                checked_channels.pop_front();
        }
        selection_settled = true;
    } else {
        const auto at = std::find(checked_channels.begin(), checked_channels.end(), box);
        if (at != checked_channels.end()) checked_channels.erase(at);
    }
    if (selection_settled) {
        Requests |= OscRecolor;
        Refresh();
    }
}

void oscilloscopes_tab_t::ButtonTabOscilloscopesParamHideClick() {
    QPushButton* b = ButtonTabOscilloscopesParamHide;
    // Flips between "<<" and ">>", which is the fold state that Folded() reads.
    b->setText(b->text() == QStringLiteral("<<") ? QStringLiteral(">>") : QStringLiteral("<<"));
    Requests |= OscPanelLayout;
    Refresh();
    // The whole form's layout is redone only once the form is activated; before that, the request
    // is left to the layout pass.
    if (Form().PanelsState.Activated) {
        Form().EvaluateLayout();
        Form().FormResize();
    }
}

// ---- painting ----

void oscilloscopes_tab_t::FitToLayout() {
    const int legend = legend_labels[0]->height();
    // The plot leaves one legend-label height above and below, plus 2 pixels. For example, a
    // 300-pixel box with 20-pixel labels gives a plot 258 pixels tall starting at y 20.
    plot.set_size({PaintBoxTabOscilloscopesPlot->width(),
                   PaintBoxTabOscilloscopesPlot->height() - 2 * legend - 2});
    plot.set_origin({0, legend}, true);
    for (QLabel* l : legend_labels) FitLegendLabel(l);
}

void oscilloscopes_tab_t::FitLegendLabel(QLabel* label) {
    const simple_assoc_t* e = Form().PanelsState.Layout.Resizer.entry(label);
    // Uses the value at index 2 of the label's horizontal stream as the cell height; with no
    // resizer entry, or a value of 0 or below, the label's own font is kept.
    const int cell = e != nullptr ? layout_trunc(e->streams->horizontal().value(2)) : 0;
    QFont font = cell > 0 ? font_with_cell_height(label->font(), cell) : label->font();
    // The font then shrinks until the text fits the label's inner width.
    font = shrink_font_to_width(font, label->text(), label->contentsRect().width());
    set_widget_font_size(label, font);
}

void oscilloscopes_tab_t::PaintBoxTabOscilloscopesPlotPaint() {
    // Nothing is drawn while the tab's page is hidden.
    if (!Page()->isVisible()) return;
    TPaintBox* box = PaintBoxTabOscilloscopesPlot;
    if (plotted_size_ != box->size()) {
        plotted_size_ = box->size();
        // One sample position per pixel column.
        plot.set_samples(box->width());
        plot.update_x();
    }
    // The paint box keeps an off-screen picture of its size already; the plot is drawn there,
    // which saves copying a picture of the plot's size at every tick.
    TCanvas& canvas = box->Canvas();
    plot_font.Height = font_cell_height(box->font());
    canvas.Font = plot_font;
    // The background, with or without the mesh, is painted first, and the traces are drawn over
    // it.
    background_.paint(canvas, box->width(), box->height(), mesh_on);
    plot.draw(canvas, box->height(), min_max_on);
}

void oscilloscopes_tab_t::PaintBoxTabOscilloscopesLegendPaint(TPaintBox* sender) {
    TCanvas& c = sender->Canvas();
    const int w = sender->width();
    c.set_font(sender->font(), clBlack);
    // Fills the box white, then clears the brush so the scale labels are drawn without a
    // background.
    c.Pen = TPen{clWhite, 1, psSolid};
    c.Brush = TBrush{clWhite, bsSolid};
    c.Rectangle(0, 0, w, sender->height());
    c.Brush.Style = bsClear;

    std::size_t slot = 0;
    std::size_t at = 0;
    // The right box shows the third and fourth shown axes.
    if (sender == PaintBoxTabOscilloscopesRightLegend) {
        // The skip loop passes over the first two shown axes, which the left box draws; with fewer
        // than two shown, the right box draws nothing.
        for (int skip = 0; skip < 2 && plot.next_visible(at); ++skip) ++at;
        slot = 2;
    }
    while (plot.next_visible(at)) {
        const multiscope_group_t& g = plot.group_at(at);
        QLabel* label = legend_labels[slot];
        label->setText(g.title());
        set_text_colour(label, g.first_visible_color());
        FitLegendLabel(label);
        draw_scale(c, g, slot % 2 == 1, w);
        // Each box draws at most two axes: for four shown axes A to D, the left box draws A in
        // slot 0 and B in slot 1, and the right box draws C in slot 2 and D in slot 3. Odd slots
        // put their scale right of the centre.
        if (++slot % 2 == 0) break;
        ++at;
    }
}
