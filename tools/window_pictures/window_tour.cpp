#include "window_pictures/window_tour.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "app/program_plan.h"
#include "diagnostics/freeze_frames.h"
#include "diagnostics/obd_texts.h"
#include "diagnostics/obd_values.h"
#include "link/controller_link.h"
#include "link/parameter_file.h"
#include "obd_windows/frees_frames_form.h"
#include "obd_windows/obd_windows.h"
#include "platform/ab_led.h"
#include "platform/message_box.h"
#include "shell/family_preset.h"
#include "shell/trash_form.h"

namespace {

struct family_t {
    const char* name;
    std::uint8_t type;
    const char* template_name;
};
constexpr family_t families[] = {
    {"duro", duro_default_type, duro_template_name},
    {"pikar", pikar_default_type, pikar_template_name},
};

// The window as start-up makes it, for the family, connected, on the factory settings.
std::unique_ptr<TMainForm> make_window(const startup_plan_t& plan, const family_t& family,
                                       const QString& program_folder) {
    controller_link() = ControllerLink{};
    controller_link().controller_type = family.type;
    controller_link().connected = true;
    load_image_file((program_folder + "/" + family.template_name).toStdString());
    main_form_options_t options;
    options.modules = plan.modules;
    options.arguments = {"lantera", family.name};
    auto form = std::make_unique<TMainForm>(std::move(options));
    for (const window_factory_t& make : plan.dialogs)
        if (make) make(*form);
    // Nothing answers on the line: the main loop stays still.
    form->TimerVisualization->stop();
    form->show();
    QApplication::processEvents();
    form->TimerVisualization->stop();
    form->PanelsState.Activated = true;
    // A size change schedules a pass on a timer, and whether it runs before a picture, and
    // before or after the tour's own pass, depends on how fast the machine is. The tour runs
    // each pass itself instead, so every run lays the window out in the same steps.
    if (resize_coalescer_t* coalescer = form->PanelsState.Layout.Coalescer.get()) {
        form->ClientArea->removeEventFilter(coalescer);
        coalescer->stop();
    }
    return form;
}

// A size the main window is visited at: of its client area, or of the whole window with its frame.
struct main_size_t {
    QSize size;
    bool whole;
    QString name() const {
        return QString("MainForm %1%2x%3")
            .arg(whole ? "whole " : "")
            .arg(size.width())
            .arg(size.height());
    }
    void apply(TMainForm& form) const { size_main_window(form, size, whole); }
};

std::vector<main_size_t> main_window_sizes(const window_tour_t& tour) {
    std::vector<main_size_t> sizes;
    for (QSize size : tour.main_sizes) sizes.push_back({size, false});
    for (QSize size : tour.whole_sizes) sizes.push_back({size, true});
    return sizes;
}

// A flashing lamp shows in its lit half, as it does the moment it starts flashing, rather than in
// whichever half the clock has reached.
void hold_lamps(QWidget& window) {
    for (TAbLED* lamp : window.findChildren<TAbLED*>()) {
        if (!lamp->Flashing()) continue;
        lamp->setFlashing(false);
        lamp->setFlashing(true);
    }
}

// Freeze frames as the car stores them, of a warm engine at idle, as though the trouble codes had
// been read: the freeze-frame window shows their values, not only its frame. Frame i has both fuel
// systems in state i and the secondary air in state i modulo 3, so that between them the frames
// show every status text in each of the window's status panels.
void store_freeze_frames() {
    constexpr std::uint8_t idle[freeze_frame_reply_size] = {
        0xFF, 0xFF, 0xF8, 0x00,                          // PIDs 0x01 to 0x15
        0x00, 0x07, 0x65, 0x00,                          // monitor status
        0x00, 0x00,                                      // the code that stored it
        0x00, 0x00,                                      // fuel systems 1 and 2
        0x33, 0x7B, 0x82, 0x84, 0x80, 0x80, 0x00, 0x21,  // load, coolant, trims, fuel, manifold
        0x0C, 0xD0, 0x00, 0x94, 0x41, 0x00, 0xFA, 0x20,  // revolutions to throttle
        0x00,                                            // commanded secondary air
        0x03, 0x5A, 0x80, 0x3C, 0xFF,                    // bank 1 sensors 1 and 2
    };
    constexpr int code_at = 8, fuel_systems_at = 10, secondary_air_at = 28;
    constexpr std::uint16_t codes[fuel_system_state_count] = {0x0133, 0x0171, 0x0300, 0x0420,
                                                              0x0128};
    ObdPidRecord& record = obd_pid_table()[obd_freeze_frames_item];
    const std::uint8_t count = fuel_system_state_count;
    decode_obd_pid(obd_freeze_frames_item, record.value, &count, 1, false);
    for (int i = 0; i < fuel_system_state_count; ++i) {
        std::uint8_t frame[freeze_frame_reply_size];
        std::copy(std::begin(idle), std::end(idle), frame);
        frame[code_at] = std::uint8_t(codes[i] >> 8);
        frame[code_at + 1] = std::uint8_t(codes[i]);
        frame[fuel_systems_at] = frame[fuel_systems_at + 1] = std::uint8_t(1u << i);
        frame[secondary_air_at] = std::uint8_t(1u << (i % secondary_air_state_count));
        store_freeze_frame_reply(true, frame, sizeof frame);
    }
}

// The readings tab as the car in fuel-system state `state` fills it: that state's text in both
// systems' panels, a secondary-air text and a VIN. The texts stand as the tab's live tick writes
// them; the layout pass that follows fits them, as after a tick.
void show_readings(QWidget& tab, int state) {
    const std::pair<const char*, QString> panels[] = {
        {"EditOBDReadVIN", " TMBZZZ1Z0X2000001"},
        {"EditOBDReadFuelSystemStatus1", FuelSystemStatusTexts[state]},
        {"EditOBDReadFuelSystemStatus2", FuelSystemStatusTexts[state]},
        {"EditOBDReadCommSecAirStatus",
         FuelSystemStatusTexts[first_secondary_air_text + state % secondary_air_state_count]},
    };
    for (const auto& [name, text] : panels)
        if (auto* panel = tab.findChild<QLabel*>(QString::fromLatin1(name))) panel->setText(text);
}

}  // namespace

