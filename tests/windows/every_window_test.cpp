// Every window of the program as an installer meets it: the main window at its sizes (the whole
// window at 800 x 600 among them, each also with the left panel's OBD group, and in each colour
// theme) and each dialog, for both controller families and in every shipped language, on the
// family's factory settings. Nothing leaves its parent, no control lies on another, every text fits
// (the status texts of the OBD windows each in turn) and no text is under the smallest size but at
// the fit's last resort, every control the language gives its face draws in it, every instrument's
// scale tells its marks apart, and every dialog lies whole on the smallest screen the program is
// made for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include "diagnostics/obd_texts.h"
#include "layout/frame_layout.h"
#include "localization/lang_data.h"
#include "platform/ab_scaled.h"
#include "shell/dialogs.h"
#include "shell/main_form.h"
#include "shell/program_folder.h"
#include "shell/text_bindings.h"
#include "shell/trash_form.h"
#include "support/layout_faults.h"
#include "window_pictures/window_tour.h"

namespace {

// The controls the language gives a face and no text (their windows write their texts as they
// go), by window: only their face shows whether the language reaches them.
struct face_only_t {
    const char* window;
    std::vector<const char*> controls;
};
const face_only_t face_only_controls[] = {
    {"MainForm",
     {"AbLEDDownPanelError",
      "LabelDownPanelStatus",
      "MemoAdvancedHint",
      "MemoAutoadaptationHints",
      "ButtonAutoadaptationStart",
      "LabelAutoadaptationNozzleStatus",
      "ButtonMap2DMappingStart",
      "LabelTabOscilloscopesLegend1",
      "LabelTabOscilloscopesLegend2",
      "LabelTabOscilloscopesLegend3",
      "LabelTabOscilloscopesLegend4",
      "PaintBoxTabOscilloscopesPlot",
      "StringGridCurrentError",
      "StringGridErrorHistory",
      "StringGridDiagnosticOBDError",
      "EditOBDReadVIN",
      "EditOBDReadFuelSystemStatus1",
      "EditOBDReadFuelSystemStatus2",
      "EditOBDReadCommSecAirStatus",
      "AbLEDAdvancedCOIActive",
      "AbLEDAdvancedISPActive",
      "AbLEDAdvancedMFActive",
      "AbLEDAdvancedMapGasActive"}},
    {"AutodetectOBDForm", {"LabelInformation", "ButtonClose"}},
    {"CarDataForm", {"EditRegistractionCode", "EditBrand", "EditModel", "EditWhoMount"}},
    {"DescribeECUErrorCodesForm", {"MemoDescription"}},
    {"FreesFramesForm",
     {"ComboBoxDTC", "EditFuelSystemStatus1", "EditFuelSystemStatus2", "EditCommSecAirStatus"}},
    {"MiniRestoreCloseForm", {"LabelTitle"}},
};

// The shown controls of the stop that the language gives its face and draw in another: those
// whose text it sets, lists that take its face, and those it gives only a face. Each control once
// a language: `told` holds those said.
std::vector<std::string> foreign_faces(const window_stop_t& stop, QSet<QString>& told) {
    auto* form = qobject_cast<TMainForm*>(stop.widget);
    if (!form) form = qobject_cast<TMainForm*>(stop.widget->parentWidget());
    if (!form || !TrashForm) return {"no main window at " + stop.window.toStdString()};
    localization_t& languages = TrashForm->GetLocalization();
    const lang_data_t* lang = languages.find(languages.current_language());
    if (!lang) return {"no language at " + stop.window.toStdString()};
    const QString face = lang->decoded_font_name().isEmpty() ? QApplication::font().family()
                                                             : lang->decoded_font_name();
    QSet<QWidget*> faced;
    auto add_bound = [&faced](const text_bindings_t& list) {
        for (const text_bindings_t::binding_t& b : list.bindings())
            if (b.kind == text_bindings_t::kind_t::text ||
                b.kind == text_bindings_t::kind_t::font_only)
                if (auto* w = qobject_cast<QWidget*>(b.control.data())) faced.insert(w);
    };
    for (int a = 0; a < text_area_count; ++a) add_bound(form->Texts().area(text_area(a)));
    for (int d = 0; d < dialog_count; ++d) add_bound(form->Texts().window(dialog_id(d)));
    for (const face_only_t& window : face_only_controls)
        if (stop.widget->objectName() == QLatin1String(window.window))
            for (const char* name : window.controls)
                for (QWidget* w : stop.widget->findChildren<QWidget*>(QString::fromLatin1(name)))
                    faced.insert(w);
    std::vector<std::string> out;
    for (QWidget* w : faced) {
        const bool in_stop = w == stop.widget || stop.widget->isAncestorOf(w);
        if (!in_stop || !w->isVisibleTo(stop.widget) || w->font().family() == face) continue;
        const QString key = stop.language + " " + w->window()->objectName() + " " + w->objectName();
        if (told.contains(key)) continue;
        told.insert(key);
        out.push_back((stop.family + " " + stop.language + " " + stop.window + " " +
                       w->objectName() + ": " + w->font().family() + " instead of " + face)
                          .toStdString());
    }
    return out;
}

// The status panels of the OBD readings tab and of the freeze-frame window, and the first and
// last position of the texts they show among FuelSystemStatusTexts.
struct status_panel_t {
    const char* name;
    int first, last;
};
constexpr status_panel_t status_panels[] = {
    {"EditOBDReadFuelSystemStatus1", 0, fuel_system_state_count - 1},
    {"EditOBDReadFuelSystemStatus2", 0, fuel_system_state_count - 1},
    {"EditOBDReadCommSecAirStatus", first_secondary_air_text,
     first_secondary_air_text + secondary_air_state_count - 1},
    {"EditFuelSystemStatus1", 0, fuel_system_state_count - 1},
    {"EditFuelSystemStatus2", 0, fuel_system_state_count - 1},
    {"EditCommSecAirStatus", first_secondary_air_text,
     first_secondary_air_text + secondary_air_state_count - 1},
};

// Notes which status texts (their positions) the stop's status panels show, by language and
// panel.
void note_status_texts(const window_stop_t& stop, QMap<QString, QSet<int>>& shown) {
    for (const status_panel_t& p : status_panels) {
        auto* panel = stop.widget->findChild<QLabel*>(QString::fromLatin1(p.name));
        if (!panel || !stop.widget->isAncestorOf(panel) || !panel->isVisibleTo(stop.widget))
            continue;
        for (int i = 0; i < fuel_system_status_text_count; ++i)
            if (panel->text() == FuelSystemStatusTexts[i])
                shown[stop.language + " " + p.name].insert(i);
    }
}

class EveryWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryWindow, FitsInEveryLanguage) {
    program_folder_t scratch;  // the window saves its settings there
    window_tour_t tour;
    tour.program_folder = LANTERA_DATA_DIR;
    tour.families = {GetParam()};
    QSet<QString> windows;
    QSet<QString> languages;
    QSet<QString> told_scales;
    QSet<QString> told_faces;
    QMap<QString, QSet<int>> status_shown;
    QStringList errors;
    const QSize smallest_screen(frame_design::min_width, frame_design::min_height);
    EXPECT_TRUE(tour_windows(
        tour,
        [&](const window_stop_t& stop) {
            windows.insert(stop.window);
            languages.insert(stop.language);
            EXPECT_TRUE(stop.widget->isVisible()) << stop.window.toStdString();
            // Every stop is a window the program is made for, the whole window at 800 x 600
            // smaller than its layout's design among them: every text whole by its ink, and
            // under the smallest size only at the fit's last resort.
            test_support::report_layout_faults(
                test_support::window_layout_faults(
                    stop.widget, stop.family + " " + stop.language + " " + stop.window),
                10);
            // A dialog is no larger than the smallest screen and is placed whole on its own.
            if (qobject_cast<QDialog*>(stop.widget)) {
                const QRect outer = stop.widget->frameGeometry();
                EXPECT_TRUE(smallest_screen.expandedTo(outer.size()) == smallest_screen &&
                            stop.widget->screen()->availableGeometry().contains(outer))
                    << (stop.language + " " + stop.window).toStdString() << " at " << outer.x()
                    << "," << outer.y() << " " << outer.width() << "x" << outer.height();
            }
            test_support::report_layout_faults(foreign_faces(stop, told_faces), 10);
            note_status_texts(stop, status_shown);
            for (const ab_scaled_t* scale : stop.widget->findChildren<ab_scaled_t*>()) {
                const QStringList labels = scale->ScaleLabels();
                if (QSet<QString>(labels.begin(), labels.end()).size() == labels.size() ||
                    told_scales.contains(scale->objectName()))
                    continue;
                told_scales.insert(scale->objectName());
                ADD_FAILURE() << stop.window.toStdString() << " "
                              << scale->objectName().toStdString()
                              << " repeats a label: " << labels.join(' ').toStdString();
            }
        },
        &errors))
        << errors.join('\n').toStdString();
    // Every offered language has its files, so the walk shows each of them.
    for (const char* item :
         {"MenuEnglish", "MenuPolish", "MenuDeutsh", "MenuRussian", "MenuRomanian", "MenuThai"})
        EXPECT_TRUE(languages.contains(item)) << item;
    EXPECT_TRUE(windows.contains("MainForm 800x600"));
    EXPECT_TRUE(windows.contains("MainForm whole 800x600 OBD"));
    EXPECT_TRUE(windows.contains("MainForm whole 800x600 TabOBDReadings 5"));
    EXPECT_TRUE(windows.contains("MainForm whole 800x600 Theme2"));
    // Each status panel of both OBD windows showed every text of its family, in every language.
    for (const QString& language : languages)
        for (const status_panel_t& p : status_panels) {
            QSet<int> all;
            for (int i = p.first; i <= p.last; ++i) all.insert(i);
            EXPECT_EQ(status_shown.value(language + " " + p.name), all)
                << language.toStdString() << " " << p.name;
        }
    // The dialogs of connecting and of the Parameters tab are made in either family.
    for (dialog_id id :
         {dialog_id::CarDataForm, dialog_id::ChooseLastCOMForm, dialog_id::AutodetectCOMForm,
          dialog_id::ModifyValueForm, dialog_id::InjectorTypeConfigForm,
          dialog_id::InjectorsHeatingForm, dialog_id::ReserveGlassSettingsForm})
        EXPECT_TRUE(windows.contains(dialog_name(id))) << dialog_name(id);
}

INSTANTIATE_TEST_SUITE_P(Families, EveryWindow, ::testing::Values("duro", "pikar"));

}  // namespace
