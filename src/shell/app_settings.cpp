#include "shell/app_settings.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>

#include "link/com_port.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "shell/language_menu.h"
#include "shell/main_form.h"
#include "shell/main_frame_module.h"
#include "shell/trash_form.h"

const std::array<const char*, oscilloscope_channel_count> oscilloscope_channel_keys = {
    "Pressure",        "Revolutions",     "GasTemp",         "ReductorTemp",    "Lambda1",
    "Lambda2",         "Injector1Petrol", "Injector2Petrol", "Injector3Petrol", "Injector4Petrol",
    "Injector5Petrol", "Injector6Petrol", "Injector7Petrol", "Injector8Petrol", "Injector1LPG",
    "Injector2LPG",    "Injector3LPG",    "Injector4LPG",    "Injector5LPG",    "Injector6LPG",
    "Injector7LPG",    "Injector8LPG",
};

namespace {

const QString main_section = "Duro.Main Form";
const QString settings_section = "Duro.Settings";
const QString scopes_section = "Duro.Oscilloscopes";
const QString advanced_section = "Duro.Advanced";
const QString plot3d_section = "Duro.Plot3D Form";
const QString theme_section = "Main Form";
const QString ports_section = "Settings";

const std::array<const char*, 4> advanced_keys = {"ShowCOI", "ShowISP", "ShowMF", "ShowMapGas"};

std::optional<int> read_optional(const ini_file& ini, const QString& section, const QString& key) {
    const int value = ini.read_integer(section, key, INT_MIN);
    if (value == INT_MIN) return std::nullopt;
    return value;
}

void restore_toggle(const caption_toggle_t& toggle, const ini_file& ini, const QString& section,
                    const QString& key, const QString& def) {
    if (!toggle) return;
    // Compared as a whole text, case-sensitive: any other stored text toggles once as well.
    if (ini.read_string(section, key, def) != toggle.caption()) toggle.toggle();
}

void check_box(const settings_links_t& links, QCheckBox* box) {
    if (!box) return;
    if (links.CheckBox)
        links.CheckBox(box);
    else
        box->setChecked(true);
}

// A key whose owner is not built yet keeps its stored value; a missing one gets its default.
void keep_or_default(ini_file& ini, const QString& section, const QString& key,
                     const QString& def) {
    if (!ini.value_exists(section, key)) ini.write_string(section, key, def);
}

QRect work_area_of(const TMainForm& form) {
    QScreen* screen = form.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QMargins frame_margins_of(const TMainForm& form) {
    const QRect outer = form.frameGeometry();
    const QRect inner = form.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

}  // namespace

QRect main_window_placement(QSize client, QMargins frame, QRect work_area,
                            std::optional<int> stored_left, std::optional<int> stored_top) {
    const int outer_width = client.width() + frame.left() + frame.right();
    const int outer_height = client.height() + frame.top() + frame.bottom();
    const int w = std::min(outer_width, work_area.width());
    const int h = std::min(outer_height, work_area.height());
    // As the settings always had it: centred in the work area's size, not offset by its origin.
    const int default_left = std::max(work_area.left(), (work_area.width() - w) / 2);
    const int default_top = std::max(work_area.top(), (work_area.height() - h) / 2);
    const int left = std::max(work_area.left(), stored_left.value_or(default_left));
    const int top = std::max(work_area.top(), stored_top.value_or(default_top));
    return QRect(left, top, w, h);
}

void LoadSettings(TMainForm& form, ini_file& ini) {
    PanelsState_t& state = form.PanelsState;
    settings_links_t& links = form.SettingsLinks();

    // The window's place: outer bounds, so a frame that the system adds is counted in.
    const QSize client(ini.read_integer(main_section, "Width", 800),
                       ini.read_integer(main_section, "Height", 600));
    const QMargins frame = frame_margins_of(form);
    const QRect outer = main_window_placement(client, frame, work_area_of(form),
                                              read_optional(ini, main_section, "Left"),
                                              read_optional(ini, main_section, "Top"));
    form.move(outer.topLeft());
    form.resize(std::max(1, outer.width() - frame.left() - frame.right()),
                std::max(1, outer.height() - frame.top() - frame.bottom()));

    form.MenuAutoPetrolLPGSwitch->setChecked(
        ini.read_bool(settings_section, "SpacePetrolLpgSwitch", true));

    bounds_t& before = state.BoundsBeforeFullScreen;
    before.left = ini.read_integer(main_section, "Full Screen.LeftBefore", outer.left());
    before.top = ini.read_integer(main_section, "Full Screen.TopBefore", outer.top());
    before.right =
        ini.read_integer(main_section, "Full Screen.RightBefore", outer.left() + outer.width());
    before.bottom =
        ini.read_integer(main_section, "Full Screen.BottomBefore", outer.top() + outer.height());

    const int theme = ini.read_integer(theme_section, "Theme", 2);
    if (theme >= 0 && theme <= 2) form.SelectTheme(theme);

    form.ShowTab(ini.read_string(main_section, "LastTab", "TabParameters"));

    restore_toggle(links.OscilloscopesParamHide, ini, scopes_section, "ButtonHeight", "<<");
    for (std::size_t i = 0; i < advanced_keys.size(); ++i)
        restore_toggle(links.AdvancedSections[i], ini, advanced_section, advanced_keys[i], ">>");

    // No box is ever unchecked by loading, and at most four are checked.
    int checked = 0;
    for (int i = 0; i < oscilloscope_channel_count; ++i) {
        if (!oscilloscope_channel_restored(i)) continue;
        if (!ini.read_bool(scopes_section, oscilloscope_channel_keys[i], false)) continue;
        if (checked >= oscilloscope_channels_restored_at_most) break;
        if (!links.OscilloscopeChannels[i]) continue;
        check_box(links, links.OscilloscopeChannels[i]);
        ++checked;
    }
    if (ini.read_bool(scopes_section, "Mesh", false)) check_box(links, links.OscilloscopesMesh);
    if (ini.read_bool(scopes_section, "MinMax", false)) check_box(links, links.OscilloscopesMinMax);

    form.SetLastPort(ini.read_integer(ports_section, "Last Port", 8));

    // The language last: a language that cannot be read ends the loading here.
    const QString language =
        ini.read_string(ports_section, "Language", QString::fromLatin1(DefaultLanguageName));
    for (const language_menu_entry_t& entry : form.MainFrame().LanguageMenuMap) {
        if (QString::fromLatin1(entry.base_name) == language) {
            form.MenuLangClick(entry.item);
            break;
        }
    }
}

void LoadDelayedSettings(TMainForm& form, ini_file& ini) {
    settings_links_t& links = form.SettingsLinks();
    if (links.LoadPlot3D) {
        plot3d_settings_t s;
        s.width = ini.read_integer(plot3d_section, "Width", s.width);
        s.height = ini.read_integer(plot3d_section, "Height", s.height);
        s.distance = ini.read_integer(plot3d_section, "Distance", s.distance);
        s.fi = ini.read_integer(plot3d_section, "Fi", s.fi);
        s.theta = ini.read_integer(plot3d_section, "Theta", s.theta);
        s.mesh_x = ini.read_integer(plot3d_section, "MeshX", s.mesh_x);
        s.mesh_y = ini.read_integer(plot3d_section, "MeshY", s.mesh_y);
        s.show_hide = ini.read_string(plot3d_section, "ShowHide", s.show_hide);
        links.LoadPlot3D(s);
    }

    std::uint16_t& actions = form.PanelsState.StartupActions;
    if (ini.read_bool(main_section, "Full Screen.On", false)) actions |= StartupFullScreen;
    actions |= StartupConnect;
    actions = with_startup_port(actions, ini.read_integer(ports_section, "Current Port", 1));
}

bool SaveSettings(TMainForm& form, ini_file& ini, QString* error) {
    const PanelsState_t& state = form.PanelsState;
    const settings_links_t& links = form.SettingsLinks();

    const QRect client = form.geometry();
    const QRect outer = form.frameGeometry();
    ini.write_integer(main_section, "Width", client.width());
    ini.write_integer(main_section, "Height", client.height());
    ini.write_integer(main_section, "Top", outer.top());
    ini.write_integer(main_section, "Left", outer.left());
    ini.write_string(main_section, "LastTab", form.GetShownTabName());
    ini.write_bool(settings_section, "SpacePetrolLpgSwitch",
                   form.MenuAutoPetrolLPGSwitch->isChecked());
    // Start-up actions not yet carried out are still the user's settings: a save right after
    // start-up must not turn them off.
    ini.write_bool(
        main_section, "Full Screen.On",
        form.MenuFullScreenMode->isChecked() || (state.StartupActions & StartupFullScreen));
    ini.write_integer(main_section, "Full Screen.LeftBefore", state.BoundsBeforeFullScreen.left);
    ini.write_integer(main_section, "Full Screen.TopBefore", state.BoundsBeforeFullScreen.top);
    ini.write_integer(main_section, "Full Screen.RightBefore", state.BoundsBeforeFullScreen.right);
    ini.write_integer(main_section, "Full Screen.BottomBefore",
                      state.BoundsBeforeFullScreen.bottom);

    ini.write_integer(ports_section, "Last Port", form.GetLastPort());
    ini.write_integer(ports_section, "Current Port",
                      (state.StartupActions & StartupConnect) ? startup_port(state.StartupActions)
                                                              : com_port().port_number());
    for (const language_menu_entry_t& entry : form.MainFrame().LanguageMenuMap)
        if (entry.item->isChecked())
            ini.write_string(ports_section, "Language", QString::fromLatin1(entry.base_name));

    if (links.OscilloscopesParamHide)
        ini.write_string(scopes_section, "ButtonHeight", links.OscilloscopesParamHide.caption());
    else
        keep_or_default(ini, scopes_section, "ButtonHeight", "<<");
    for (int i = 0; i < oscilloscope_channel_count; ++i) {
        if (QCheckBox* box = links.OscilloscopeChannels[i])
            ini.write_bool(scopes_section, oscilloscope_channel_keys[i], box->isChecked());
        else
            keep_or_default(ini, scopes_section, oscilloscope_channel_keys[i], "0");
    }
    if (links.OscilloscopesMesh)
        ini.write_bool(scopes_section, "Mesh", links.OscilloscopesMesh->isChecked());
    else
        keep_or_default(ini, scopes_section, "Mesh", "0");
    if (links.OscilloscopesMinMax)
        ini.write_bool(scopes_section, "MinMax", links.OscilloscopesMinMax->isChecked());
    else
        keep_or_default(ini, scopes_section, "MinMax", "0");
    for (std::size_t i = 0; i < advanced_keys.size(); ++i) {
        if (links.AdvancedSections[i])
            ini.write_string(advanced_section, advanced_keys[i],
                             links.AdvancedSections[i].caption());
        else
            keep_or_default(ini, advanced_section, advanced_keys[i], ">>");
    }

    const QList<QAction*> themes = form.ThemeItems->actions();
    for (int i = 0; i < themes.size(); ++i) {
        if (themes[i]->isChecked()) {
            ini.write_integer(theme_section, "Theme", i);
            break;
        }
    }

    const plot3d_settings_t plot3d = links.SavePlot3D ? links.SavePlot3D() : plot3d_settings_t{};
    auto plot3d_int = [&](const char* key, int value) {
        if (links.SavePlot3D)
            ini.write_integer(plot3d_section, key, value);
        else
            keep_or_default(ini, plot3d_section, key, QString::number(value));
    };
    plot3d_int("Width", plot3d.width);
    plot3d_int("Height", plot3d.height);
    plot3d_int("Distance", plot3d.distance);
    plot3d_int("Fi", plot3d.fi);
    plot3d_int("Theta", plot3d.theta);
    plot3d_int("MeshX", plot3d.mesh_x);
    plot3d_int("MeshY", plot3d.mesh_y);
    if (links.SavePlot3D)
        ini.write_string(plot3d_section, "ShowHide", plot3d.show_hide);
    else
        keep_or_default(ini, plot3d_section, "ShowHide", plot3d.show_hide);

    return ini.save(error);
}

void save_settings_reporting(TMainForm& form) {
    if (!TrashForm || !TrashForm->SettingsLoadError().isEmpty()) return;
    ini_file& ini = TrashForm->GetSettings();
    QString error;
    if (!SaveSettings(form, ini, &error))
        message_box(QString("Unable to write to %1\n%2").arg(ini.path(), error), "Lantera",
                    MB_OK | MB_ICONERROR);
}