void size_main_window(TMainForm& form, QSize size, bool whole) {
    if (whole) {
        form.SetOuterBounds(bounds_of(QRect(form.OuterGeometry().topLeft(), size)));
    } else {
        const int menu = form.height() - form.ClientArea->height();
        form.resize(size.width(), size.height() + menu);
    }
    QApplication::processEvents();
    form.FormResize();
}

bool tour_windows(const window_tour_t& tour,
                  const std::function<void(const window_stop_t&)>& visit_stop,
                  QStringList* errors) {
    auto visit = [&visit_stop](const window_stop_t& stop) {
        hold_lamps(*stop.widget);
        visit_stop(stop);
    };
    auto fail = [errors](const QString& why) {
        if (errors) errors->append(why);
        return false;
    };
    std::unique_ptr<TTrashForm> trash;
    try {
        trash = std::make_unique<TTrashForm>(tour.program_folder);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    message_box_script_t boxes;
    std::vector<bool> expected_box;  // by box: said a language is not in the folder
    const startup_plan_t plan = program_plan();
    const std::vector<main_size_t> sizes = main_window_sizes(tour);
    for (const family_t& family : families) {
        if (!tour.families.contains(family.name)) continue;
        QStringList offered;
        {
            std::unique_ptr<TMainForm> form = make_window(plan, family, tour.program_folder);
            for (QAction* language : form->LanguageItems->actions())
                if (language->isVisible()) offered.append(language->objectName());
        }
        for (const QString& name : offered) {
            if (!tour.languages.isEmpty() && !tour.languages.contains(name)) continue;
            // A window of its own for each language: what a control shows after a switch can
            // depend on the languages and sizes it went through before, and the pictures of a
            // language must not depend on the ones taken before it.
            std::unique_ptr<TMainForm> form = make_window(plan, family, tour.program_folder);
            // The window starts in the language the last one saved, with the design's texts;
            // choosing the language it believes it has would change nothing. It goes through
            // another language first, the same one for every run.
            const QString other = name == offered.front() ? offered.back() : offered.front();
            const QStringList through = tour.through.isEmpty() ? QStringList{other} : tour.through;
            QAction* language = nullptr;
            for (QAction* item : form->LanguageItems->actions())
                if (item->objectName() == name) language = item;
            if (!language) continue;
            for (const QString& before : through) {
                if (before == name && tour.through.isEmpty()) continue;
                for (QAction* item : form->LanguageItems->actions())
                    if (item->objectName() == before) item->trigger();
                if (!tour.through.isEmpty()) sizes.front().apply(*form);
            }
            // The menu offers languages the folder may not hold; choosing one of those only
            // says so.
            expected_box.resize(boxes.calls().size(), false);
            const std::size_t before = boxes.calls().size();
            language->trigger();
            if (boxes.calls().size() > before) {
                expected_box.resize(boxes.calls().size(), true);
                continue;
            }
            form->RaiseChanges(ChangeReload);
            form->RefreshPanels();
            QApplication::processEvents();
            window_stop_t stop{family.name, language->objectName(), {}, nullptr};
            for (const main_size_t& size : sizes) {
                size.apply(*form);
                stop.window = size.name();
                stop.widget = form.get();
                visit(stop);
            }
            // The same with the left panel's OBD group, which shows once the OBD interface is
            // found, at the same sizes; hidden again, it leaves the stops that follow as they were.
            if (auto* obd = form->findChild<QWidget*>(QStringLiteral("GroupBoxLeftPanelOBD"))) {
                obd->show();
                for (const main_size_t& size : sizes) {
                    size.apply(*form);
                    stop.window = size.name() + " OBD";
                    visit(stop);
                }
                obd->hide();
            }
            // Every other tab the program has, at the same sizes; the Parameters tab is the
            // window's own first view above.
            for (QWidget* tab :
                 {form->TabAutoadaptation, form->TabMap2D, form->TabMap3D, form->TabOscilloscopes,
                  form->TabDiagnostic, form->TabOBDReadings, form->TabAdvanced}) {
                if (tab->findChildren<QWidget*>().isEmpty()) continue;  // not in this program
                form->ShowTab(tab->objectName());
                if (form->GetShownTabName() != tab->objectName()) continue;
                // The readings tab once for each fuel-system state, which shows every status
                // text in each of its status panels.
                const bool readings = tab == form->TabOBDReadings;
                for (int state = 0; state < (readings ? fuel_system_state_count : 1); ++state) {
                    if (readings) show_readings(*tab, state);
                    for (const main_size_t& size : sizes) {
                        size.apply(*form);
                        stop.window = size.name() + " " + tab->objectName();
                        if (readings) stop.window += QString(" %1").arg(state + 1);
                        stop.widget = form.get();
                        visit(stop);
                    }
                }
            }
            form->ShowTab(form->TabParameters->objectName());
            // The window in each colour theme, ending in the one start-up chooses: as the whole
            // window on the smallest screens, where the least room is, and at the first size,
            // where the window is left.
            std::vector<const main_size_t*> theme_sizes;
            for (const main_size_t& size : sizes)
                if (size.whole) theme_sizes.push_back(&size);
            theme_sizes.push_back(&sizes.front());
            for (int theme : {0, 1, 2}) {
                form->SelectTheme(theme);
                for (const main_size_t* size : theme_sizes) {
                    size->apply(*form);
                    const QString name = QString("Theme%1").arg(theme);
                    stop.window =
                        size == &sizes.front() ? "MainForm " + name : size->name() + " " + name;
                    stop.widget = form.get();
                    visit(stop);
                }
            }
            // Full screen, with the caption bar that takes the title bar's place.
            // The window system sizes the window a moment later; the pass that follows settles
            // it.
            form->MenuFullScreenModeClick();
            QApplication::processEvents();
            form->FormResize();
            stop.window = "MainForm FullScreen";
            stop.widget = form.get();
            visit(stop);
            QDialog* bar = form->Dialog(dialog_id::MiniRestoreCloseForm);
            if (bar && bar->isVisible()) {
                stop.window = bar->objectName();
                stop.widget = bar;
                visit(stop);
            }
            form->MenuFullScreenModeClick();
            QApplication::processEvents();
            form->FormResize();
            store_freeze_frames();
            TFreesFramesForm* frames = freeze_frame_window(*form);
            for (int id = 0; id < dialog_count; ++id) {
                QDialog* dialog = form->Dialog(static_cast<dialog_id>(id));
                // The caption bar shows only in full screen, visited above.
                if (!dialog || static_cast<dialog_id>(id) == dialog_id::MiniRestoreCloseForm)
                    continue;
                dialog->show();
                if (dialog == frames) frames->UpdateLive();
                QApplication::processEvents();
                stop.window = dialog->objectName();
                stop.widget = dialog;
                visit(stop);
                // The other frames, chosen by their codes as the installer does.
                for (int i = 1; dialog == frames && i < frames->ComboBoxDTC->count(); ++i) {
                    frames->ComboBoxDTC->setCurrentIndex(i);
                    frames->ComboBoxDTCChange();
                    stop.window = dialog->objectName() + " " + frames->ComboBoxDTC->currentText();
                    visit(stop);
                }
                dialog->hide();
            }
        }
    }
    controller_link() = ControllerLink{};
    reset_obd_pid_table();
    expected_box.resize(boxes.calls().size(), false);
    bool ok = true;
    for (std::size_t i = 0; i < boxes.calls().size(); ++i)
        if (!expected_box[i]) ok = fail("message box: " + boxes.calls()[i].text);
    return ok;
}
