// Every window of the program as an installer meets it: the main window at three sizes and each
// dialog, for both controller families and in every shipped language, on the family's factory
// settings. Nothing leaves its parent, no control lies on another, every text fits, every
// instrument's scale tells its marks apart, and every dialog lies whole on the smallest screen the
// program is made for.
#include <gtest/gtest.h>

#include <QDialog>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include "layout/frame_layout.h"
#include "platform/ab_scaled.h"
#include "shell/dialogs.h"
#include "shell/program_folder.h"
#include "support/layout_faults.h"
#include "window_pictures/window_tour.h"

namespace {

class EveryWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryWindow, FitsInEveryLanguage) {
    program_folder_t scratch;  // the window saves its settings there
    window_tour_t tour;
    tour.program_folder = LANTERA_DATA_DIR;
    tour.families = {GetParam()};
    QSet<QString> windows;
    QSet<QString> languages;
    QSet<QString> told_scales;
    QStringList errors;
    const QSize smallest_screen(frame_design::min_width, frame_design::min_height);
    EXPECT_TRUE(tour_windows(
        tour,
        [&](const window_stop_t& stop) {
            windows.insert(stop.window);
            languages.insert(stop.language);
            EXPECT_TRUE(stop.widget->isVisible()) << stop.window.toStdString();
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
    // The dialogs of connecting and of the Parameters tab are made in either family.
    for (dialog_id id :
         {dialog_id::CarDataForm, dialog_id::ChooseLastCOMForm, dialog_id::AutodetectCOMForm,
          dialog_id::ModifyValueForm, dialog_id::InjectorTypeConfigForm,
          dialog_id::InjectorsHeatingForm, dialog_id::ReserveGlassSettingsForm})
        EXPECT_TRUE(windows.contains(dialog_name(id))) << dialog_name(id);
}

INSTANTIATE_TEST_SUITE_P(Families, EveryWindow, ::testing::Values("duro", "pikar"));

}  // namespace
