/*
 * Builds the axis-points dialog and keeps its fields, the five preset slots and the image's axis
 * points in step. The buttons only set a bit in Requests and call SyncWithParameters. RefreshPass
 * acts on those bits in a fixed order: load the image's points into slot 4 and show them, show the
 * chosen slot, then store the fields into the image. Each field's ceiling comes from
 * axis_encoding_limits through point_max. Each later field's floor follows the point before it, so
 * every point must lie at least one step above its neighbour.
 */
#include "maps/char_point_edit_form.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "link/parameter_accessors.h"
#include "link/units.h"
#include "maps/map_tab.h"
#include "platform/colour.h"
#include "platform/format_float.h"
#include "platform/num_edit.h"
#include "shell/change_flags.h"
#include "shell/main_form.h"

namespace {

// Speed fields show whole numbers and time fields one decimal, the same tenths the time points
// step by.
const QString rpm_format = QStringLiteral("#0");
const QString time_format = QStringLiteral("#0.0");

// The widest points the controller's words carry, whatever the image's injection prescaler: the
// fields keep one width for every image, and every point they may hold shows whole.
QString widest_rpm_point() {
    return format_float(rpm_format, fastest_engine_rpm);
}
QString widest_time_point() {
    return format_float(time_format,
                        std::max(ticks_to_ms(0xFFFF, false), ticks_to_ms(0xFFFF, true)));
}

// A sunken, centred label for the fixed cells: the zero shared by both axes at the start, and the
// open "+" ends after the last points.
QLabel* end_panel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Starts with no real floor (the lowest long double) and a provisional ceiling of 60 ms or 10000
// rpm. ApplyEncodingLimits replaces the ceilings and the first floor, and turns setLimitMax on;
// the value-change handlers set the later floors.
TNumEdit* point_edit(QWidget* parent, const QString& name, bool decimal) {
    auto* e = new TNumEdit(parent);
    e->setObjectName(name);
    e->setAllowDouble(decimal);
    e->setValueFormat(decimal ? time_format : rpm_format);
    e->setValueMin(std::numeric_limits<long double>::lowest());
    e->setValueMax(decimal ? 60 : 10000);
    e->setLimitMin(true);
    return e;
}

}  // namespace

