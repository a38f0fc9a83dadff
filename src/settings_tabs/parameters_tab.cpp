/*
 * Builds the Parameters page from control descriptions that each bind a list or number field to a
 * parameter getter and setter, then registers their rows in the window's layout table. Init must
 * run first: it builds the controls, registers their texts, installs the focus filter and adds the
 * resize step. A change writes the parameter, and the control's and_then step refreshes this page
 * or asks other views and dialogs to reload through request bits. Each refresh pass reapplies
 * family visibility after a reload or image read, refits captions after a language change, refills
 * every value and shows the focused control's hint.
 */
#include "settings_tabs/parameters_tab.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "layout/control_resizer.h"
#include "layout/layout_table.h"
#include "layout/size_stream.h"
#include "link/controller_link.h"
#include "link/parameter_accessors.h"
#include "platform/font_height.h"
#include "platform/num_edit.h"
#include "settings_tabs/parameter_rules.h"
#include "settings_tabs/settings_dialogs.h"
#include "shell/main_form.h"
#include "shell/side_panels.h"

namespace {

// What the handlers ask of the other views, by the bits those views serve.
constexpr std::uint32_t map3d_rewrite_cells = 0x01;
// Map2D and Map3D both use 0x01; each bit belongs to the module it is sent to, so values can
// repeat across modules.
constexpr std::uint32_t map2d_rewrite_values = 0x01;
constexpr std::uint32_t autoadaptation_nozzle_range = 0x08;
constexpr std::uint32_t autoadaptation_remember_switch_time = 0x20;
constexpr std::uint32_t oscilloscopes_lambda1_type = 0x02;
constexpr std::uint32_t oscilloscopes_lambda2_type = 0x04;

// The turbo correction that goes with the turbo setting.
constexpr int turbo_correction_percent = 50;

// A list whose entries come with the language: `count` placeholder entries until then.
std::vector<list_item_t> placeholders(int count) {
    return std::vector<list_item_t>(static_cast<std::size_t>(count), list_item_t{" "});
}

// Tells the tab which parameter control took the focus. Focus that comes back with the window or
// from a closed list is no new choice and is ignored.
class focus_watch_t : public QObject {
  public:
    // The page is the filter's Qt parent, so the filter is deleted with the page; entered receives
    // the widget that took the focus.
    focus_watch_t(QObject* parent, std::function<void(QWidget*)> entered)
        : QObject(parent), entered_(std::move(entered)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // The static cast holds because the type has been checked as FocusIn, which Qt
            // delivers as a QFocusEvent.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                entered_(static_cast<QWidget*>(watched));
        }
        // Returning false lets the event go on to the control, so the filter only observes focus
        // and never blocks it.
        return false;
    }

  private:
    std::function<void(QWidget*)> entered_;
};

// A caption too long for its column in this language: the larger of a smaller font on one line
// and a smaller font on two lines, rather than losing its end. `cell` is the font the layout
// gives it in its band; two lines may take the whole pitch of the line, `line_room` pixels.
void fit_caption(QLabel* label, int cell, const QRect& band, int line_room) {
    // The label is placed in its band first, so contentsRect gives the width that every fit below
    // is measured against.
    label->setGeometry(band);
    // The label's font at the cell height the layout chose; both fitting checks start from this
    // font.
    const QFont base = font_with_cell_height(label->font(), cell);
    const QString text = label->text();
    const int width = label->contentsRect().width();
    auto one_line = [&](const QFont& f) { return text_advance(f, text) <= width; };
    auto two_lines = [&](const QFont& f) {
        // The bounds are measured inside a box four label-heights tall, so the measuring rectangle
        // never cuts the wrap; the checks then allow at most two lines and no more than line_room
        // pixels.
        const QRect need =
            text_bounds(f, QRect(0, 0, width, 4 * label->height()), Qt::TextWordWrap, text);
        return need.width() <= width && need.height() <= 2 * QFontMetrics(f).lineSpacing() &&
               need.height() <= line_room;
    };
    const line_fit_t fit = fit_on_one_or_two_lines(base, one_line, two_lines);
    label->setWordWrap(fit.two_lines);
    set_widget_font_size(label, fit.font);
    // A two-line caption gets a box line_room high centred on the band: a band centre at y 100
    // with a room of 29 gives top 86 and height 29.
    if (fit.two_lines)
        label->setGeometry(band.x(), band.center().y() - line_room / 2, band.width(), line_room);
}

