/*
 * Builds and drives the main window's left, right and down side panels as view modules. Each
 * module's Init creates its widgets under its page, names each widget so the layout table and the
 * report can find it, binds captions to text ids and lays them out. RefreshPass handles the
 * Changes and Requests bits and clears each one it handles. UpdateLive copies the controller's
 * live values only when the form's LiveFlags say they were read this tick. The Command menu's fuel
 * and error items call the down panel's handlers.
 */
#include "shell/side_panels.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <chrono>

#include "diagnostics/controller_errors.h"
#include "diagnostics/obd_channel.h"
#include "diagnostics/obd_pid_table.h"
#include "diagnostics/obd_values.h"
#include "layout/frame_layout.h"
#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/fuel_mode.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "platform/ab_bar.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/ab_led.h"
#include "platform/ab_meter.h"
#include "platform/ab_thermometer.h"
#include "platform/font_height.h"
#include "platform/format_float.h"
#include "platform/message_box.h"
#include "shell/main_form.h"
#include "shell/page_controls.h"
#include "shell/trash_form.h"

// The reserve picture; a click toggles the fuel.
class clips_picture_t : public QLabel {
  public:
    // The picture is stretched to the label's size whatever pixmap RefreshPass sets.
    clips_picture_t(QWidget* parent, std::function<void()> clicked)
        : QLabel(parent), clicked_(std::move(clicked)) {
        setScaledContents(true);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only the left button acts, and an empty handler is skipped.
        if (event->button() == Qt::LeftButton && clicked_) clicked_();
    }

  private:
    std::function<void()> clicked_;
};

