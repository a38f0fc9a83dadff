/*
 * Builds the non-modal mapping settings dialog: five horizontal scroll bars, each beside a sunken
 * label that shows its value, and a close button that only hides the window. Each bar's
 * valueChanged signal runs its handler, which formats the scaled value into the label and stores
 * it in one of two places: the window length, step and averages per bin go into both measure
 * tables of the Map 2D tab, and the pressure interval and curve degree go into the global
 * MappingSettings. On every show, FormShow loads the current values into the bars, and any bar
 * whose value changes runs its handler again. The tables are looked up through the main form on
 * each use, and table writes are skipped while no Map 2D tab is found.
 */
#include "maps/mapping_settings_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "maps/map2d_plot.h"
#include "maps/map2d_tab.h"
#include "maps/measure_table.h"
#include "platform/colour.h"
#include "platform/format_float.h"
#include "shell/main_form.h"

namespace {

// A bar's range and starting position are in whole steps of the bar; the handlers scale them, so
// DTime 5 means 0.5 ms and DPressure 10 means 0.10 bar.
struct mapping_setting_row_t {
    const char* label;
    const char* bar;
    const char* panel;
    int min, max, position;
};

}  // namespace

TChangeMappingSettingsForm::TChangeMappingSettingsForm(TMainForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
    setObjectName("ChangeMappingSettingsForm");
    setWindowTitle(QStringLiteral("Zmień ustawienia mapowania"));
    // Stays on top of the main window while the car is driven; it closes through its button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, to_qcolor(TColor{14999516}));
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Zmień ustawnienia mapowania"), this);
    group->setObjectName("GroupBoxMappingChangeSettings");
    auto* grid = new QGridLayout(group);
    // The order of these rows must match the bars[] and panels[] indices that are assigned to the
    // named members below.
    const mapping_setting_row_t rows[] = {
        {"Bufor pomiarów", "ScrollBarMappingMeasureBufferSize", "EditMappingMeasureBufferSize", 2,
         10, 6},
        {"Przedział czasu", "ScrollBarMappingDTime", "EditMappingDTime", 1, 10, 5},
        {"Przedział cisnienia", "ScrollBarMappingDPressure", "EditMappingDPressure", 1, 20, 10},
        {"Bufor srednich", "ScrollBarMappingAverangeBufferSize", "EditMappingAverangeBufferSize", 4,
         1000, 200},
        {"Stopień krzywej", "ScrollBarMappingCurveDegree", "EditMappingCurveDegree", 1, 20, 6},
    };
    // The captions shown until a handler first runs are the start positions as the handlers would
    // format them, with a decimal comma: "0,5" is 5 × 0.1 and "0,1" is 10 × 0.01.
    const char* design_captions[] = {"6", "0,5", "0,1", "200", "6"};
    QScrollBar* bars[5];
    QLabel* panels[5];
    for (int i = 0; i < 5; ++i) {
        const mapping_setting_row_t& r = rows[i];
        grid->addWidget(new QLabel(QString::fromUtf8(r.label), group), i, 0);
        auto* bar = new QScrollBar(Qt::Horizontal, group);
        bar->setObjectName(r.bar);
        bar->setRange(r.min, r.max);
        // A click in the trough moves the bar by one step, the same as an arrow click.
        bar->setPageStep(1);
        // The bar is set before the signals are connected, so building the dialog writes nothing
        // to the tables or to MappingSettings.
        bar->setValue(r.position);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setMinimumWidth(160);
        grid->addWidget(bar, i, 1);
        auto* panel = new QLabel(QString::fromUtf8(design_captions[i]), group);
        panel->setObjectName(r.panel);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumWidth(48);
        grid->addWidget(panel, i, 2);
        bars[i] = bar;
        panels[i] = panel;
    }
    ScrollBarMappingMeasureBufferSize = bars[0];
    ScrollBarMappingDTime = bars[1];
    ScrollBarMappingDPressure = bars[2];
    ScrollBarMappingAverangeBufferSize = bars[3];
    ScrollBarMappingCurveDegree = bars[4];
    EditMappingMeasureBufferSize = panels[0];
    EditMappingDTime = panels[1];
    EditMappingDPressure = panels[2];
    EditMappingAverangeBufferSize = panels[3];
    EditMappingCurveDegree = panels[4];
    outer->addWidget(group);

    ButtonClose = new QPushButton(QStringLiteral("Wyjdź"), this);
    ButtonClose->setObjectName("ButtonClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonClose);
    outer->addLayout(buttons);

    connect(ScrollBarMappingMeasureBufferSize, &QScrollBar::valueChanged, this,
            [this] { ScrollBarMappingMeasureBufferSizeChange(); });
    connect(ScrollBarMappingDTime, &QScrollBar::valueChanged, this,
            [this] { ScrollBarMappingDTimeChange(); });
    connect(ScrollBarMappingDPressure, &QScrollBar::valueChanged, this,
            [this] { ScrollBarMappingDPressureChange(); });
    connect(ScrollBarMappingAverangeBufferSize, &QScrollBar::valueChanged, this,
            [this] { ScrollBarMappingAverangeBufferSizeChange(); });
    connect(ScrollBarMappingCurveDegree, &QScrollBar::valueChanged, this,
            [this] { ScrollBarMappingCurveDegreeChange(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
}

mapping_data_t* TChangeMappingSettingsForm::Mapping() const {
    // A module that is not a map2d_tab_t gives null here, and each handler then updates only its
    // label.
    auto* tab = dynamic_cast<map2d_tab_t*>(&form_.Module(module_id::Map2D));
    return tab ? &tab->Mapping() : nullptr;
}

void TChangeMappingSettingsForm::ScrollBarMappingMeasureBufferSizeChange() {
    const int n = ScrollBarMappingMeasureBufferSize->value();
    EditMappingMeasureBufferSize->setText(format_float(QStringLiteral("#0"), n));
    if (mapping_data_t* m = Mapping()) {
        // The length is only stored here; a window that is now longer than the new length is
        // trimmed by measure_buffer_t::add at the next sample.
        m->petrol.window.length = unsigned(n);
        m->gas.window.length = unsigned(n);
    }
}

void TChangeMappingSettingsForm::ScrollBarMappingDTimeChange() {
    // Each step of the bar is 0.1 ms: position 5 gives 0.5 ms. set_step files the kept means again
    // into the new bins.
    const long double step = ScrollBarMappingDTime->value() * 0.1L;
    EditMappingDTime->setText(format_float(QStringLiteral("#0.0"), double(step)));
    if (mapping_data_t* m = Mapping()) {
        m->set_step(step);
    }
}

void TChangeMappingSettingsForm::ScrollBarMappingDPressureChange() {
    // Each step of the bar is 0.01 bar: position 10 gives 0.10 bar. is_stable reads this value at
    // the next sample.
    const long double bar = ScrollBarMappingDPressure->value() * 0.01L;
    EditMappingDPressure->setText(format_float(QStringLiteral("#0.00"), double(bar)));
    MappingSettings.pressure_interval = bar;
}

void TChangeMappingSettingsForm::ScrollBarMappingAverangeBufferSizeChange() {
    const int n = ScrollBarMappingAverangeBufferSize->value();
    EditMappingAverangeBufferSize->setText(format_float(QStringLiteral("#0"), n));
    if (mapping_data_t* m = Mapping()) {
        // Only the capacity changes here; a bin that holds more means than that drops its oldest
        // ones at its next push.
        m->petrol.set_averages_per_bin(unsigned(n));
        m->gas.set_averages_per_bin(unsigned(n));
    }
}

void TChangeMappingSettingsForm::ScrollBarMappingCurveDegreeChange() {
    const int n = ScrollBarMappingCurveDegree->value();
    EditMappingCurveDegree->setText(format_float(QStringLiteral("#0"), n));
    MappingSettings.curve_degree = n;
}

void TChangeMappingSettingsForm::FormShow() {
    // QScrollBar clamps to its range, so a stored value outside it (for example a window length of
    // 0) shows as the nearest limit, and the handler then writes that limit back.
    ScrollBarMappingCurveDegree->setValue(MappingSettings.curve_degree);
    if (mapping_data_t* m = Mapping()) {
        ScrollBarMappingMeasureBufferSize->setValue(int(m->gas.window.length));
        ScrollBarMappingAverangeBufferSize->setValue(int(m->gas.averages_per_bin()));
        // Rounded, not truncated: 0.1 bar is 9.99... hundredths in binary and must show as 10.
        ScrollBarMappingDTime->setValue(int(std::lround(m->gas.step() * 10)));
    }
    ScrollBarMappingDPressure->setValue(int(std::lround(MappingSettings.pressure_interval * 100)));
}

void TChangeMappingSettingsForm::showEvent(QShowEvent* event) {
    // The bars are loaded before the base class shows the window, so the window never appears with
    // old values.
    FormShow();
    QDialog::showEvent(event);
}

QWidget* make_change_mapping_settings_form(TMainForm& form) {
    auto* d = new TChangeMappingSettingsForm(form, &form);
    // The main form is the dialog's parent, so the dialog is destroyed together with the form.
    form.RegisterDialog(dialog_id::ChangeMappingSettingsForm, d);
    return d;
}