void fit_title(QGroupBox* box, int cell) {
    // The title's font is shrunk until the title fits the box width less 16 pixels.
    set_widget_font_size(box, shrink_font_to_width(font_with_cell_height(box->font(), cell),
                                                   box->title(), box->width() - 16));
}

}  // namespace

parameters_tab_t::~parameters_tab_t() = default;

void parameters_tab_t::Init() {
    BuildControls();
    // The hint stays empty until the first refresh pass fills it with the focused control's hint.
    MemoAdvancedHint->setText(QString());
    // FocusedControl must name a real widget before any refresh, because RefreshPass reads its
    // objectName.
    FocusedControl = ComboBoxIgnitionSystemTypeDuro;
    RegisterTexts();
    // WatchFocus walks parameter_controls_, which BuildControls fills, so it must run after
    // BuildControls.
    WatchFocus();

    window_layout_t& layout = Form().PanelsState.Layout;
    layout_table_t rows = layout.table(&Form());
    // The rows come from the descriptions held in controls_, so they can only be added once
    // BuildControls has run; the resize step is added after them.
    layout_parameters_tab(rows, controls_);
    AddResizeStep();
}

void parameters_tab_t::BuildControls() {
    QWidget* page = Page();
    using c = control_desc_t;
    page_controls_t& p = controls_;
    // Settings whose choice changes what this page shows refresh it.
    auto refresh = [this] { Refresh(); };

    GroupBoxVehicleParameters = p.group(page, "GroupBoxVehicleParameters", "Pojazd", 17027_tid);
    // The Duro and Pikar lists share one caption, cell, getter and setter, and ShowFamily decides
    // which of the pair is visible.
    p.add(c::list("ComboBoxIgnitionSystemTypeDuro", {{"1 cylinder", 10321_tid},
                                                     {"2 cylindry lub DIS", 10322_tid},
                                                     {"4 cylindry", 10323_tid},
                                                     {"5 cylindrów", 10324_tid},
                                                     {"6 cylindrów", 10325_tid},
                                                     {"8 cylindrów", 10326_tid},
                                                     {"3 cylindry", 10327_tid}})
              .into(&ComboBoxIgnitionSystemTypeDuro)
              .with_twin("ComboBoxIgnitionSystemTypePikar",
                         {{"1 cylinder", 10321_tid},
                          {"2 cylindry lub DIS", 10322_tid},
                          {"3 cylindry", 10327_tid},
                          {"4 cylindry", 10323_tid}},
                         &ComboBoxIgnitionSystemTypePikar)
              .caption("LabelIgnitionSystemType", "Układ zapłonowy", 10320_tid,
                       &LabelIgnitionSystemType)
              .cell(1, 0)
              // The setter keeps the engine speeds by re-encoding them for the new type.
              .entry_of(ignition_system_type,
                        [](int i) { set_ignition_system_type(static_cast<std::uint16_t>(i)); }));
    // Neither entry has a text id, so 5 and 12 read the same in every language; the entry index is
    // what gets stored.
    p.add(c::list("ComboBoxRPMSignal", {{"5"}, {"12"}})
              .into(&ComboBoxRPMSignal)
              .caption("LabelRPMSignal", "Sygnał obrotów [V]", 20006_tid, &LabelRPMSignal)
              .cell(2, 0)
              .entry_of(rpm_signal, set_rpm_signal));
    p.add(c::list("ComboBoxTurbo", {{"Bez turbo", 10389_tid}, {"Silnik z turbo", 10390_tid}})
              .into(&ComboBoxTurbo)
              .caption("LabelTurbo", "Doładowanie", 10387_tid, &LabelTurbo)
              .cell(1, 1)
              .entry_of([] { return turbo() ? 1 : 0; },
                        [](int i) {
                            set_turbo(i != 0);
                            // The correction is written after the flag and reads it back through
                            // turbo(), so a turbo engine gets 50 percent and an engine without
                            // turbo gets 0.
                            set_turbo_correction(turbo() ? turbo_correction_percent : 0);
                        })
              .and_then([this] {
                  Refresh();
                  // The turbo moves the correction limits, so the maps show clamped values.
                  AskModule(module_id::Map3D, map3d_rewrite_cells);
                  AskModule(module_id::Map2D, map2d_rewrite_values);
              }));

    GroupBoxGasInstallationConfig =
        p.group(page, "GroupBoxGasInstallationConfig", "Instalacja gazowa", 17028_tid);
    // Any entry other than 0 stores 1, so LPG stores 0 and CNG stores 1.
    p.add(c::list("ComboBoxGasKind", {{"LPG", 10392_tid}, {"CNG", 10393_tid}})
              .into(&ComboBoxGasKind)
              .caption("LabelGasKind", "Rodzaj gazu", 10391_tid, &LabelGasKind)
              .cell(1, 0)
              .entry_of(gas_kind, [](int i) { set_gas_kind(i != 0 ? 1 : 0); }));
    // The type names come with the language.
    p.add(c::list("ComboBoxInjectorTypeDuro", placeholders(7))
              .into(&ComboBoxInjectorTypeDuro)
              .with_twin("ComboBoxInjectorTypePikar", placeholders(8), &ComboBoxInjectorTypePikar)
              .from_tables([](int i) { return InjectorTypeNamesDuro[std::size_t(i)]; },
                           [](int i) { return InjectorTypeNamesPikar[std::size_t(i)]; })
              .caption("LabelInjectorType", "Typ wtryskiwaczy", 10301_tid, &LabelInjectorType)
              .cell(2, 0)
              // Every type but the installer's own loads its default injector settings.
              .entry_of(injector_type, set_injector_type)
              .and_then([this] {
                  Refresh();
                  // The injector dialog reloads from the image, so it shows the settings the new
                  // type has just written.
                  AskDialogToLoad(dialog_id::InjectorTypeConfigForm);
                  AskModule(module_id::Autoadaptation, autoadaptation_nozzle_range);
              })
              .with_button(
                  "ButtonInjectorTypeConfig", [this] { ButtonInjectorTypeConfigClick(); },
                  &ButtonInjectorTypeConfig));
    p.add(c::list("ComboBoxReserveGlassTypeDuro", placeholders(7))
              .into(&ComboBoxReserveGlassTypeDuro)
              .with_twin("ComboBoxReserveGlassTypePikar", placeholders(3),
                         &ComboBoxReserveGlassTypePikar)
              .from_tables([](int i) { return GlassTypeNamesDuro[std::size_t(i)]; },
                           [](int i) { return GlassTypeNamesPikar[std::size_t(i)]; })
              .caption("LabelReserveGlassType", "Czujnik poziomu gazu", 10371_tid,
                       &LabelReserveGlassType)
              .cell(3, 0)
              // On a Duro controller the type brings its direction and thresholds.
              .entry_of(reserve_glass_type, set_reserve_glass_type)
              .and_then([this] {
                  Refresh();
                  // Only a Duro controller reloads the glass dialog, which matches
                  // reserve_glass_button_visible offering the button only there.
                  if (is_duro_family()) AskDialogToLoad(dialog_id::ReserveGlassSettingsForm);
              })
              .with_button(
                  "ButtonReserveGlassSettings", [this] { ButtonReserveGlassSettingsClick(); },
                  &ButtonReserveGlassSettings));
    p.add(c::list("ComboBoxBuzzer", {{"Wyłączony", 20253_tid}, {"Włączony", 20252_tid}})
              .into(&ComboBoxBuzzer)
              .caption("LabelBuzzer", "Brzęczyk", 20251_tid, &LabelBuzzer)
              .cell(4, 0)
              .entry_of([] { return buzzer() ? 1 : 0; }, [](int i) { set_buzzer(i != 0); }));
    p.add(c::list("ComboBoxRedTempSensor", {{"S", 10385_tid}, {"K", 10386_tid}})
              .into(&ComboBoxRedTempSensor)
              .caption("LabelRedTempSensor", "Czujnik temperatury reduktora", 10384_tid,
                       &LabelRedTempSensor)
              .cell(1, 1)
              .entry_of(red_temp_sensor, [](int i) { set_red_temp_sensor(i != 0 ? 1 : 0); }));
    p.add(c::list("ComboBoxRedUnderpressure", {{"Odłączony", 10401_tid}, {"Podłączony", 10402_tid}})
              .into(&ComboBoxRedUnderpressure)
              .caption("LabelRedUnderpressure", "Czujnik podciśnienia", 10400_tid,
                       &LabelRedUnderpressure)
              .cell(2, 1)
              .entry_of([] { return red_underpressure() ? 1 : 0; },
                        [](int i) { set_red_underpressure(i != 0); }));
    // Only entry 0 has a text id; the voltage ranges read as written in every language, and both
    // probes use this one list.
    const std::vector<list_item_t> probe_types = {{"Odłączona", 10382_tid},
                                                  {"0 - 1V"},
                                                  {"0,8 - 1,6V"},
                                                  {"1,5 - 4V"},
                                                  {"0 - 5V"},
                                                  {"1 - 0V"},
                                                  {"5 - 0V"}};
    // A Duro controller's two probes; a new type rescales the left panel's lambda bar and the
    // probe's oscilloscope channel.
    auto add_probe = [&](control_desc_t probe, std::uint32_t oscilloscope_request) {
        // only_for limits both probes to the Duro family, and the captured bit tells the
        // oscilloscopes which probe's channel to rescale.
        p.add(std::move(
            probe.only_for(shown_for_t::duro_family).and_then([this, oscilloscope_request] {
                AskModule(module_id::LeftPanel, left_panel_module_t::RequestLambdaRanges);
                AskModule(module_id::Oscilloscopes, oscilloscope_request);
            })));
    };
    add_probe(c::list("ComboBoxLambdaProbe1", probe_types)
                  .into(&ComboBoxLambdaProbe1)
                  .caption("LabelLambdaProbe1", "Sonda lambda 1", 10380_tid, &LabelLambdaProbe1)
                  .cell(3, 1)
                  .entry_of(lambda_probe1_type,
                            [](int i) { set_lambda_probe1_type(static_cast<std::uint16_t>(i)); }),
              oscilloscopes_lambda1_type);
    add_probe(c::list("ComboBoxLambdaProbe2", probe_types)
                  .into(&ComboBoxLambdaProbe2)
                  .caption("LabelLambdaProbe2", "Sonda lambda 2", 10381_tid, &LabelLambdaProbe2)
                  .cell(4, 1)
                  .entry_of(lambda_probe2_type,
                            [](int i) { set_lambda_probe2_type(static_cast<std::uint16_t>(i)); }),
              oscilloscopes_lambda2_type);

    GroupBoxSwitchToGas = p.group(page, "GroupBoxSwitchToGas", "Przełączanie na gaz", 17029_tid);
    // There is no lower limit, and the value goes through SwitchToGasTemperatureChange, which also
    // moves the heating temperature.
    p.add(c::number("NumEditSwitchToGasTemperature", "#0", no_lower_limit(), 90)
              .into(&NumEditSwitchToGasTemperature)
              .caption("LabelSwitchToGasTemperature", "Temperatura przełączenia [°C]", 10340_tid,
                       &LabelSwitchToGasTemperature)
              .cell(1, 0)
              .value_of(switch_to_gas_temperature, [this](long double celsius) {
                  SwitchToGasTemperatureChange(static_cast<int>(celsius));
              }));
    // Accepts 300 to 3000 RPM; the cast stores the field's value in 16 bits.
    p.add(c::number("NumEditSwitchToGasRPM", "#0", 300, 3000)
              .into(&NumEditSwitchToGasRPM)
              .caption("LabelSwitchToGasRPM", "Obroty przełączenia [RPM]", 10345_tid,
                       &LabelSwitchToGasRPM)
              .cell(2, 0)
              .value_of(switch_to_gas_rpm, [](long double rpm) {
                  set_switch_to_gas_rpm(static_cast<std::uint16_t>(rpm));
              }));
    // Seconds on the screen, milliseconds in the controller.
    p.add(c::number("NumEditSwitchToGasDelay", "#0.00", 0.001L, 65)
              .into(&NumEditSwitchToGasDelay)
              .caption("LabelSwitchToGasDelay", "Opóźnienie przełączenia [s]", 10432_tid,
                       &LabelSwitchToGasDelay)
              .cell(3, 0)
              .value_of([] { return switch_to_gas_delay() * 0.001L; },
                        [](long double s) { set_switch_to_gas_delay(whole_units(s, 1000)); }));
    p.add(c::list("ComboBoxInjectorsHeating", {{"Wyłączone", 10409_tid},
                                               {"Poziom 1", 10416_tid},
                                               {"Poziom 2", 10417_tid},
                                               {"Poziom 3", 10418_tid},
                                               {"Poziom 4", 10419_tid},
                                               {"Własne ustawienia", 10420_tid}})
              .into(&ComboBoxInjectorsHeating)
              .caption("LabelInjectorsHeating", "Rozgrzewanie wtryskiwaczy", 10408_tid,
                       &LabelInjectorsHeating)
              .cell(1, 1)
              // Levels 1 to 4 also set the heating time and impulse.
              .entry_of(
                  [] { return heating_entry(injectors_heating_on(), injectors_heating_level()); },
                  [](int i) {
                      // The level stores the entry itself, so entry 0 stores level 0 with heating
                      // off; on reading, heating_entry maps heating that is off to entry 0
                      // whatever the level.
                      set_injectors_heating_on(i != 0);
                      set_injectors_heating_level(i);
                  })
              .and_then([this] {
                  Refresh();
                  // The heating dialog reloads to show the time and impulse that a preset level
                  // has just written.
                  AskDialogToLoad(dialog_id::InjectorsHeatingForm);
              })
              .with_button(
                  "ButtonInjectorsHeating", [this] { ButtonInjectorsHeatingClick(); },
                  &ButtonInjectorsHeating));
    // Shown only on a Pikar controller; the getter and setter deal in the entry index, and the
    // entries are seconds written with a decimal comma.
    p.add(c::list("ComboBoxCylinderSwitchTime",
                  {{"0,0"}, {"0,2"}, {"0,5"}, {"1,0"}, {"2,0"}, {"3,0"}, {"4,0"}, {"5,0"}})
              .into(&ComboBoxCylinderSwitchTime)
              .only_for(shown_for_t::pikar_family)
              .caption("LabelCylinderSwitchTime", "Czas między cylindrami [s]", 10395_tid,
                       &LabelCylinderSwitchTime)
              .cell(2, 1)
              .entry_of(cylinder_switch_time, set_cylinder_switch_time)
              .and_then([this] {
                  AskModule(module_id::Autoadaptation, autoadaptation_remember_switch_time);
              }));

    GroupBoxSwitchToPetrol =
        p.group(page, "GroupBoxSwitchToPetrol", "Powrót na benzynę", 17030_tid);
    p.add(c::list("ComboBoxSwitchToPetrolMaxRPMOn",
                  {{"Wyłączone", 10355_tid}, {"Włączone", 10356_tid}})
              .into(&ComboBoxSwitchToPetrolMaxRPMOn)
              .caption("LabelSwitchToPetrolMaxRPMOn", "Na benzynę powyżej obrotów maks.", 10353_tid,
                       &LabelSwitchToPetrolMaxRPMOn)
              .cell(1, 0)
              .entry_of([] { return switch_to_petrol_max_rpm_on() ? 1 : 0; },
                        [](int i) { set_switch_to_petrol_max_rpm_on(i != 0); })
              // Enables or disables the value field.
              .and_then(refresh));
    // Enabled only while the max-RPM switch is on; ShowValues sets this on every pass.
    p.add(c::number("NumEditSwitchToPetrolMaxRPM", "#0", 500, 8000)
              .into(&NumEditSwitchToPetrolMaxRPM)
              .caption("LabelSwitchToPetrolMaxRPM", "Obroty maksymalne [RPM]", 10357_tid,
                       &LabelSwitchToPetrolMaxRPM)
              .cell(2, 0)
              .value_of(switch_to_petrol_max_rpm, [](long double rpm) {
                  set_switch_to_petrol_max_rpm(static_cast<std::uint16_t>(rpm));
              }));
    std::vector<list_item_t> min_temperatures = {{"Wyłączone", 10426_tid}};
    // Entries 1 to 21 read 0 °C down to -20 °C, the same mapping that min_gas_temperature_entry
    // inverts: entry k is 1 - k degrees.
    for (int k = 1; k < min_gas_temperature_entry_count; ++k)
        min_temperatures.push_back({QString::number(1 - k) + QString::fromUtf8(" °C")});
    p.add(c::list("ComboBoxSwitchToPetrolGasMinTemperature", std::move(min_temperatures))
              .into(&ComboBoxSwitchToPetrolGasMinTemperature)
              .caption("LabelSwitchToPetrolGasMinTemperature", "Minimalna temperatura gazu",
                       10425_tid, &LabelSwitchToPetrolGasMinTemperature)
              .cell(3, 0)
              .entry_of(
                  [] {
                      // Gives -1 when the function is on and the stored temperature lies outside 0
                      // to -20 degrees, including 1 degree.
                      return min_gas_temperature_entry(switch_to_petrol_gas_min_temperature_on(),
                                                       switch_to_petrol_gas_min_temperature());
                  },
                  [](int entry) {
                      // Entry 0 stores off and 1 degree; entry 5 stores on and -4 degrees.
                      const min_gas_temperature_t t = min_gas_temperature_of_entry(entry);
                      set_switch_to_petrol_gas_min_temperature_on(t.on);
                      set_switch_to_petrol_gas_min_temperature(t.celsius);
                  }));
    // The limits are no_lower_limit and its negation, and value_of gets only a getter, so this
    // field has no setter to write through.
    p.add(c::number("NumEditSwitchToPetrolAutoadaptPress", "#0.00", no_lower_limit(),
                    -no_lower_limit())
              .into(&NumEditSwitchToPetrolAutoadaptPress)
              .caption("LabelSwitchToPetrolAutoadaptPress", "Ciśnienie z autoadaptacji [bar]",
                       20246_tid, &LabelSwitchToPetrolAutoadaptPress)
              .cell(1, 1)
              .value_of(autoadapt_pressure)
              .shows_only());
    // Accepts 0.3 to 2.5 bar.
    p.add(c::number("NumEditSwitchToPetrolPressure", "#0.00", 0.3L, 2.5L)
              .into(&NumEditSwitchToPetrolPressure)
              .caption("LabelSwitchToPetrolPressure", "Ciśnienie przejścia na benzynę [bar]",
                       10405_tid, &LabelSwitchToPetrolPressure)
              .cell(2, 1)
              .value_of(switch_to_petrol_pressure, [](long double bar) {
                  // One typed pressure sets both stored switch-to-petrol pressures to the same
                  // value.
                  set_switch_to_petrol_pressure(static_cast<double>(bar));
                  set_switch_to_petrol_pressure2(static_cast<double>(bar));
              }));
    // Milliseconds on the screen, 10 ms units in the controller.
    p.add(c::number("NumEditSwitchToPetrolDelay", "#0", no_lower_limit(), 2000)
              .into(&NumEditSwitchToPetrolDelay)
              .caption("LabelSwitchToPetrolDelay", "Opóźnienie przejścia na benzynę [ms]",
                       10406_tid, &LabelSwitchToPetrolDelay)
              .cell(3, 1)
              .value_of([] { return switch_to_petrol_delay() * 10; },
                        [](long double ms) { set_switch_to_petrol_delay(whole_units(ms, 0.1L)); }));

    // The hint label is built outside the descriptions, so it has no parameter binding;
    // RefreshPass sets its text.
    MemoAdvancedHint = new QLabel(QString::fromUtf8("Podpowiedzi zaawansowane"), page);
    MemoAdvancedHint->setObjectName("MemoAdvancedHint");
    MemoAdvancedHint->setWordWrap(true);
    MemoAdvancedHint->setAlignment(Qt::AlignCenter);

    // WatchFocus installs the focus filter on exactly these widgets.
    parameter_controls_ = controls_.widgets();
}

