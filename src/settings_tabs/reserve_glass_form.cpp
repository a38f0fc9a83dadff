/*
 * Builds the reserve indicator dialog: a direction choice, five lamps from full down to the
 * reserve with a threshold field beside each lamp below full, a read-only sensor voltage and a
 * refresh period. As the user edits, the direction and the thresholds are copied into working
 * fields. UpdateLive, driven by the main window's live ticks, computes the level from those
 * unstored edits and compares it with the last one. A new level or a show sets RequestLamps and
 * syncs; the base refresh pass then calls ServeOwnRequests after any load or store, and that
 * lights the lamps for Level. LoadFields and StoreFields move the tracked fields to and from the
 * parameter accessors.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "link/controller_link.h"
#include "link/live_data.h"
#include "link/parameter_accessors.h"
#include "platform/ab_led.h"
#include "platform/num_edit.h"
#include "settings_tabs/parameter_rules.h"
#include "settings_tabs/settings_dialogs.h"
#include "shell/change_flags.h"

namespace {

// Makes a lamp with the given object name: a 14 by 14 LED inside a fixed 18 by 18 widget, so each
// row's lamp column has the same width.
TAbLED* make_lamp(QWidget* parent, const char* name) {
    auto* lamp = new TAbLED(parent);
    lamp->setObjectName(QString::fromLatin1(name));
    lamp->setLEDSize(14, 14);
    lamp->setFixedSize(18, 18);
    return lamp;
}

}  // namespace

TReserveGlassSettingsForm::TReserveGlassSettingsForm(QWidget* parent)
    : settings_dialog_t(parent, "ReserveGlassSettingsForm",
                        QString::fromUtf8("Ustawenia szkiełka rezerwy")) {
    GroupBoxSettings = new QGroupBox(QString::fromUtf8("Ustawienia"), this);
    GroupBoxSettings->setObjectName("GroupBoxSettings");
    auto* g = new QGridLayout(GroupBoxSettings);
    g->setHorizontalSpacing(10);
    g->setColumnStretch(0, 1);

    ComboBoxGlassType = new QComboBox(GroupBoxSettings);
    ComboBoxGlassType->setObjectName("ComboBoxGlassType");
    ComboBoxGlassType->addItem(QString::fromUtf8("Szkiełko malejące"));
    ComboBoxGlassType->addItem(QString::fromUtf8("Szkiełko rosnące"));
    g->addWidget(ComboBoxGlassType, 0, 0, 1, 3);
    // QComboBox::activated fires only for a choice the user makes, not for setCurrentIndex, which
    // is why LoadFields sets GlassDirection itself.
    connect(ComboBoxGlassType, &QComboBox::activated, this,
            [this](int index) { ComboBoxGlassTypeChange(index); });

    // The lamps from full down to the reserve, each with the threshold that lights it.
    struct level_row_t {
        QLabel** label;
        const char* label_name;
        const char* design_text;
        TAbLED** lamp;
        const char* lamp_name;
        TNumEdit** threshold;
        const char* threshold_name;
    };
    // The table order is the grid order: row 1 is full and row 5 the reserve. Full has no
    // threshold, so its two threshold entries are null and the loop adds no field for it.
    const level_row_t rows[] = {
        {&LabelFull, "LabelFull", "Pełny", &AbLEDFull, "AbLEDFull", nullptr, nullptr},
        {&Label3Per4, "Label3Per4", "3/4", &AbLED3Per4, "AbLED3Per4", &NumEdit3Per4Treshold,
         "NumEdit3Per4Treshold"},
        {&Label2Per4, "Label2Per4", "1/2", &AbLED2Per4, "AbLED2Per4", &NumEdit2Per4Treshold,
         "NumEdit2Per4Treshold"},
        {&Label1Per4, "Label1Per4", "1/4", &AbLED1Per4, "AbLED1Per4", &NumEdit1Per4Treshold,
         "NumEdit1Per4Treshold"},
        {&LabelReserve, "LabelReserve", "Rezerwa", &AbLEDReserve, "AbLEDReserve",
         &NumEditReserveTreshold, "NumEditReserveTreshold"},
    };
    // Row 0 holds the direction combo, which spans three columns, so the levels start at row 1.
    int row = 1;
    for (const level_row_t& r : rows) {
        *r.label = AddLabel(GroupBoxSettings, r.label_name, r.design_text);
        *r.lamp = make_lamp(GroupBoxSettings, r.lamp_name);
        g->addWidget(*r.label, row, 0);
        g->addWidget(*r.lamp, row, 1);
        if (r.threshold != nullptr) {
            *r.threshold = AddNumEdit(GroupBoxSettings, r.threshold_name, "#0.00", 0, 5);
            g->addWidget(*r.threshold, row, 2);
        }
        ++row;
    }
    // Only the reserve lamp gets its own on and off colours; the other lamps keep the TAbLED
    // defaults.
    AbLEDReserve->setColorOn(clRed);
    AbLEDReserve->setColorOff(TColor(0x000040));
    // Index 0 puts the group box above the base grid, so the voltage and period rows that AddRow
    // adds next appear under it.
    Body()->insertWidget(0, GroupBoxSettings);

    // Passed untracked, because UpdateLive writes the voltage and it is never stored; read-only
    // and no focus keep the user out of it.
    NumEditReserveCurrentValue =
        AddRow(LabelReserveGlassValue, "LabelReserveGlassValue", "Aktualne napięcie czujnika [V]",
               "NumEditReserveCurrentValue", "#0.00", 0, 5, false);
    NumEditReserveCurrentValue->setReadOnly(true);
    NumEditReserveCurrentValue->setFocusPolicy(Qt::NoFocus);
    // Tracked through AddRow's default. The period is shown in seconds up to 500 and is converted
    // from and back to its stored form in LoadFields and StoreFields.
    NumEditReserveGlassRefreshing =
        AddRow(LabelReserveGlassRefreshing, "LabelReserveGlassRefreshing", "Czas odświeżania [s]",
               "NumEditReserveGlassRefreshing", "#0", no_lower_limit(), 500);

    // Enter stores the direction, the thresholds and the period; the sensor voltage only shows.
    Track(ComboBoxGlassType);
    // ThresholdFields runs from the reserve upward, so n = 1 is the reserve field and n = 4 the
    // 3/4 field. Capturing n makes each handler write its own slot of Thresholds.
    const std::array<TNumEdit*, 4> thresholds = ThresholdFields();
    for (int n = 1; n <= 4; ++n) {
        TNumEdit* field = thresholds[n - 1];
        Track(field);
        connect(field, &TNumEdit::OnValueChange, this,
                [this, n](TNumEdit* sender) { ThresholdValueChange(n, sender); });
    }
}

// Keeps the working direction (0 falling, 1 rising) as soon as the user picks it, so the live
// preview uses it before Enter.
void TReserveGlassSettingsForm::ComboBoxGlassTypeChange(int index) {
    GlassDirection = index;
}

// Copies an edited threshold into Thresholds[n - 1], with n running 1 to 4 from the reserve
// upward, as the constructor wires it.
void TReserveGlassSettingsForm::ThresholdValueChange(int n, TNumEdit* sender) {
    Thresholds[n - 1] = static_cast<double>(sender->Value());
}

// Adds a language change to the base reload bits, so the fields also reload when the language
// changes, not only on an image read or reload.
std::uint32_t TReserveGlassSettingsForm::LoadingChanges() const {
    return settings_dialog_t::LoadingChanges() | ChangeLanguage;
}

// Runs inside the base refresh pass on a load request; right afterwards the pass records what the
// fields show as unedited.
void TReserveGlassSettingsForm::LoadFields() {
    NumEditReserveGlassRefreshing->setValueAsInt(
        reserve_refresh_seconds(reserve_glass_refreshing()));
    // Set here because setCurrentIndex does not emit activated, so ComboBoxGlassTypeChange would
    // not run.
    GlassDirection = reserve_glass_rising() ? 1 : 0;
    ComboBoxGlassType->setCurrentIndex(static_cast<int>(GlassDirection));
    // The working copy is loaded before its field; for example, n = 1 reads the reserve threshold
    // into Thresholds[0] and then shows it in NumEditReserveTreshold.
    const std::array<TNumEdit*, 4> fields = ThresholdFields();
    for (int n = 1; n <= 4; ++n) {
        Thresholds[n - 1] = reserve_threshold(n);
        // A stored threshold beyond the field's limits comes back through its change handler.
        fields[n - 1]->setValue(Thresholds[n - 1]);
    }
}

// Writes only the tracked fields the user changed since the last load or store. Each field is
// rebased after its write, so a second Enter does not send it again.
void TReserveGlassSettingsForm::StoreFields() {
    if (Edited(ComboBoxGlassType)) {
        // Index 1 (rising) is stored as true and index 0 as false.
        set_reserve_glass_rising(ComboBoxGlassType->currentIndex() != 0);
        NoteStored(ComboBoxGlassType);
    }
    const std::array<TNumEdit*, 4> fields = ThresholdFields();
    for (int n = 1; n <= 4; ++n) {
        if (!Edited(fields[n - 1])) continue;
        set_reserve_threshold(n, static_cast<double>(fields[n - 1]->Value()));
        NoteStored(fields[n - 1]);
    }
    if (Edited(NumEditReserveGlassRefreshing)) {
        // The field holds seconds; reserve_refresh_stored turns them back into the stored form
        // that reserve_refresh_seconds read in LoadFields.
        set_reserve_glass_refreshing(
            reserve_refresh_stored(NumEditReserveGlassRefreshing->ValueAsInt()));
        NoteStored(NumEditReserveGlassRefreshing);
    }
}

// Runs last in every refresh pass; without RequestLamps it leaves the lamps as they are.
void TReserveGlassSettingsForm::ServeOwnRequests() {
    if (!(Requests & RequestLamps)) return;
    // reserve_lamps gives one on/off state per lamp for Level, in the same reserve-to-full order
    // as Lamps(), so lit[i] pairs with lamps[i].
    const std::array<bool, 5> lit = reserve_lamps(Level);
    const std::array<TAbLED*, 5> lamps = Lamps();
    for (std::size_t i = 0; i < lamps.size(); ++i) lamps[i]->setChecked(lit[i]);
    // Clearing the bit stops later passes from setting the lamps again until a new level or a show
    // asks for it.
    Requests &= ~RequestLamps;
}

// Showing the dialog repaints the lamps for the last Level but sets no load request of its own, so
// unconfirmed edits survive a close and reopen.
void TReserveGlassSettingsForm::showEvent(QShowEvent* event) {
    settings_dialog_t::showEvent(event);
    Requests |= RequestLamps;
    SyncWithParameters();
}

// Called on live ticks that read data; it returns at once if the dialog is hidden or no controller
// is connected.
void TReserveGlassSettingsForm::UpdateLive() {
    if (!isVisible() || !is_connected()) return;
    NumEditReserveCurrentValue->setValue(reserve_voltage());
    // Uses the working direction and thresholds, so the preview follows edits not yet stored;
    // Thresholds[0] is the reserve threshold.
    const int level = compute_reserve_level(GlassDirection == 1, Thresholds[0], Thresholds[1],
                                            Thresholds[2], Thresholds[3]);
    // Only a change of level requests the lamps, so a steady reading causes one sync per change
    // rather than one per tick.
    if (level == Level) return;
    Level = static_cast<std::uint8_t>(level);
    Requests |= RequestLamps;
    SyncWithParameters();
}