namespace {

// Creates a T under parent, passing any further arguments after the parent, and gives it the
// object name that layout rows, the report and findChild look it up by.
template <typename T, typename... Args>
T* make(QWidget* parent, const QString& name, Args&&... args) {
    T* w = new T(parent, std::forward<Args>(args)...);
    w->setObjectName(name);
    return w;
}

QFrame* make_panel(QWidget* parent, const QString& name) {
    QFrame* f = make<QFrame>(parent, name);
    // A bare container: no frame of its own, so it takes no room from its children.
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QLabel* make_label(QWidget* parent, const QString& name, const QString& text, Qt::Alignment align) {
    QLabel* l = make_label(parent, name, text);
    l->setAlignment(align);
    return l;
}

// A read-only value field: sunken, white, the value centred.
QLabel* make_readout(QWidget* parent, const QString& name, const QString& text) {
    // A label paints the white Window colour only with autoFillBackground on; the sunken one-pixel
    // panel makes it look like an edit field.
    QLabel* l = make_label(parent, name, text, Qt::AlignCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setLineWidth(1);
    l->setMargin(0);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    return l;
}

// A bar from 0 to high with five scale steps. Init passes 1.275 for the OBD sensors and 1.0 for
// the controller's probes, whose range RefreshPass later replaces with the controller's own.
TAbVBar* make_lambda_bar(QWidget* parent, const QString& name, double high) {
    TAbVBar* b = make<TAbVBar>(parent, name);
    b->setValueFrom(0);
    b->setValueTo(high);
    b->setScaleSteps(5);
    b->setScaleFormat(QStringLiteral("0.0"));
    return b;
}

text_bindings_t& panel_texts(TMainForm& form) {
    return form.Texts().area(text_area::SidePanels);
}

void set_font_colour(QLabel* label, TColor colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, to_qcolor(colour));
    label->setPalette(p);
}

// Null before the trash form exists. Callers also test for null from find and skip the text when
// there is none.
const lang_data_t* current_language() {
    if (TrashForm == nullptr) return nullptr;
    localization_t& store = TrashForm->GetLocalization();
    return store.find(store.current_language());
}

// A caption in a row too narrow for a long translation, or too low for the marks its script
// stacks above and below the letters, gets a smaller font rather than losing its ends. It is judged
// by its ink where the label draws it: Qt places the line by the font's line, not by its ink, and
// in a low row the ink can lie a row off the middle.
void shrink_font_to_fit(QLabel* label) {
    const auto fits = [label](const QFont& f) { return label_shows_whole(label, f, false); };
    // Labels sized in points (pixel size <= 0) and labels that already fit are left alone;
    // otherwise the font shrinks until fits accepts it.
    if (label->font().pixelSize() <= 0 || fits(label->font())) return;
    set_widget_font_size(label, shrink_font_to_last_resort(label->font(), fits));
}

bool live_data_read(TMainForm& form) {
    return (form.PanelsState.LiveFlags & LiveDataRead) != 0;
}

// Converts steady_clock's time to 100 ns ticks. steady_clock never runs backwards, so deadlines
// survive a change of the system clock.
panel_ticks_t steady_now() {
    using namespace std::chrono;
    return duration_cast<duration<panel_ticks_t, std::ratio<1, panel_ticks_per_second>>>(
               steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Any id other than the three panels gives null.
std::unique_ptr<view_module_t> make_side_panel_module(TMainForm& form, module_id id,
                                                      QWidget* page) {
    switch (id) {
        case module_id::LeftPanel:
            return std::make_unique<left_panel_module_t>(form, page);
        case module_id::RightPanel:
            return std::make_unique<right_panel_module_t>(form, page);
        case module_id::DownPanel:
            return std::make_unique<down_panel_module_t>(form, page);
        default:
            return nullptr;
    }
}

// Built once, on first use, and returned by reference, so its members can be replaced in one
// place. By default each member forwards to the free function of the same name.
controller_errors_t& controller_errors() {
    static controller_errors_t errors = [] {
        controller_errors_t e;
        e.has_errors = [] { return has_errors(); };
        e.snapshot_errors = [] { snapshot_errors(); };
        e.next_error_message = [] { return next_error_message(); };
        e.restore_errors = [] { restore_errors(); };
        return e;
    }();
    return errors;
}

// ---- left panel ----

void left_panel_module_t::Init() {
    QWidget* panel = Page();
    // Created and hidden at once; it exists only to carry its name.
    EditLeftPanelDebug = make<QLineEdit>(panel, "EditLeftPanelDebug");
    EditLeftPanelDebug->hide();

    GroupBoxLeftPanelOBD = make_group(panel, "GroupBoxLeftPanelOBD", "OBD");
    GroupBoxLeftPanelOBD->hide();  // shown when the OBD link is found
    LabelLeftPanelOBDKind =
        make_label(GroupBoxLeftPanelOBD, "LabelLeftPanelOBDKind", "-", Qt::AlignCenter);
    GroupBoxLeftPanelOBDCorrection =
        make_group(GroupBoxLeftPanelOBD, "GroupBoxLeftPanelOBDCorrection", "Korekty paliwa");
    LabelLeftPanelOBDShortTermCorrection =
        make_label(GroupBoxLeftPanelOBDCorrection, "LabelLeftPanelOBDShortTermCorrection",
                   QString::fromUtf8("Krótkoterminowa [%]"));
    EditLeftPanelOBDShortTermCorrection =
        make_readout(GroupBoxLeftPanelOBDCorrection, "EditLeftPanelOBDShortTermCorrection", "-");
    LabelLeftPanelOBDLongTermCorrection =
        make_label(GroupBoxLeftPanelOBDCorrection, "LabelLeftPanelOBDLongTermCorrection",
                   QString::fromUtf8("Długoterminowa [%]"));
    EditLeftPanelOBDLongTermCorrection =
        make_readout(GroupBoxLeftPanelOBDCorrection, "EditLeftPanelOBDLongTermCorrection", "-");
    GroupBoxLeftPanelOBDLambda =
        make_group(GroupBoxLeftPanelOBD, "GroupBoxLeftPanelOBDLambda", "Sondy lambda OBD");
    for (int n = 0; n < 2; ++n) {
        const QString i = QString::number(n + 1);
        // The oxygen sensors' voltage, 0 to 1.275 V.
        AbVBarLeftPanelOBDLambda[n] =
            make_lambda_bar(GroupBoxLeftPanelOBDLambda, "AbVBarLeftPanelOBDLambda" + i, 1.275);
        EditLeftPanelOBDLambda[n] =
            make_readout(GroupBoxLeftPanelOBDLambda, "EditLeftPanelOBDLambda" + i, "-");
    }
    // One group box per controller lambda probe. RefreshPass shows each one only on the Duro
    // family and only when that probe's type is non-zero.
    for (int n = 0; n < 2; ++n) {
        const QString i = QString::number(n + 1);
        QGroupBox* g = make_group(panel, "GroupBoxLeftPanelLambda" + i, QString());
        GroupBoxLeftPanelLambda[n] = g;
        LabelGroupBoxLambda[n] =
            make_label(g, "LabelGroupBoxLambda" + i, "Lambda " + i, Qt::AlignCenter);
        AbVBarLeftPanelLambda[n] = make_lambda_bar(g, "AbVBarLeftPanelLambda" + i, 1.0);
        EditLeftPanelLambda[n] = make_readout(g, "EditLeftPanelLambda" + i, lambda_text(0));
    }

    // Captions bind to text ids so that a language change rewrites them; until then the Polish
    // texts given above show.
    text_bindings_t& texts = panel_texts(Form());
    texts.text(GroupBoxLeftPanelOBD, 18012_tid);
    texts.text(GroupBoxLeftPanelOBDCorrection, 18006_tid);
    texts.text(LabelLeftPanelOBDShortTermCorrection, 18007_tid);
    texts.text(LabelLeftPanelOBDLongTermCorrection, 18008_tid);
    texts.text(GroupBoxLeftPanelOBDLambda, 20272_tid);
    texts.text(LabelGroupBoxLambda[0], 10204_tid);
    texts.text(LabelGroupBoxLambda[1], 10205_tid);
    // The layout table is built only after every widget of the panel exists.
    layout_table_t rows = Form().PanelsState.Layout.table(&Form());
    layout_left_panel(rows);
    AddResizeStep();
}

void left_panel_module_t::FitToLayout() {
    shrink_font_to_fit(LabelLeftPanelOBDShortTermCorrection);
    shrink_font_to_fit(LabelLeftPanelOBDLongTermCorrection);
}

void left_panel_module_t::Reset() {
    // Blanks the probe readouts to 0 V, then asks for a refresh.
    for (QLabel* e : EditLeftPanelLambda) e->setText(lambda_text(0));
    Refresh();
}

void left_panel_module_t::SelectO2Sensors() {
    const ObdO2Sensors sensors = obd_o2_sensors();
    const bool pikar = is_pikar_family();
    // Both banks are tried; a PID above 31 is skipped so that it selects nothing.
    for (unsigned pid : {unsigned(sensors.bank1_pid), unsigned(sensors.bank2_pid)}) {
        // The car's record may name no sensor (32) or anything else out of range.
        if (is_obd_o2_pid(pid)) select_obd_pid(pid, pikar);
    }
}

void left_panel_module_t::RefreshPass() {
    TMainForm& form = Form();
    const bool duro = is_duro_family();
    const bool pikar = is_pikar_family();
    // A new parameter image or a reload switches the layout between Duro and the other families
    // and shows the OBD lambda group only on Pikar. It also sets the lambda-range request, which
    // the block at the end of this same pass handles.
    if (Changes & (ChangeImageRead | ChangeReload)) {
        switch_left_panel_family(form.PanelsState.Layout.Resizer, find_in(&form), duro);
        GroupBoxLeftPanelOBDLambda->setVisible(pikar);
        Requests |= RequestLambdaRanges;
        Changes &= ~(ChangeImageRead | ChangeReload);
    }
    // An OBD reset hides the whole OBD group and blanks its four readouts to "-".
    if (Changes & ChangeObdReset) {
        GroupBoxLeftPanelOBD->hide();
        for (QLabel* e : {EditLeftPanelOBDShortTermCorrection, EditLeftPanelOBDLongTermCorrection,
                          EditLeftPanelOBDLambda[0], EditLeftPanelOBDLambda[1]})
            e->setText(QStringLiteral("-"));
        Changes &= ~ChangeObdReset;
    }
    // A new OBD link shows the group. That, or a language change, retranslates the protocol name
    // and reselects the sensors, but only while OBD is found.
    if (Changes & (ChangeObdConnected | ChangeLanguage)) {
        if (Changes & ChangeObdConnected) GroupBoxLeftPanelOBD->show();
        if (obd_state() == ObdState::found) {
            // With no language table the protocol label keeps its old text.
            if (const lang_data_t* lang = current_language())
                LabelLeftPanelOBDKind->setText(lang->decoded(obd_protocol_text_id(obd_protocol())));
            GroupBoxLeftPanelOBDLambda->setVisible(pikar);
            SelectO2Sensors();
        }
        Changes &= ~(ChangeObdConnected | ChangeLanguage);
    }
    if (Requests & RequestLambdaRanges) {
        // Each probe bar takes its range from the controller. The value is set to the low end
        // before the top is moved, so the bar holds no reading from the old range.
        const std::uint16_t types[2] = {lambda_probe1_type(), lambda_probe2_type()};
        for (int n = 0; n < 2; ++n) {
            GroupBoxLeftPanelLambda[n]->setVisible(duro && types[n] != 0);
            TAbVBar* bar = AbVBarLeftPanelLambda[n];
            bar->setValueFrom(double(lambda_range_low(n + 1)));
            bar->setValue(double(lambda_range_low(n + 1)));
            bar->setValueTo(double(lambda_range_high(n + 1)));
        }
        Requests &= ~RequestLambdaRanges;
    }
}

void left_panel_module_t::UpdateLive() {
    TMainForm& form = Form();
    // OBD readouts change only when this tick polled OBD and the link is found. obd_pid_text is
    // given the field's current text as its first argument.
    if ((form.PanelsState.LiveFlags & LiveObdPolled) && obd_state() == ObdState::found) {
        const ObdSupportedPids trims = obd_supported_pids();
        EditLeftPanelOBDShortTermCorrection->setText(
            obd_pid_text(EditLeftPanelOBDShortTermCorrection->text(), trims.short_trim_pid, 1));
        EditLeftPanelOBDLongTermCorrection->setText(
            obd_pid_text(EditLeftPanelOBDLongTermCorrection->text(), trims.long_trim_pid, 1));
        if (is_pikar_family()) {
            const ObdO2Sensors sensors = obd_o2_sensors();
            const unsigned banks[2] = {sensors.bank1_pid, sensors.bank2_pid};
            for (int n = 0; n < 2; ++n) {
                // A bank with no sensor shows "-" and an empty bar.
                if (!is_obd_o2_pid(banks[n])) {
                    EditLeftPanelOBDLambda[n]->setText(QStringLiteral("-"));
                    AbVBarLeftPanelOBDLambda[n]->setValue(0);
                    continue;
                }
                EditLeftPanelOBDLambda[n]->setText(
                    obd_pid_text(EditLeftPanelOBDLambda[n]->text(), banks[n], 2));
                // Only a valid PID status puts the value on the bar; any other status drops the
                // bar to 0.
                AbVBarLeftPanelOBDLambda[n]->setValue(
                    obd_pid_status(banks[n]) == obd_pid_valid ? obd_pid_value(banks[n]) : 0.0);
            }
        }
    }
    // The controller's own probe voltages are read only on the Duro family and only after a live
    // read.
    if (live_data_read(form) && is_duro_family()) {
        for (int n = 0; n < 2; ++n) {
            const long double volts = lambda_voltage(n + 1);
            AbVBarLeftPanelLambda[n]->setValue(double(volts));
            EditLeftPanelLambda[n]->setText(lambda_text(volts));
        }
    }
}

// ---- right panel ----

void right_panel_module_t::Init() {
    QWidget* panel = Page();
    // One row per dial: where to store each widget made, the name suffix, the Polish caption and
    // the top of the scale. The scale steps equal the top, so the RPM dial ticks at every thousand
    // and the pressure dial at every bar.
    struct meter_t {
        QFrame** panel;
        TAb180Meter** meter;
        QLabel** edit;
        QLabel** label;
        const char* what;
        const char* caption;
        double high;
    };
    const meter_t meters[] = {
        {&PanelRightPanelRPM, &Ab180MeterRightPanelRPM, &EditRightPanelRPM, &LabelRightPanelRPM,
         "RPM", "Obroty", 15},
        {&PanelRightPanelPressure, &Ab180MeterRightPanelPressure, &EditRightPanelPressure,
         &LabelRightPanelPressure, "Pressure", "Ciśnienie [bar]", 6},
    };
    for (const meter_t& m : meters) {
        const QString what = QString::fromLatin1(m.what);
        QFrame* p = make_panel(panel, "PanelRightPanel" + what);
        *m.panel = p;
        TAb180Meter* meter = make<TAb180Meter>(p, "Ab180MeterRightPanel" + what);
        meter->setValueFrom(0);
        meter->setValueTo(m.high);
        meter->setScaleSteps(int(m.high));
        meter->setScaleFormat(QStringLiteral("#0"));
        *m.meter = meter;
        // An etched horizontal line in each dial's panel, made under a name of its own for the
        // layout to find.
        QFrame* line = make<QFrame>(p, "PanelRightPanelHideUglyAb180Meter" + what + "End");
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        *m.edit = make_readout(p, "EditRightPanel" + what, "0");
        *m.label = make_label(p, "LabelRightPanel" + what, QString::fromUtf8(m.caption));
    }
    struct thermo_t {
        QGroupBox** group;
        TAbThermometer** thermometer;
        QLabel** edit;
        const char* what;
        const char* caption;
    };
    const thermo_t thermos[] = {
        {&GroupBoxRightPanelRedTemp, &AbThermometerRightPanelRedTemp, &EditRightPanelRedTemp,
         "RedTemp", "Temp. reduktora"},
        {&GroupBoxRightPanelGasTemp, &AbThermometerRightPanelGasTemp, &EditRightPanelGasTemp,
         "GasTemp", "Temp. gazu"},
    };
    for (const thermo_t& t : thermos) {
        const QString what = QString::fromLatin1(t.what);
        QGroupBox* g = make_group(panel, "GroupBoxRightPanel" + what, QString());
        *t.group = g;
        make_label(g, "LabelRightPanel" + what, QString::fromUtf8(t.caption), Qt::AlignCenter);
        TAbThermometer* th = make<TAbThermometer>(g, "AbThermometerRightPanel" + what);
        // 0 to 90 in 3 steps, a mark every 30 degrees.
        th->setValueFrom(0);
        th->setValueTo(90);  // the scale ends at 90 degrees
        th->setScaleSteps(3);
        *t.thermometer = th;
        *t.edit = make_readout(g, "EditRightPanel" + what, temperature_text(0));
    }

    // The loop above does not keep the caption labels, so they are found by name here to bind
    // their texts and to be shrunk later.
    LabelRightPanelRedTemp =
        GroupBoxRightPanelRedTemp->findChild<QLabel*>("LabelRightPanelRedTemp");
    LabelRightPanelGasTemp =
        GroupBoxRightPanelGasTemp->findChild<QLabel*>("LabelRightPanelGasTemp");
    text_bindings_t& texts = panel_texts(Form());
    texts.text(LabelRightPanelRedTemp, 10105_tid);
    texts.text(LabelRightPanelGasTemp, 10108_tid);
    texts.text(LabelRightPanelRPM, 10109_tid);
    texts.text(LabelRightPanelPressure, 10102_tid);
    layout_table_t rows = Form().PanelsState.Layout.table(&Form());
    layout_right_panel(rows);
    // The dials' rows are wider than their panels; the pass gives them their shape inside.
    Form().PanelsState.Layout.ReshapedByPass.insert(
        {Ab180MeterRightPanelRPM, Ab180MeterRightPanelPressure});
    AddResizeStep();
}

void right_panel_module_t::FitToLayout() {
    shrink_font_to_fit(LabelRightPanelRedTemp);
    shrink_font_to_fit(LabelRightPanelGasTemp);
}

void right_panel_module_t::RefreshPass() {
    if (Changes & ChangeLanguage) {
        // A new language can bring longer captions, so the two temperature captions are fitted
        // again.
        FitToLayout();
        Changes &= ~ChangeLanguage;
    }
}

void right_panel_module_t::Reset() {
    for (QLabel* e : {EditRightPanelRedTemp, EditRightPanelGasTemp})
        e->setText(temperature_text(0));
    AbThermometerRightPanelRedTemp->setValue(0);
    AbThermometerRightPanelGasTemp->setValue(0);
    EditRightPanelRPM->setText(QStringLiteral("0"));
    EditRightPanelPressure->setText(QStringLiteral("0"));
    Ab180MeterRightPanelRPM->setValue(0.01);
    Ab180MeterRightPanelPressure->setValue(0.01);
    Refresh();
}

void right_panel_module_t::UpdateLive() {
    if (!live_data_read(Form())) return;
    const int reducer = reducer_temperature();
    EditRightPanelRedTemp->setText(temperature_text(reducer));
    AbThermometerRightPanelRedTemp->setValue(reducer);
    const int gas = gas_temperature();
    EditRightPanelGasTemp->setText(temperature_text(gas));
    AbThermometerRightPanelGasTemp->setValue(gas);
    const int speed = rpm();
    EditRightPanelRPM->setText(QString::number(speed));
    // Speed goes onto the dial in thousands: 2500 rpm shows as 2.5 on its 0 to 15 scale.
    Ab180MeterRightPanelRPM->setValue(speed * 0.001);
    const long double pressure = gas_pressure();
    EditRightPanelPressure->setText(pressure_text(pressure));
    Ab180MeterRightPanelPressure->setValue(double(pressure));
}

// ---- down panel ----

void down_panel_module_t::Init() {
    QWidget* panel = Page();
    // Now is the clock the staggered display reads. It is a member set here to the steady clock,
    // so it can be set to another.
    Now = steady_now;
    PanelDownPanelBeforeClips = make_panel(panel, "PanelDownPanelBeforeClips");
    AbLEDDownPanelError = make<TAbLED>(PanelDownPanelBeforeClips, "AbLEDDownPanelError");
    // The panel is the connection's context object, so the connection ends when the panel is
    // destroyed.
    QObject::connect(AbLEDDownPanelError, &TAbLED::Click, PanelDownPanelBeforeClips,
                     [this] { AbLEDDownPanelErrorClick(); });
    LabelDownPanelStatus = make_label(PanelDownPanelBeforeClips, "LabelDownPanelStatus",
                                      QString::fromUtf8("Brak połączenia"));
    GroupBoxDownPanelInjectorsTimers = make_group(
        PanelDownPanelBeforeClips, "GroupBoxDownPanelInjectorsTimers", "Czasy wtrysku [ms]");
    PanelDownPanelInjectorsTimers1_4 =
        make_panel(GroupBoxDownPanelInjectorsTimers, "PanelDownPanelInjectorsTimers1_4");
    LabelDownPanelInjectorTimersPetrol = make_label(
        PanelDownPanelInjectorsTimers1_4, "LabelDownPanelInjectorTimersPetrol", "Benzyna");
    LabelDownPanelInjectorTimersGas =
        make_label(PanelDownPanelInjectorsTimers1_4, "LabelDownPanelInjectorTimersGas", "Gaz");
    // Cylinders 1 to 4 go into the inner panel and 5 to 8 straight into the group box. Each gets a
    // frame with number labels and petrol and gas readouts, named by cylinder number.
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i + 1);
        QWidget* holder = i < 4 ? static_cast<QWidget*>(PanelDownPanelInjectorsTimers1_4)
                                : static_cast<QWidget*>(GroupBoxDownPanelInjectorsTimers);
        QFrame* p = make_panel(holder, "Panel" + n + "InjectorTime");
        PanelInjectorTime[i] = p;
        LabelPetrolInjectorTime[i] =
            make_label(p, "LabelPetrol" + n + "InjectorTime", n, Qt::AlignCenter);
        LabelLPGInjectorTime[i] =
            make_label(p, "LabelLPG" + n + "InjectorTime", n, Qt::AlignCenter);
        EditPetrolInjectorTime[i] =
            make_readout(p, "EditPetrol" + n + "InjectorTime", injection_time_text(0));
        EditLPGInjectorTime[i] =
            make_readout(p, "EditLPG" + n + "InjectorTime", injection_time_text(0));
    }
    struct button_t {
        TAbColBitBtn** button;
        const char* name;
        const char* caption;
        void (down_panel_module_t::*handler)();
    };
    const button_t buttons[] = {
        {&ButtonDownPanelSwitchToPerol, "ButtonDownPanelSwitchToPerol", "Benzyna",
         &down_panel_module_t::ButtonDownPanelSwitchToPerolClick},
        {&ButtonDownPanelSwitchToAuto, "ButtonDownPanelSwitchToAuto", "Auto",
         &down_panel_module_t::ButtonDownPanelSwitchToAutoClick},
        {&ButtonDownPanelSwitchToLPG, "ButtonDownPanelSwitchToLPG", "Gaz",
         &down_panel_module_t::ButtonDownPanelSwitchToLPGClick},
    };
    for (const button_t& b : buttons) {
        TAbColBitBtn* button = make<TAbColBitBtn>(PanelDownPanelBeforeClips, b.name);
        button->setTextOn(QString::fromUtf8(b.caption));
        button->setFocusPolicy(Qt::NoFocus);
        button->setColorOff(clMenu);
        // Copied out so that the lambda captures the member pointer itself and not the local
        // buttons array, which is gone once Init returns.
        const auto handler = b.handler;
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [this, handler] { (this->*handler)(); });
        *b.button = button;
    }
    // Placed straight on the page, not in the panel before it; its click handler is given at
    // construction.
    ImageDownPanelClips = new clips_picture_t(panel, [this] { ImageDownPanelClipsClick(); });
    ImageDownPanelClips->setObjectName("ImageDownPanelClips");

    // The lamp always flashes; its colour tells whether there are errors.
    AbLEDDownPanelError->setChecked(true);
    AbLEDDownPanelError->setFlashing(true);

    text_bindings_t& texts = panel_texts(Form());
    // The lamp and the status label take only the language's font: RefreshPass sets their texts
    // from LocalizedTexts on every pass.
    texts.font_only(AbLEDDownPanelError);
    texts.font_only(LabelDownPanelStatus);
    texts.text(GroupBoxDownPanelInjectorsTimers, 20005_tid);
    texts.text(LabelDownPanelInjectorTimersPetrol, 10117_tid);
    texts.text(LabelDownPanelInjectorTimersGas, 10119_tid);
    texts.text(ButtonDownPanelSwitchToPerol, 10117_tid);
    texts.text(ButtonDownPanelSwitchToAuto, 10118_tid);
    texts.text(ButtonDownPanelSwitchToLPG, 10119_tid);
    layout_table_t rows = Form().PanelsState.Layout.table(&Form());
    layout_down_panel(rows);
}

void down_panel_module_t::Reset() {
    // Clears the shown state so that the next differing reading redraws. Fuel mode 0 also marks
    // the first reading after a connection, which UpdateLive never staggers.
    ShownErrors = false;
    ShownFuelMode = 0;
    ShownReserveLevel = 0;
    Staggered.stop();
    Refresh();
}

void down_panel_module_t::RefreshPass() {
    TMainForm& form = Form();
    // A new image or reload shows the reserve picture only on Duro. It shows one injector frame
    // per cylinder the controller has (a count of 4 shows frames 1 to 4) and zeroes all eight
    // pairs of readouts.
    if (Changes & (ChangeImageRead | ChangeReload)) {
        const bool duro = is_duro_family();
        ImageDownPanelClips->setVisible(duro);
        const int count = injector_count();
        for (int i = 0; i < 8; ++i) {
            PanelInjectorTime[i]->setVisible(count >= i + 1);
            EditPetrolInjectorTime[i]->setText(injection_time_text(0));
            EditLPGInjectorTime[i]->setText(injection_time_text(0));
        }
        switch_down_panel_family(form.PanelsState.Layout.Resizer, find_in(&form), duro);
        Changes &= ~(ChangeImageRead | ChangeReload);
    }

    // Everything below runs on every pass: the status text and colour, the lamp and the picture
    // follow the shown fields, so UpdateLive only needs to call Refresh when one changes.
    const LocalizedTexts_t& texts = form.LocalizedTexts;
    const bool connected = is_connected();
    LabelDownPanelStatus->setText(port_status_text(
        connected, texts.PortStatusTexts[0], texts.PortStatusTexts[1], com_port().port_number()));
    set_font_colour(LabelDownPanelStatus, connected ? clGreen : clMaroon);
    // Index 0 holds the lamp's text for errors and index 1 the text for none; red with errors, the
    // button face colour without.
    AbLEDDownPanelError->setCaption(texts.ErrorLampTexts[ShownErrors ? 0 : 1]);
    AbLEDDownPanelError->setColorOn(ShownErrors ? clRed : clBtnFace);
    // The picture list is indexed by the reserve level as read; without the trash form the old
    // picture stays.
    if (TrashForm != nullptr)
        ImageDownPanelClips->setPixmap(TrashForm->ClipsImageList.pixmap(ShownReserveLevel));
    ImageDownPanelClips->update();
    // Only the button matching the shown mode is coloured: 1 green gas, 2 yellow auto, 3 red
    // petrol. Mode 0 leaves all three plain.
    ButtonDownPanelSwitchToLPG->setColorOff(ShownFuelMode == 1 ? clGreen : clMenu);
    ButtonDownPanelSwitchToAuto->setColorOff(ShownFuelMode == 2 ? clYellow : clMenu);
    ButtonDownPanelSwitchToPerol->setColorOff(ShownFuelMode == 3 ? clRed : clMenu);
}

void down_panel_module_t::UpdateLive() {
    if (!live_data_read(Form())) return;
    const bool errors = controller_errors().has_errors();
    const int reserve = reserve_level();
    const bool gas = on_gas();
    const int code = fuel_mode_code(gas, auto_mode());
    // Refresh is called only when the error flag or the reserve level changes, so steady readings
    // cause no redraw.
    if (errors != ShownErrors || reserve != ShownReserveLevel) {
        ShownErrors = errors;
        ShownReserveLevel = reserve;
        Refresh();
    }
    if (code != ShownFuelMode) {
        // Reaching gas calls switch_to_auto(false). Any move off gas stops a running stagger.
        if (gas) {
            switch_to_auto(false);
            // The first reading after a connection shows the state as it is; only a change
            // seen on the line staggers the cylinders.
            if (ShownFuelMode != 0 && is_pikar_family()) {
                // An interval of 0 (setting 0 or out of range) means no stagger; the cylinders
                // show gas at once.
                const panel_ticks_t d = staggered_display_t::interval(cylinder_switch_time());
                if (d != 0) Staggered.start(Now(), d);
            }
        } else {
            Staggered.stop();
        }
        ShownFuelMode = code;
        Refresh();
    }
    // The clock is read only while staggering. Otherwise 0 goes in, which shows_gas and advance
    // ignore while not running.
    const panel_ticks_t now = Staggered.running() ? Now() : 0;
    for (int n = 1; n <= 8; ++n) {
        // All eight rows are written even though only injector_count of them are visible.
        EditPetrolInjectorTime[n - 1]->setText(injection_time_text(injection_time(n, true)));
        const bool shows = Staggered.shows_gas(n, now);
        // A cylinder whose moment has not yet passed shows 0.00 for gas.
        EditLPGInjectorTime[n - 1]->setText(
            injection_time_text(shows ? injection_time(n, false) : 0));
    }
    // Ends the stagger once cylinder 4's moment has passed. With d = 0.5 s from t, cylinder 2
    // shows gas after t + 0.5, 3 after t + 1, 4 after t + 1.5, and the stagger stops at that same
    // call.
    Staggered.advance(now);
}

void down_panel_module_t::AbLEDDownPanelErrorClick() {
    if (!is_connected()) return;
    controller_errors_t& e = controller_errors();
    const LocalizedTexts_t& texts = Form().LocalizedTexts;
    QString text;
    if (e.has_errors()) {
        // The messages are read between snapshot and restore, so the controller's error state
        // after the box is the one before it.
        e.snapshot_errors();
        QStringList lines;
        while (e.has_errors()) {
            const QString line = e.next_error_message();
            // An empty message ends the loop even while has_errors is still true, so the loop
            // cannot run forever.
            if (line.isEmpty()) break;
            lines << line;
        }
        e.restore_errors();
        text = lines.join(QLatin1Char('\n'));
    } else {
        text = NoErrorsText;
    }
    message_box(text, texts.ErrorListCaption, MB_OK | MB_ICONINFORMATION);
}

void down_panel_module_t::ButtonDownPanelSwitchToPerolClick() {
    if (is_connected()) switch_to_petrol(true);
}

void down_panel_module_t::ButtonDownPanelSwitchToAutoClick() {
    if (is_connected()) switch_to_auto(true);
}

void down_panel_module_t::ButtonDownPanelSwitchToLPGClick() {
    if (is_connected()) switch_to_lpg(true);
}

// Without a connection nothing happens. On petrol the click asks for auto; in any other state it
// asks for petrol.
void down_panel_module_t::ImageDownPanelClipsClick() {
    if (!is_connected()) return;
    if (on_petrol())
        ButtonDownPanelSwitchToAutoClick();
    else
        ButtonDownPanelSwitchToPerolClick();
}

// ---- the Command menu's items that act like the down panel's controls ----

namespace {

// The window's down panel, when it is this program's (a test may give the window another).
down_panel_module_t* down_panel(TMainForm& form) {
    // Null when the window's down panel is some other module, so the four menu items below then do
    // nothing.
    return dynamic_cast<down_panel_module_t*>(&form.Module(module_id::DownPanel));
}

}  // namespace

void TMainForm::MenuSwitchToPetrolClick() {
    if (down_panel_module_t* p = down_panel(*this)) p->ButtonDownPanelSwitchToPerolClick();
}
void TMainForm::MenuSwitchToAutoClick() {
    if (down_panel_module_t* p = down_panel(*this)) p->ButtonDownPanelSwitchToAutoClick();
}
void TMainForm::MenuSwitchToLPGClick() {
    if (down_panel_module_t* p = down_panel(*this)) p->ButtonDownPanelSwitchToLPGClick();
}
void TMainForm::MenuReadErrorCodesClick() {
    if (down_panel_module_t* p = down_panel(*this)) p->AbLEDDownPanelErrorClick();
}

// After erasing, the diagnostic module is told to reload both its current and its history lists
// and is refreshed at once.
void TMainForm::MenuEraseErrorCodesClick() {
    if (!is_connected()) return;
    erase_errors();
    view_module_t& diagnostic = Module(module_id::Diagnostic);
    diagnostic.Requests |= DiagRefreshCurrent | DiagRefreshHistory;
    diagnostic.Refresh();
}
