#include "settings_tabs/parameters_tab.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <initializer_list>

#include "layout/control_resizer.h"
#include "layout/layout_table.h"
#include "layout/size_stream.h"
#include "link/controller_link.h"
#include "link/parameter_accessors.h"
#include "platform/font_height.h"
#include "platform/num_edit.h"
#include "settings_tabs/eliding_combo_box.h"
#include "settings_tabs/parameter_rules.h"
#include "settings_tabs/settings_dialogs.h"
#include "shell/main_form.h"
#include "shell/side_panels.h"

namespace {

// What the handlers ask of the other views, by the bits those views serve.
constexpr std::uint32_t map3d_rewrite_cells = 0x01;
constexpr std::uint32_t map2d_rewrite_values = 0x01;
constexpr std::uint32_t autoadaptation_nozzle_range = 0x08;
constexpr std::uint32_t autoadaptation_remember_switch_time = 0x20;
constexpr std::uint32_t oscilloscopes_lambda1_type = 0x02;
constexpr std::uint32_t oscilloscopes_lambda2_type = 0x04;

// The turbo correction that goes with the turbo setting.
constexpr int turbo_correction_percent = 50;

// No caption is made smaller than this.
constexpr int min_caption_pixels = 6;

// Tells the tab which parameter control took the focus. Focus that comes back with the window or
// from a closed list is no new choice and is ignored.
class focus_watch_t : public QObject {
  public:
    focus_watch_t(QObject* parent, std::function<void(QWidget*)> entered)
        : QObject(parent), entered_(std::move(entered)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                entered_(static_cast<QWidget*>(watched));
        }
        return false;
    }

  private:
    std::function<void(QWidget*)> entered_;
};