TCharPointEditForm::TCharPointEditForm(QWidget* parent) : TModalForm(parent) {
    setObjectName("CharPointEditForm");
    setWindowTitle(QStringLiteral("Edytuj punkty charakterystyki"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, to_qcolor(TColor{14999516}));
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    // A dialog border: the dialog takes the size its controls need in the language's face.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    LabelRPM = new QLabel(QStringLiteral("RPM"), this);
    LabelRPM->setObjectName("LabelRPM");
    LabelTime = new QLabel(QStringLiteral("Czas [ms]"), this);
    LabelTime->setObjectName("LabelTime");
    NumEdit0 = end_panel(this, "NumEdit0", QStringLiteral(" 0"));
    grid->addWidget(LabelRPM, 0, 0);
    grid->addWidget(LabelTime, 1, 0);
    // The zero panel spans both rows in column 1, as the common start of both axes.
    grid->addWidget(NumEdit0, 0, 1, 2, 1);
    // The time row's twelve fields set the width of both rows; the speed row spreads its seven
    // over it, so the first points start together and both open ends close the rows at the
    // right, and the dialog stays within the smallest screen.
    auto* rpm_row = new QHBoxLayout;
    for (int i = 0; i < rpm_points; ++i) {
        NumEditRPM[std::size_t(i)] =
            point_edit(this, QStringLiteral("NumEditRPM%1").arg(i + 1), false);
        rpm_row->addWidget(NumEditRPM[std::size_t(i)]);
        rpm_row->addStretch(1);
    }
    NumEditRPM7 = end_panel(this, "NumEditRPM7", QStringLiteral("+"));
    rpm_row->addWidget(NumEditRPM7);
    auto* time_row = new QHBoxLayout;
    for (int i = 0; i < time_points; ++i) {
        NumEditT[std::size_t(i)] = point_edit(this, QStringLiteral("NumEditT%1").arg(i + 1), true);
        time_row->addWidget(NumEditT[std::size_t(i)]);
    }
    NumEditT12 = end_panel(this, "NumEditT12", QStringLiteral("+"));
    time_row->addWidget(NumEditT12);
    grid->addLayout(rpm_row, 0, 2);
    grid->addLayout(time_row, 1, 2);
    // Wider preset buttons widen the dialog beside the rows, not between their fields.
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid);

    GroupBoxPredefinedSettings = new QGroupBox(QStringLiteral("Ustawienia predefiniowane"), this);
    GroupBoxPredefinedSettings->setObjectName("GroupBoxPredefinedSettings");
    auto* presets = new QGridLayout(GroupBoxPredefinedSettings);
    ButtonStd = named_button(GroupBoxPredefinedSettings, "ButtonStd", "Standard (18 ms, 6000 RPM)");
    ButtonLongInj = named_button(GroupBoxPredefinedSettings, "ButtonLongInj",
                                 "Długie wtryski (30 ms, 6000 RPM)");
    ButtonLowRPM = named_button(GroupBoxPredefinedSettings, "ButtonLowRPM",
                                "Silnik niskoobrotowy (25ms, 5000 RPM)");
    ButtonHiRPM = named_button(GroupBoxPredefinedSettings, "ButtonHiRPM",
                               "Silnik wysokoobrotowy (20 ms, 9000 RPM)");
    presets->addWidget(ButtonStd, 0, 0);
    presets->addWidget(ButtonLongInj, 0, 1);
    presets->addWidget(ButtonLowRPM, 1, 0);
    presets->addWidget(ButtonHiRPM, 1, 1);
    outer->addWidget(GroupBoxPredefinedSettings);

    auto* buttons = new QHBoxLayout;
    ButtonSave = named_button(this, "ButtonSave", "Wprowadź");
    ButtonCancel = named_button(this, "ButtonCancel", "Anuluj");
    buttons->addStretch(1);
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);
    outer->addLayout(buttons);

    connect(ButtonStd, &QPushButton::clicked, this, [this] { ButtonStdClick(); });
    connect(ButtonLongInj, &QPushButton::clicked, this, [this] { ButtonLongInjClick(); });
    connect(ButtonLowRPM, &QPushButton::clicked, this, [this] { ButtonLowRPMClick(); });
    connect(ButtonHiRPM, &QPushButton::clicked, this, [this] { ButtonHiRPMClick(); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    // Save closes with mrOk and Cancel with mrAbort; edit_axis_points updates the map tabs only on
    // mrOk.
    set_modal_result(ButtonSave, mrOk);
    set_modal_result(ButtonCancel, mrAbort);
    set_cancel_button(ButtonCancel);

    // Only the first five speed fields and the first ten time fields raise a later field's floor.
    // The last field of each row has no field after it and feeds its open end instead.
    for (int i = 0; i < rpm_points - 1; ++i)
        connect(NumEditRPM[std::size_t(i)], &TNumEdit::OnValueChange, this,
                [this](TNumEdit* e) { NumEditRPMValueChange(e); });
    for (int i = 0; i < time_points - 1; ++i)
        connect(NumEditT[std::size_t(i)], &TNumEdit::OnValueChange, this,
                [this](TNumEdit* e) { NumEditTValueChange(e); });
    // The open upper ends follow the last points as they are typed.
    connect(NumEditRPM.back(), &QLineEdit::textChanged, this,
            [this] { NumEditRPM7->setText("+" + NumEditRPM.back()->text()); });
    connect(NumEditT.back(), &QLineEdit::textChanged, this,
            [this] { NumEditT12->setText("+" + NumEditT.back()->text()); });
    // The encoding ceilings are in place before any points are shown; RefreshPass sets them again
    // on every load, since they depend on the image.
    ApplyEncodingLimits();
    FitFieldsToFace();
}

// Each width comes from the widest text the field may show: speed fields from fastest_engine_rpm,
// time fields from the larger 16-bit tick span, the open ends with their "+", and the zero panel
// as wide as a time field.
void TCharPointEditForm::FitFieldsToFace() {
    const auto fit = [](QWidget* field, const QString& widest) {
        field->setFixedWidth(TNumEdit::WidthFor(field->fontMetrics(), widest));
    };
    const QString rpm = widest_rpm_point();
    const QString time = widest_time_point();
    for (TNumEdit* e : NumEditRPM) fit(e, rpm);
    for (TNumEdit* e : NumEditT) fit(e, time);
    fit(NumEditRPM7, "+" + rpm);
    fit(NumEditT12, "+" + time);
    fit(NumEdit0, time);
}

void TCharPointEditForm::changeEvent(QEvent* event) {
    // The language gives the dialog its face after the fields were made.
    if (event->type() == QEvent::FontChange) FitFieldsToFace();
    TModalForm::changeEvent(event);
}

// The ceiling of point i leaves room for the n - i points above it, one step each. With an axis
// maximum of 9000 rpm, point 1 may reach 9000 - 5 × 50 = 8750 and point 6 the full 9000. With a
// time maximum of 25.0 ms, point 1 stops at 24.0. Only the first field gets a floor here, the
// lowest encodable value.
void TCharPointEditForm::ApplyEncodingLimits() {
    const axis_limits_t l = axis_encoding_limits();
    for (int i = 1; i <= rpm_points; ++i) {
        TNumEdit* e = NumEditRPM[std::size_t(i - 1)];
        e->setValueMax(point_max(l.rpm_max, rpm_point_step, i, rpm_points));
        e->setLimitMax(true);
    }
    for (int i = 1; i <= time_points; ++i) {
        TNumEdit* e = NumEditT[std::size_t(i - 1)];
        e->setValueMax(point_max(l.time_max, time_point_step, i, time_points));
        e->setLimitMax(true);
    }
    NumEditRPM.front()->setValueMin(l.rpm_min);
    NumEditT.front()->setValueMin(l.time_min);
}

// Disables only the speed fields and their label. Presets still write into them, and Save still
// stores them.
void TCharPointEditForm::EnableRpmAxis(bool on) {
    for (TNumEdit* e : NumEditRPM) e->setEnabled(on);
    LabelRPM->setEnabled(on);
}

void TCharPointEditForm::ShowSlot(int slot) {
    slot_ = slot;
    Requests |= RequestShowSlot;
    SyncWithParameters();
}

// Save stores the fields as they stand, so points set by typing and points set by a preset both
// reach the image.
void TCharPointEditForm::ButtonSaveClick() {
    Requests |= RequestStore;
    SyncWithParameters();
}

// Cancel reloads the image's points into slot 4 and into the fields, discarding typed and preset
// points.
void TCharPointEditForm::ButtonCancelClick() {
    Requests |= RequestLoad;
    SyncWithParameters();
}

// Raises the next field's floor to one step above the sender: typing 2000 in the second speed
// field makes the third take no less than 2050.
void TCharPointEditForm::NumEditRPMValueChange(TNumEdit* sender) {
    for (int i = 0; i < rpm_points - 1; ++i)
        if (NumEditRPM[std::size_t(i)] == sender)
            NumEditRPM[std::size_t(i + 1)]->setValueMin(sender->ValueAsInt() + rpm_point_step);
}

// A time of 4.5 ms in one field gives the next field a floor of 4.6 ms.
void TCharPointEditForm::NumEditTValueChange(TNumEdit* sender) {
    for (int i = 0; i < time_points - 1; ++i)
        if (NumEditT[std::size_t(i)] == sender)
            NumEditT[std::size_t(i + 1)]->setValueMin(sender->Value() + time_point_step);
}

// A reload or a fresh image read becomes a load request. The change bits are cleared so that the
// next pass does not load again.
void TCharPointEditForm::RefreshPass() {
    if (Changes & (ChangeReload | ChangeImageRead)) {
        Requests |= RequestLoad;
        Changes &= ~(ChangeReload | ChangeImageRead);
    }
    if (Requests & RequestLoad) {
        // The limits follow the image's ignition type and injection prescaler.
        ApplyEncodingLimits();
        char_point_slot_t& current = CharPointPresets[char_point_current_slot];
        for (int i = 1; i <= rpm_points; ++i)
            current.rpm[std::size_t(i - 1)] = static_cast<std::uint16_t>(rpm_point(i));
        for (int i = 1; i <= time_points; ++i) current.time[std::size_t(i - 1)] = inj_time_point(i);
        // The load ends by asking for slot 4 to be shown, which the next block does in this same
        // pass; this is why loading comes first.
        slot_ = char_point_current_slot;
        Requests |= RequestShowSlot;
        Requests &= ~RequestLoad;
    }
    if (Requests & RequestShowSlot) {
        const char_point_slot_t& s = CharPointPresets[std::size_t(slot_)];
        // Each next floor is lowered before its point is written, so a set of smaller points
        // replaces one of larger points without being held up by the old floors.
        for (int i = 0; i < rpm_points - 1; ++i) {
            NumEditRPM[std::size_t(i + 1)]->setValueMin(s.rpm[std::size_t(i)] + rpm_point_step);
            NumEditRPM[std::size_t(i)]->setValueAsInt(int(s.rpm[std::size_t(i)]));
        }
        // The last point has no later floor to lower, so it is written after the loop, and the
        // open end copies its text.
        NumEditRPM.back()->setValueAsInt(int(s.rpm.back()));
        NumEditRPM7->setText("+" + NumEditRPM.back()->text());
        for (int j = 0; j < time_points - 1; ++j) {
            NumEditT[std::size_t(j + 1)]->setValueMin(s.time[std::size_t(j)] + time_point_step);
            NumEditT[std::size_t(j)]->setValue(s.time[std::size_t(j)]);
        }
        NumEditT.back()->setValue(s.time.back());
        NumEditT12->setText("+" + NumEditT.back()->text());
        Requests &= ~RequestShowSlot;
    }
    // Store comes last in the pass, so a Save in the same pass as a load or a preset stores the
    // points just shown. Speeds are narrowed to 16 bits as they are written, point 1 first.
    if (Requests & RequestStore) {
        for (int i = 1; i <= rpm_points; ++i)
            set_rpm_point(i,
                          static_cast<std::uint16_t>(NumEditRPM[std::size_t(i - 1)]->ValueAsInt()));
        for (int i = 1; i <= time_points; ++i)
            set_inj_time_point(i, double(NumEditT[std::size_t(i - 1)]->Value()));
        Requests &= ~RequestStore;
    }
}

QWidget* make_char_point_edit_form(TMainForm& form) {
    auto* d = new TCharPointEditForm(&form);
    form.RegisterDialog(dialog_id::CharPointEditForm, d, d);
    text_bindings_t& texts = form.Texts().window(dialog_id::CharPointEditForm);
    texts.text(d, 10870_tid);
    texts.text(d->LabelTime, 10878_tid);
    texts.text(d->LabelRPM, 10871_tid);
    texts.text(d->GroupBoxPredefinedSettings, 10879_tid);
    texts.text(d->ButtonStd, 10872_tid);
    texts.text(d->ButtonLongInj, 10873_tid);
    texts.text(d->ButtonLowRPM, 10875_tid);
    texts.text(d->ButtonHiRPM, 10874_tid);
    texts.text(d->ButtonSave, 10876_tid);
    texts.text(d->ButtonCancel, 10877_tid);
    return d;
}

// Without a registered dialog of this type nothing opens. Only mrOk, from Save, marks both map
// modules with MapRequestAxis and refreshes them at once; a Cancel leaves the tabs as they were.
void edit_axis_points(TMainForm& form, bool rpm_axis) {
    auto* d = qobject_cast<TCharPointEditForm*>(form.Dialog(dialog_id::CharPointEditForm));
    if (!d) return;
    d->EnableRpmAxis(rpm_axis);
    if (form.ShowModalForm(d) != mrOk) return;
    for (module_id id : {module_id::Map3D, module_id::Map2D}) {
        view_module_t& tab = form.Module(id);
        tab.Requests |= MapRequestAxis;
        tab.Refresh();
    }
}