void parameters_tab_t::RegisterTexts() {
    text_bindings_t& t = Form().Texts().area(text_area::Parameters);
    controls_.register_texts(t);
    // Only the hint's font is registered, because its text comes from ParameterHints on each
    // refresh pass.
    t.font_only(MemoAdvancedHint);
}

void parameters_tab_t::WatchFocus() {
    // One filter, parented to the page, is shared by every watched control.
    focus_watch_ = new focus_watch_t(Page(), [this](QWidget* w) { TabParametersControlEnter(w); });
    for (QWidget* w : parameter_controls_) w->installEventFilter(focus_watch_);
}

// ---- refresh ----

void parameters_tab_t::RefreshPass() {
    // Family visibility changes only with a reload or an image read, so it runs then and clears
    // just those two bits.
    if (Changes & (ChangeReload | ChangeImageRead)) {
        ShowFamily();
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    if (Changes & ChangeLanguage) {
        // A new language changes caption widths, so the captions are refitted once and the bit is
        // cleared.
        FitToLayout();
        Changes &= ~ChangeLanguage;
    }
    // Values are refilled on every pass, and the hint is looked up by the focused control's object
    // name.
    ShowValues();
    MemoAdvancedHint->setText(Form().LocalizedTexts.ParameterHints[FocusedControl->objectName()]);
}

void parameters_tab_t::ShowFamily() {
    const family_controls_t shown = family_controls(family_of(is_duro_family(), is_pikar_family()));
    // family_controls also yields lambda_probes and cylinder_switch, but only the twin flags are
    // passed here; those controls rely on their only_for settings.
    controls_.show_family(shown.duro_twins, shown.pikar_twins);
}

void parameters_tab_t::ShowValues() {
    // A value outside a field's limits is shown clamped, and the field's handler writes the
    // clamped value back.
    controls_.fill();

    const controller_family_t family = family_of(is_duro_family(), is_pikar_family());
    ButtonInjectorTypeConfig->setVisible(injector_type_button_visible(family, injector_type()));
    ButtonReserveGlassSettings->setVisible(
        reserve_glass_button_visible(family, reserve_glass_type()));
    // The stored level alone decides the button, so it stays offered while heating is off.
    ButtonInjectorsHeating->setVisible(heating_button_visible(injectors_heating_level()));
    // The switch's and_then refresh runs this pass after each pick, so the field's enabled state
    // follows at once.
    const bool max_rpm = switch_to_petrol_max_rpm_on();
    LabelSwitchToPetrolMaxRPM->setEnabled(max_rpm);
    NumEditSwitchToPetrolMaxRPM->setEnabled(max_rpm);
}

void parameters_tab_t::FitToLayout() {
    const hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
    // The font cell and vertical band the layout last gave a control; no cell before the
    // first pass.
    auto placed = [&engine](const QWidget* w, int* cell, QRect* band) {
        // A control the resizer never placed has no entry and is skipped.
        const simple_assoc_t* e = engine.entry(w);
        if (e == nullptr) return false;
        *cell = layout_trunc(e->streams->horizontal().value(2));
        *band = layout_rect(*e->streams);
        // A cell of zero means the layout has given no font yet, so nothing is fitted for that
        // control.
        return *cell > 0;
    };
    // What a control of a grid line may take: the line's pitch, less a pixel between lines.
    auto line_room = [](const QRect& band) {
        using namespace parameters_grid;
        // Scales the band's height by pitch over height: with a line_pitch of 32 and a line_height
        // of 21, a band 21 high gives 32 - 1 = 31.
        return band.height() * line_pitch / line_height - 1;
    };
    // Controls are gathered only once, after the engine has finished; labels without a layout
    // entry and the hint label are left out.
    if (!fitted_.gathered && engine.finished()) {
        for (QLabel* label : Page()->findChildren<QLabel*>())
            if (label != MemoAdvancedHint && engine.entry(label))
                fitted_.labels.emplace_back(label);
        for (QGroupBox* box : Page()->findChildren<QGroupBox*>())
            if (engine.entry(box)) fitted_.boxes.emplace_back(box);
        for (QComboBox* box : Page()->findChildren<QComboBox*>())
            if (engine.entry(box)) fitted_.lists.emplace_back(box);
        fitted_.gathered = true;
    }
    if (!fitted_.gathered) return;  // nothing is placed before the layout is finished
    int cell = 0;
    QRect band;
    for (QLabel* label : fitted_.labels)
        if (label != nullptr && placed(label, &cell, &band))
            fit_caption(label, cell, band, line_room(band));
    for (QGroupBox* box : fitted_.boxes)
        if (box != nullptr && placed(box, &cell, &band)) fit_title(box, cell);
    // A list keeps the height its font gives it, centred on its line; on a small window that
    // can be more than the line's pitch, and it would cover the list below.
    for (QComboBox* box : fitted_.lists) {
        if (box == nullptr || !placed(box, &cell, &band)) continue;
        const int room = line_room(band);
        // A list that fits its line's room keeps its height; a taller one is squeezed to room and
        // centred, so a band centre of 100 with a room of 23 gives top 89.
        if (box->height() <= room) continue;
        box->setGeometry(box->x(), band.center().y() - room / 2, box->width(), room);
    }
}

// ---- asking other views ----

void parameters_tab_t::AskModule(module_id id, std::uint32_t requests) {
    view_module_t& module = Form().Module(id);
    // The bits are ORed into the module's pending requests, so they add to earlier asks instead of
    // replacing them.
    module.Requests |= requests;
    module.Refresh();
}

settings_dialog_t* parameters_tab_t::Dialog(dialog_id id) const {
    // qobject_cast gives null for a dialog that is not a settings_dialog_t, and AskDialogToLoad
    // then does nothing.
    return qobject_cast<settings_dialog_t*>(Form().Dialog(id));
}

void parameters_tab_t::AskDialogToLoad(dialog_id id) {
    if (settings_dialog_t* d = Dialog(id)) d->LoadFromImage();
}

void parameters_tab_t::ShowDialog(dialog_id id) {
    // Does nothing when the form has no dialog for the id.
    if (QDialog* d = Form().Dialog(id)) Form().ShowModalForm(d);
}

// ---- handlers ----

void parameters_tab_t::TabParametersControlEnter(QWidget* sender) {
    // The newly focused control becomes the hint's source, and Refresh redraws the hint.
    FocusedControl = sender;
    Refresh();
}

void parameters_tab_t::SwitchToGasTemperatureChange(int celsius) {
    // Leaving the field unchanged must not overwrite the heating temperature set in its dialog.
    if (celsius == switch_to_gas_temperature()) return;
    set_switch_to_gas_temperature(celsius);
    // The heating temperature follows one degree below, floored at 0: 45 gives 44, and 0 gives 0.
    set_injectors_heating_temperature(heating_temperature_for(celsius));
    auto* heating = qobject_cast<TInjectorsHeatingForm*>(Dialog(dialog_id::InjectorsHeatingForm));
    // The dialog's limit is set from the value just written, before the dialog reloads.
    if (heating != nullptr) heating->SetTemperatureLimit(switch_to_gas_temperature());
    AskDialogToLoad(dialog_id::InjectorsHeatingForm);
}

void parameters_tab_t::ButtonInjectorTypeConfigClick() {
    ShowDialog(dialog_id::InjectorTypeConfigForm);
}

void parameters_tab_t::ButtonReserveGlassSettingsClick() {
    ShowDialog(dialog_id::ReserveGlassSettingsForm);
}

void parameters_tab_t::ButtonInjectorsHeatingClick() {
    ShowDialog(dialog_id::InjectorsHeatingForm);
}