template <typename T>
T* make(QWidget* parent, const char* name) {
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QGroupBox* make_group(QWidget* parent, const char* name, const char* design_title) {
    auto* g = make<QGroupBox>(parent, name);
    g->setTitle(QString::fromUtf8(design_title));
    return g;
}

QLabel* make_label(QWidget* parent, const char* name, const char* design_text) {
    auto* l = make<QLabel>(parent, name);
    l->setText(QString::fromUtf8(design_text));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QComboBox* make_list(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
    auto* c = make<TElidingComboBox>(parent, name);
    for (const char* item : items) c->addItem(QString::fromUtf8(item));
    return c;
}

// A list whose entries are set later: `count` placeholder entries.
QComboBox* make_blank_list(QWidget* parent, const char* name, int count) {
    auto* c = make<TElidingComboBox>(parent, name);
    for (int i = 0; i < count; ++i) c->addItem(QStringLiteral(" "));
    return c;
}

QPushButton* make_dots(QWidget* parent, const char* name) {
    auto* b = make<QPushButton>(parent, name);
    b->setText(QStringLiteral("..."));
    b->hide();
    return b;
}

// The entry of a stored value, the same on both twins of a pair.
void show_entry(std::initializer_list<QComboBox*> boxes, int stored) {
    for (QComboBox* box : boxes) box->setCurrentIndex(list_entry(stored, box->count()));
}

// A caption too long for its column in this language: the larger of a smaller font on one line
// and a smaller font on two lines, rather than losing its end. `cell` is the font the layout
// gives it in its band; two lines may take the whole pitch of the line, `line_room` pixels.
void fit_caption(QLabel* label, int cell, const QRect& band, int line_room) {
    label->setGeometry(band);
    const QFont base = font_with_cell_height(label->font(), cell);
    const QString text = label->text();
    const int width = label->contentsRect().width();
    auto one_line = [&](const QFont& f) {
        return QFontMetrics(f).horizontalAdvance(text) <= width;
    };
    auto two_lines = [&](const QFont& f) {
        const QFontMetrics fm(f);
        const QRect need =
            fm.boundingRect(QRect(0, 0, width, 4 * label->height()), Qt::TextWordWrap, text);
        return need.width() <= width && need.height() <= 2 * fm.lineSpacing() &&
               need.height() <= line_room;
    };
    label->setWordWrap(false);
    if (text.isEmpty() || base.pixelSize() <= 0 || one_line(base)) {
        label->setFont(base);
        return;
    }
    const QFont single = shrink_font_until(base, one_line, min_caption_pixels);
    const QFont wrapped = shrink_font_until(base, two_lines, min_caption_pixels);
    if (two_lines(wrapped) && wrapped.pixelSize() > single.pixelSize()) {
        label->setWordWrap(true);
        label->setFont(wrapped);
        label->setGeometry(band.x(), band.center().y() - line_room / 2, band.width(), line_room);
    } else {
        label->setFont(single);
    }
}

void fit_title(QGroupBox* box, int cell) {
    box->setFont(shrink_font_to_width(font_with_cell_height(box->font(), cell), box->title(),
                                      box->width() - 16, min_caption_pixels));
}

}  // namespace

parameters_tab_t::~parameters_tab_t() = default;

void parameters_tab_t::Init() {
    Busy = 0;
    BuildControls();
    MemoAdvancedHint->setText(QString());
    FocusedControl = ComboBoxIgnitionSystemTypeDuro;
    RegisterTexts();
    WatchFocus();

    window_layout_t& layout = Form().PanelsState.Layout;
    layout_table_t rows = layout.table(&Form());
    layout_parameters_tab(rows);
    layout.ResizeSteps.push_back([this] { FitToLayout(); });
}

void parameters_tab_t::BuildControls() {
    QWidget* page = Page();

    // Vehicle.
    GroupBoxVehicleParameters = make_group(page, "GroupBoxVehicleParameters", "Pojazd");
    QWidget* g = GroupBoxVehicleParameters;
    LabelIgnitionSystemType = make_label(g, "LabelIgnitionSystemType", "Układ zapłonowy");
    ComboBoxIgnitionSystemTypeDuro =
        make_list(g, "ComboBoxIgnitionSystemTypeDuro",
                  {"1 cylinder", "2 cylindry lub DIS", "4 cylindry", "5 cylindrów", "6 cylindrów",
                   "8 cylindrów", "3 cylindry"});
    ComboBoxIgnitionSystemTypePikar =
        make_list(g, "ComboBoxIgnitionSystemTypePikar",
                  {"1 cylinder", "2 cylindry lub DIS", "3 cylindry", "4 cylindry"});
    LabelRPMSignal = make_label(g, "LabelRPMSignal", "Sygnał obrotów [V]");
    ComboBoxRPMSignal = make_list(g, "ComboBoxRPMSignal", {"5", "12"});
    LabelTurbo = make_label(g, "LabelTurbo", "Doładowanie");
    ComboBoxTurbo = make_list(g, "ComboBoxTurbo", {"Bez turbo", "Silnik z turbo"});

    // Gas installation.
    GroupBoxGasInstallationConfig =
        make_group(page, "GroupBoxGasInstallationConfig", "Instalacja gazowa");
    g = GroupBoxGasInstallationConfig;
    LabelGasKind = make_label(g, "LabelGasKind", "Rodzaj gazu");
    ComboBoxGasKind = make_list(g, "ComboBoxGasKind", {"LPG", "CNG"});
    LabelInjectorType = make_label(g, "LabelInjectorType", "Typ wtryskiwaczy");
    // Their names come with the language.
    ComboBoxInjectorTypeDuro = make_blank_list(g, "ComboBoxInjectorTypeDuro", 7);
    ComboBoxInjectorTypePikar = make_blank_list(g, "ComboBoxInjectorTypePikar", 8);
    ButtonInjectorTypeConfig = make_dots(g, "ButtonInjectorTypeConfig");
    LabelReserveGlassType = make_label(g, "LabelReserveGlassType", "Czujnik poziomu gazu");
    ComboBoxReserveGlassTypeDuro = make_blank_list(g, "ComboBoxReserveGlassTypeDuro", 7);
    ComboBoxReserveGlassTypePikar = make_blank_list(g, "ComboBoxReserveGlassTypePikar", 3);
    ButtonReserveGlassSettings = make_dots(g, "ButtonReserveGlassSettings");
    LabelBuzzer = make_label(g, "LabelBuzzer", "Brzęczyk");
    ComboBoxBuzzer = make_list(g, "ComboBoxBuzzer", {"Wyłączony", "Włączony"});
    LabelRedTempSensor = make_label(g, "LabelRedTempSensor", "Czujnik temperatury reduktora");
    ComboBoxRedTempSensor = make_list(g, "ComboBoxRedTempSensor", {"S", "K"});
    LabelRedUnderpressure = make_label(g, "LabelRedUnderpressure", "Czujnik podciśnienia");
    ComboBoxRedUnderpressure =
        make_list(g, "ComboBoxRedUnderpressure", {"Odłączony", "Podłączony"});
    const std::initializer_list<const char*> probe_types = {
        "Odłączona", "0 - 1V", "0,8 - 1,6V", "1,5 - 4V", "0 - 5V", "1 - 0V", "5 - 0V"};
    LabelLambdaProbe1 = make_label(g, "LabelLambdaProbe1", "Sonda lambda 1");
    ComboBoxLambdaProbe1 = make_list(g, "ComboBoxLambdaProbe1", probe_types);
    LabelLambdaProbe2 = make_label(g, "LabelLambdaProbe2", "Sonda lambda 2");
    ComboBoxLambdaProbe2 = make_list(g, "ComboBoxLambdaProbe2", probe_types);

    // Switching to gas.
    GroupBoxSwitchToGas = make_group(page, "GroupBoxSwitchToGas", "Przełączanie na gaz");
    g = GroupBoxSwitchToGas;
    LabelSwitchToGasTemperature =
        make_label(g, "LabelSwitchToGasTemperature", "Temperatura przełączenia [°C]");
    NumEditSwitchToGasTemperature =
        make_num_edit(g, "NumEditSwitchToGasTemperature", "#0", no_lower_limit(), 90);
    LabelSwitchToGasRPM = make_label(g, "LabelSwitchToGasRPM", "Obroty przełączenia [RPM]");
    NumEditSwitchToGasRPM = make_num_edit(g, "NumEditSwitchToGasRPM", "#0", 300, 3000);
    LabelSwitchToGasDelay = make_label(g, "LabelSwitchToGasDelay", "Opóźnienie przełączenia [s]");
    NumEditSwitchToGasDelay = make_num_edit(g, "NumEditSwitchToGasDelay", "#0.00", 0.001L, 65);
    LabelInjectorsHeating = make_label(g, "LabelInjectorsHeating", "Rozgrzewanie wtryskiwaczy");
    ComboBoxInjectorsHeating = make_list(
        g, "ComboBoxInjectorsHeating",
        {"Wyłączone", "Poziom 1", "Poziom 2", "Poziom 3", "Poziom 4", "Własne ustawienia"});
    ButtonInjectorsHeating = make_dots(g, "ButtonInjectorsHeating");
    LabelCylinderSwitchTime =
        make_label(g, "LabelCylinderSwitchTime", "Czas między cylindrami [s]");
    ComboBoxCylinderSwitchTime = make_list(
        g, "ComboBoxCylinderSwitchTime", {"0,0", "0,2", "0,5", "1,0", "2,0", "3,0", "4,0", "5,0"});

    // Switching back to petrol.
    GroupBoxSwitchToPetrol = make_group(page, "GroupBoxSwitchToPetrol", "Powrót na benzynę");
    g = GroupBoxSwitchToPetrol;
    LabelSwitchToPetrolMaxRPMOn = make_label(g, "LabelSwitchToPetrolMaxRPMOn",
                                             "Przełączanie na benzynę powyżej obrotów maks.");
    ComboBoxSwitchToPetrolMaxRPMOn =
        make_list(g, "ComboBoxSwitchToPetrolMaxRPMOn", {"Wyłączone", "Włączone"});
    LabelSwitchToPetrolMaxRPM =
        make_label(g, "LabelSwitchToPetrolMaxRPM", "Obroty maksymalne [RPM]");
    NumEditSwitchToPetrolMaxRPM = make_num_edit(g, "NumEditSwitchToPetrolMaxRPM", "#0", 500, 8000);
    LabelSwitchToPetrolGasMinTemperature =
        make_label(g, "LabelSwitchToPetrolGasMinTemperature", "Minimalna temperatura gazu");
    ComboBoxSwitchToPetrolGasMinTemperature =
        make_list(g, "ComboBoxSwitchToPetrolGasMinTemperature", {"Wyłączone"});
    for (int k = 1; k < min_gas_temperature_entry_count; ++k)
        ComboBoxSwitchToPetrolGasMinTemperature->addItem(QString::number(1 - k) +
                                                         QString::fromUtf8(" °C"));
    LabelSwitchToPetrolAutoadaptPress =
        make_label(g, "LabelSwitchToPetrolAutoadaptPress", "Ciśnienie z autoadaptacji [bar]");
    NumEditSwitchToPetrolAutoadaptPress = make_num_edit(
        g, "NumEditSwitchToPetrolAutoadaptPress", "#0.00", no_lower_limit(), -no_lower_limit());
    NumEditSwitchToPetrolAutoadaptPress->setReadOnly(true);
    LabelSwitchToPetrolPressure =
        make_label(g, "LabelSwitchToPetrolPressure", "Ciśnienie przejścia na benzynę [bar]");
    NumEditSwitchToPetrolPressure =
        make_num_edit(g, "NumEditSwitchToPetrolPressure", "#0.00", 0.3L, 2.5L);
    LabelSwitchToPetrolDelay =
        make_label(g, "LabelSwitchToPetrolDelay", "Opóźnienie przejścia na benzynę [ms]");
    NumEditSwitchToPetrolDelay =
        make_num_edit(g, "NumEditSwitchToPetrolDelay", "#0", no_lower_limit(), 2000);

    MemoAdvancedHint = make_label(page, "MemoAdvancedHint", "Podpowiedzi zaawansowane");
    MemoAdvancedHint->setWordWrap(true);
    MemoAdvancedHint->setAlignment(Qt::AlignCenter);

    parameter_controls_ = {
        ComboBoxIgnitionSystemTypeDuro,
        ComboBoxIgnitionSystemTypePikar,
        ComboBoxRPMSignal,
        ComboBoxTurbo,
        ComboBoxGasKind,
        ComboBoxInjectorTypeDuro,
        ComboBoxInjectorTypePikar,
        ComboBoxReserveGlassTypeDuro,
        ComboBoxReserveGlassTypePikar,
        ComboBoxBuzzer,
        ComboBoxRedTempSensor,
        ComboBoxRedUnderpressure,
        ComboBoxLambdaProbe1,
        ComboBoxLambdaProbe2,
        NumEditSwitchToGasTemperature,
        NumEditSwitchToGasRPM,
        NumEditSwitchToGasDelay,
        ComboBoxInjectorsHeating,
        ComboBoxCylinderSwitchTime,
        ComboBoxSwitchToPetrolMaxRPMOn,
        NumEditSwitchToPetrolMaxRPM,
        ComboBoxSwitchToPetrolGasMinTemperature,
        NumEditSwitchToPetrolAutoadaptPress,
        NumEditSwitchToPetrolPressure,
        NumEditSwitchToPetrolDelay,
    };

    // Lists answer the user's choice only; a value set by the refresh raises nothing.
    auto on_choice = [this](QComboBox* box, void (parameters_tab_t::*handler)()) {
        QObject::connect(box, &QComboBox::activated, box, [this, handler] { (this->*handler)(); });
    };
    auto on_twin_choice = [this](QComboBox* box, void (parameters_tab_t::*handler)(QComboBox*)) {
        QObject::connect(box, &QComboBox::activated, box,
                         [this, box, handler] { (this->*handler)(box); });
    };
    auto on_value = [this](TNumEdit* edit, void (parameters_tab_t::*handler)()) {
        QObject::connect(edit, &TNumEdit::OnValueChange, edit,
                         [this, handler] { (this->*handler)(); });
    };
    on_twin_choice(ComboBoxIgnitionSystemTypeDuro,
                   &parameters_tab_t::ComboBoxIgnitionSystemTypeChange);
    on_twin_choice(ComboBoxIgnitionSystemTypePikar,
                   &parameters_tab_t::ComboBoxIgnitionSystemTypeChange);
    on_choice(ComboBoxRPMSignal, &parameters_tab_t::ComboBoxRPMSignalChange);
    on_choice(ComboBoxTurbo, &parameters_tab_t::ComboBoxTurboChange);
    on_choice(ComboBoxGasKind, &parameters_tab_t::ComboBoxGasKindChange);
    on_twin_choice(ComboBoxInjectorTypeDuro, &parameters_tab_t::ComboBoxInjectorTypeChange);
    on_twin_choice(ComboBoxInjectorTypePikar, &parameters_tab_t::ComboBoxInjectorTypeChange);
    on_choice(ComboBoxLambdaProbe1, &parameters_tab_t::ComboBoxLambdaProbe1Change);
    on_choice(ComboBoxLambdaProbe2, &parameters_tab_t::ComboBoxLambdaProbe2Change);
    on_choice(ComboBoxBuzzer, &parameters_tab_t::ComboBoxBuzzerChange);
    on_choice(ComboBoxRedTempSensor, &parameters_tab_t::ComboBoxRedTempSensorChange);
    on_choice(ComboBoxRedUnderpressure, &parameters_tab_t::ComboBoxRedUnderpressureChange);
    on_twin_choice(ComboBoxReserveGlassTypeDuro, &parameters_tab_t::ComboBoxReserveGlassTypeChange);
    on_twin_choice(ComboBoxReserveGlassTypePikar,
                   &parameters_tab_t::ComboBoxReserveGlassTypeChange);
    on_value(NumEditSwitchToGasTemperature,
             &parameters_tab_t::NumEditSwitchToGasTemperatureValueChange);
    on_value(NumEditSwitchToGasRPM, &parameters_tab_t::NumEditSwitchToGasRPMValueChange);
    on_value(NumEditSwitchToGasDelay, &parameters_tab_t::NumEditSwitchToGasDelayValueChange);
    on_choice(ComboBoxCylinderSwitchTime, &parameters_tab_t::ComboBoxCylinderSwitchTimeChange);
    on_choice(ComboBoxInjectorsHeating, &parameters_tab_t::ComboBoxInjectorsHeatingChange);
    on_choice(ComboBoxSwitchToPetrolMaxRPMOn,
              &parameters_tab_t::ComboBoxSwitchToPetrolMaxRPMOnChange);
    on_value(NumEditSwitchToPetrolMaxRPM,
             &parameters_tab_t::NumEditSwitchToPetrolMaxRPMValueChange);
    on_value(NumEditSwitchToPetrolPressure,
             &parameters_tab_t::NumEditSwitchToPetrolPressureValueChange);
    on_value(NumEditSwitchToPetrolDelay, &parameters_tab_t::NumEditSwitchToPetrolDelayValueChange);
    on_choice(ComboBoxSwitchToPetrolGasMinTemperature,
              &parameters_tab_t::ComboBoxSwitchToPetrolGasMinTemperatureChange);

    QObject::connect(ButtonInjectorTypeConfig, &QPushButton::clicked, ButtonInjectorTypeConfig,
                     [this] { ButtonInjectorTypeConfigClick(); });
    QObject::connect(ButtonReserveGlassSettings, &QPushButton::clicked, ButtonReserveGlassSettings,
                     [this] { ButtonReserveGlassSettingsClick(); });
    QObject::connect(ButtonInjectorsHeating, &QPushButton::clicked, ButtonInjectorsHeating,
                     [this] { ButtonInjectorsHeatingClick(); });
}

void parameters_tab_t::RegisterTexts() {
    text_bindings_t& t = Form().Texts().area(text_area::Parameters);
    t.text(GroupBoxVehicleParameters, 17027_tid);
    t.text(LabelIgnitionSystemType, 10320_tid);
    t.items(ComboBoxIgnitionSystemTypePikar,
            {{0, 10321_tid}, {1, 10322_tid}, {2, 10327_tid}, {3, 10323_tid}}, false);
    t.items(ComboBoxIgnitionSystemTypeDuro,
            {{0, 10321_tid},
             {1, 10322_tid},
             {2, 10323_tid},
             {3, 10324_tid},
             {4, 10325_tid},
             {5, 10326_tid},
             {6, 10327_tid}},
            false);
    t.text(LabelRPMSignal, 20006_tid);
    t.text(LabelTurbo, 10387_tid);
    t.items(ComboBoxTurbo, {{0, 10389_tid}, {1, 10390_tid}}, false);
    t.text(GroupBoxGasInstallationConfig, 17028_tid);
    t.text(LabelGasKind, 10391_tid);
    t.items(ComboBoxGasKind, {{0, 10392_tid}, {1, 10393_tid}}, false);
    t.text(LabelInjectorType, 10301_tid);
    t.items_from(
        ComboBoxInjectorTypeDuro, ComboBoxInjectorTypeDuro->count(),
        [](int i) { return InjectorTypeNamesDuro[static_cast<std::size_t>(i)]; }, false);
    t.items_from(
        ComboBoxInjectorTypePikar, ComboBoxInjectorTypePikar->count(),
        [](int i) { return InjectorTypeNamesPikar[static_cast<std::size_t>(i)]; }, false);
    t.text(LabelLambdaProbe1, 10380_tid);
    t.items(ComboBoxLambdaProbe1, {{0, 10382_tid}}, false);
    t.text(LabelLambdaProbe2, 10381_tid);
    t.items(ComboBoxLambdaProbe2, {{0, 10382_tid}}, false);
    t.text(LabelBuzzer, 20251_tid);
    t.items(ComboBoxBuzzer, {{0, 20253_tid}, {1, 20252_tid}}, false);
    t.text(LabelRedTempSensor, 10384_tid);
    t.items(ComboBoxRedTempSensor, {{0, 10385_tid}, {1, 10386_tid}}, false);
    t.text(LabelRedUnderpressure, 10400_tid);
    t.items(ComboBoxRedUnderpressure, {{0, 10401_tid}, {1, 10402_tid}}, false);
    t.text(LabelReserveGlassType, 10371_tid);
    t.items_from(
        ComboBoxReserveGlassTypeDuro, ComboBoxReserveGlassTypeDuro->count(),
        [](int i) { return GlassTypeNamesDuro[static_cast<std::size_t>(i)]; }, false);
    t.items_from(
        ComboBoxReserveGlassTypePikar, ComboBoxReserveGlassTypePikar->count(),
        [](int i) { return GlassTypeNamesPikar[static_cast<std::size_t>(i)]; }, false);
    t.text(GroupBoxSwitchToGas, 17029_tid);
    t.text(LabelSwitchToGasTemperature, 10340_tid);
    t.text(LabelSwitchToGasRPM, 10345_tid);
    t.text(LabelSwitchToGasDelay, 10432_tid);
    t.text(LabelCylinderSwitchTime, 10395_tid);
    t.text(LabelInjectorsHeating, 10408_tid);
    t.items(ComboBoxInjectorsHeating,
            {{0, 10409_tid},
             {1, 10416_tid},
             {2, 10417_tid},
             {3, 10418_tid},
             {4, 10419_tid},
             {5, 10420_tid}},
            false);
    t.text(GroupBoxSwitchToPetrol, 17030_tid);
    t.text(LabelSwitchToPetrolMaxRPMOn, 10353_tid);
    t.items(ComboBoxSwitchToPetrolMaxRPMOn, {{0, 10355_tid}, {1, 10356_tid}}, false);
    t.text(LabelSwitchToPetrolMaxRPM, 10357_tid);
    t.text(LabelSwitchToPetrolAutoadaptPress, 20246_tid);
    t.text(LabelSwitchToPetrolPressure, 10405_tid);
    t.text(LabelSwitchToPetrolDelay, 10406_tid);
    t.text(LabelSwitchToPetrolGasMinTemperature, 10425_tid);
    t.items(ComboBoxSwitchToPetrolGasMinTemperature, {{0, 10426_tid}}, false);
    t.font_only(MemoAdvancedHint);
}

void parameters_tab_t::WatchFocus() {
    focus_watch_ = new focus_watch_t(Page(), [this](QWidget* w) { TabParametersControlEnter(w); });
    for (QWidget* w : parameter_controls_) w->installEventFilter(focus_watch_);
}

// ---- refresh ----

void parameters_tab_t::RefreshPass() {
    if (Changes & (ChangeReload | ChangeImageRead)) {
        ShowFamily();
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    if (Changes & ChangeLanguage) {
        FitToLayout();
        Changes &= ~ChangeLanguage;
    }
    ShowValues();
    MemoAdvancedHint->setText(Form().LocalizedTexts.ParameterHints[FocusedControl->objectName()]);
}

void parameters_tab_t::ShowFamily() {
    const family_controls_t shown = family_controls(family_of(is_duro_family(), is_pikar_family()));
    for (QWidget* w : {static_cast<QWidget*>(ComboBoxIgnitionSystemTypeDuro),
                       static_cast<QWidget*>(ComboBoxInjectorTypeDuro),
                       static_cast<QWidget*>(ComboBoxReserveGlassTypeDuro)})
        w->setVisible(shown.duro_twins);
    for (QWidget* w : {static_cast<QWidget*>(ComboBoxIgnitionSystemTypePikar),
                       static_cast<QWidget*>(ComboBoxInjectorTypePikar),
                       static_cast<QWidget*>(ComboBoxReserveGlassTypePikar)})
        w->setVisible(shown.pikar_twins);
    for (QWidget* w :
         {static_cast<QWidget*>(LabelLambdaProbe1), static_cast<QWidget*>(ComboBoxLambdaProbe1),
          static_cast<QWidget*>(LabelLambdaProbe2), static_cast<QWidget*>(ComboBoxLambdaProbe2)})
        w->setVisible(shown.lambda_probes);
    LabelCylinderSwitchTime->setVisible(shown.cylinder_switch);
    ComboBoxCylinderSwitchTime->setVisible(shown.cylinder_switch);
}

void parameters_tab_t::ShowValues() {
    show_entry({ComboBoxIgnitionSystemTypeDuro, ComboBoxIgnitionSystemTypePikar},
               ignition_system_type());
    show_entry({ComboBoxRPMSignal}, rpm_signal());
    show_entry({ComboBoxTurbo}, turbo() ? 1 : 0);
    show_entry({ComboBoxGasKind}, gas_kind());
    show_entry({ComboBoxInjectorTypeDuro, ComboBoxInjectorTypePikar}, injector_type());
    show_entry({ComboBoxLambdaProbe1}, lambda_probe1_type());
    show_entry({ComboBoxLambdaProbe2}, lambda_probe2_type());
    show_entry({ComboBoxBuzzer}, buzzer() ? 1 : 0);
    show_entry({ComboBoxRedTempSensor}, red_temp_sensor());
    show_entry({ComboBoxRedUnderpressure}, red_underpressure() ? 1 : 0);
    show_entry({ComboBoxReserveGlassTypeDuro, ComboBoxReserveGlassTypePikar}, reserve_glass_type());
    // A value outside a field's limits is shown clamped, and the field's handler writes the
    // clamped value back.
    NumEditSwitchToGasTemperature->setValueAsInt(switch_to_gas_temperature());
    NumEditSwitchToGasRPM->setValueAsInt(switch_to_gas_rpm());
    NumEditSwitchToGasDelay->setValue(switch_to_gas_delay() * 0.001L);
    show_entry({ComboBoxCylinderSwitchTime}, cylinder_switch_time());
    ComboBoxInjectorsHeating->setCurrentIndex(
        heating_entry(injectors_heating_on(), injectors_heating_level()));
    show_entry({ComboBoxSwitchToPetrolMaxRPMOn}, switch_to_petrol_max_rpm_on() ? 1 : 0);
    NumEditSwitchToPetrolMaxRPM->setValueAsInt(switch_to_petrol_max_rpm());
    NumEditSwitchToPetrolAutoadaptPress->setValue(autoadapt_pressure());
    NumEditSwitchToPetrolPressure->setValue(switch_to_petrol_pressure());
    NumEditSwitchToPetrolDelay->setValueAsInt(switch_to_petrol_delay() * 10);
    ComboBoxSwitchToPetrolGasMinTemperature->setCurrentIndex(min_gas_temperature_entry(
        switch_to_petrol_gas_min_temperature_on(), switch_to_petrol_gas_min_temperature()));

    const controller_family_t family = family_of(is_duro_family(), is_pikar_family());
    ButtonInjectorTypeConfig->setVisible(injector_type_button_visible(family, injector_type()));
    ButtonReserveGlassSettings->setVisible(
        reserve_glass_button_visible(family, reserve_glass_type()));
    ButtonInjectorsHeating->setVisible(heating_button_visible(injectors_heating_level()));
    const bool max_rpm = switch_to_petrol_max_rpm_on();
    LabelSwitchToPetrolMaxRPM->setEnabled(max_rpm);
    NumEditSwitchToPetrolMaxRPM->setEnabled(max_rpm);
}

void parameters_tab_t::FitToLayout() {
    const hierarhic_control_resizer_t& engine = Form().PanelsState.Layout.Resizer;
    // The font cell and vertical band the layout last gave a control; no cell before the
    // first pass.
    auto placed = [&engine](const QWidget* w, int* cell, QRect* band) {
        const simple_assoc_t* e = engine.entry(w);
        if (e == nullptr) return false;
        *cell = layout_trunc(e->streams->horizontal().value(2));
        *band = layout_rect(*e->streams);
        return *cell > 0;
    };
    // What a control of a grid line may take: the line's pitch, less a pixel between lines.
    auto line_room = [](const QRect& band) {
        using namespace parameters_grid;
        return band.height() * line_pitch / line_height - 1;
    };
    int cell = 0;
    QRect band;
    for (QLabel* label : Page()->findChildren<QLabel*>())
        if (label != MemoAdvancedHint && placed(label, &cell, &band))
            fit_caption(label, cell, band, line_room(band));
    for (QGroupBox* box : Page()->findChildren<QGroupBox*>())
        if (placed(box, &cell, &band)) fit_title(box, cell);
    // A list keeps the height its font gives it, centred on its line; on a small window that
    // can be more than the line's pitch, and it would cover the list below.
    for (QComboBox* box : Page()->findChildren<QComboBox*>()) {
        if (!placed(box, &cell, &band)) continue;
        const int room = line_room(band);
        if (box->height() <= room) continue;
        box->setGeometry(box->x(), band.center().y() - room / 2, box->width(), room);
    }
}

// ---- asking other views ----

void parameters_tab_t::AskModule(module_id id, std::uint32_t requests) {
    view_module_t& module = Form().Module(id);
    module.Requests |= requests;
    module.Refresh();
}

settings_dialog_t* parameters_tab_t::Dialog(dialog_id id) const {
    return qobject_cast<settings_dialog_t*>(Form().Dialog(id));
}

void parameters_tab_t::AskDialogToLoad(dialog_id id) {
    if (settings_dialog_t* d = Dialog(id)) d->LoadFromImage();
}

void parameters_tab_t::ShowDialog(dialog_id id) {
    if (QDialog* d = Form().Dialog(id)) Form().ShowModalForm(d);
}

// ---- handlers ----

void parameters_tab_t::TabParametersControlEnter(QWidget* sender) {
    FocusedControl = sender;
    Refresh();
}

void parameters_tab_t::ComboBoxIgnitionSystemTypeChange(QComboBox* sender) {
    if (sender->currentIndex() < 0) return;
    set_ignition_system_type(static_cast<std::uint16_t>(sender->currentIndex()));
}

void parameters_tab_t::ComboBoxRPMSignalChange() {
    set_rpm_signal(ComboBoxRPMSignal->currentIndex());
}

void parameters_tab_t::ComboBoxTurboChange() {
    set_turbo(ComboBoxTurbo->currentIndex() != 0);
    set_turbo_correction(turbo() ? turbo_correction_percent : 0);
    Refresh();
    // The turbo moves the correction limits, so the maps show clamped values.
    AskModule(module_id::Map3D, map3d_rewrite_cells);
    AskModule(module_id::Map2D, map2d_rewrite_values);
}

void parameters_tab_t::ComboBoxGasKindChange() {
    set_gas_kind(ComboBoxGasKind->currentIndex() != 0 ? 1 : 0);
}

void parameters_tab_t::ComboBoxInjectorTypeChange(QComboBox* sender) {
    if (sender->currentIndex() < 0) return;
    set_injector_type(sender->currentIndex());
    Refresh();
    AskDialogToLoad(dialog_id::InjectorTypeConfigForm);
    AskModule(module_id::Autoadaptation, autoadaptation_nozzle_range);
}

void parameters_tab_t::ComboBoxLambdaProbe1Change() {
    if (ComboBoxLambdaProbe1->currentIndex() < 0) return;
    set_lambda_probe1_type(static_cast<std::uint16_t>(ComboBoxLambdaProbe1->currentIndex()));
    AskModule(module_id::LeftPanel, left_panel_module_t::RequestLambdaRanges);
    AskModule(module_id::Oscilloscopes, oscilloscopes_lambda1_type);
}

void parameters_tab_t::ComboBoxLambdaProbe2Change() {
    if (ComboBoxLambdaProbe2->currentIndex() < 0) return;
    set_lambda_probe2_type(static_cast<std::uint16_t>(ComboBoxLambdaProbe2->currentIndex()));
    AskModule(module_id::LeftPanel, left_panel_module_t::RequestLambdaRanges);
    AskModule(module_id::Oscilloscopes, oscilloscopes_lambda2_type);
}

void parameters_tab_t::ComboBoxBuzzerChange() {
    set_buzzer(ComboBoxBuzzer->currentIndex() != 0);
}

void parameters_tab_t::ComboBoxRedTempSensorChange() {
    set_red_temp_sensor(ComboBoxRedTempSensor->currentIndex() != 0 ? 1 : 0);
}

void parameters_tab_t::ComboBoxRedUnderpressureChange() {
    set_red_underpressure(ComboBoxRedUnderpressure->currentIndex() != 0);
}

void parameters_tab_t::ComboBoxReserveGlassTypeChange(QComboBox* sender) {
    if (sender->currentIndex() < 0) return;
    set_reserve_glass_type(sender->currentIndex());
    Refresh();
    if (is_duro_family()) AskDialogToLoad(dialog_id::ReserveGlassSettingsForm);
}

void parameters_tab_t::NumEditSwitchToGasTemperatureValueChange() {
    const int celsius = NumEditSwitchToGasTemperature->ValueAsInt();
    // Leaving the field unchanged must not overwrite the heating temperature set in its dialog.
    if (celsius == switch_to_gas_temperature()) return;
    set_switch_to_gas_temperature(celsius);
    set_injectors_heating_temperature(heating_temperature_for(celsius));
    auto* heating = qobject_cast<TInjectorsHeatingForm*>(Dialog(dialog_id::InjectorsHeatingForm));
    if (heating != nullptr) heating->SetTemperatureLimit(switch_to_gas_temperature());
    AskDialogToLoad(dialog_id::InjectorsHeatingForm);
}

void parameters_tab_t::NumEditSwitchToGasRPMValueChange() {
    set_switch_to_gas_rpm(static_cast<std::uint16_t>(NumEditSwitchToGasRPM->ValueAsInt()));
}

void parameters_tab_t::NumEditSwitchToGasDelayValueChange() {
    // Seconds on the screen, milliseconds in the controller.
    set_switch_to_gas_delay(whole_units(NumEditSwitchToGasDelay->Value(), 1000));
}

void parameters_tab_t::ComboBoxCylinderSwitchTimeChange() {
    if (ComboBoxCylinderSwitchTime->currentIndex() < 0) return;
    set_cylinder_switch_time(ComboBoxCylinderSwitchTime->currentIndex());
    AskModule(module_id::Autoadaptation, autoadaptation_remember_switch_time);
}

void parameters_tab_t::ComboBoxInjectorsHeatingChange() {
    const int entry = ComboBoxInjectorsHeating->currentIndex();
    if (entry < 0) return;
    set_injectors_heating_on(entry != 0);
    set_injectors_heating_level(entry);
    Refresh();
    AskDialogToLoad(dialog_id::InjectorsHeatingForm);
}

void parameters_tab_t::ComboBoxSwitchToPetrolMaxRPMOnChange() {
    set_switch_to_petrol_max_rpm_on(ComboBoxSwitchToPetrolMaxRPMOn->currentIndex() != 0);
    Refresh();
}

void parameters_tab_t::NumEditSwitchToPetrolMaxRPMValueChange() {
    set_switch_to_petrol_max_rpm(
        static_cast<std::uint16_t>(NumEditSwitchToPetrolMaxRPM->ValueAsInt()));
}

void parameters_tab_t::NumEditSwitchToPetrolPressureValueChange() {
    const double bar = static_cast<double>(NumEditSwitchToPetrolPressure->Value());
    set_switch_to_petrol_pressure(bar);
    set_switch_to_petrol_pressure2(bar);
}

void parameters_tab_t::NumEditSwitchToPetrolDelayValueChange() {
    // Milliseconds on the screen, 10 ms units in the controller.
    set_switch_to_petrol_delay(whole_units(NumEditSwitchToPetrolDelay->Value(), 0.1L));
}

void parameters_tab_t::ComboBoxSwitchToPetrolGasMinTemperatureChange() {
    const int entry = ComboBoxSwitchToPetrolGasMinTemperature->currentIndex();
    if (entry < 0) return;
    const min_gas_temperature_t t = min_gas_temperature_of_entry(entry);
    set_switch_to_petrol_gas_min_temperature_on(t.on);
    set_switch_to_petrol_gas_min_temperature(t.celsius);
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
