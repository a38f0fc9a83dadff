/*
 * Builds the main window's rows in the settings table. Each part registers a load function and a
 * save function: the window's place and size, the full-screen rectangle, theme, tab, oscilloscope
 * and Advanced toggles, ports, language, the 3D view and the start-up actions. Rows are added in
 * the order loading must run them. State that several rows fill before anything acts on it, such
 * as the window placement and the 3D view's numbers, lives in shared objects that the rows capture
 * and that later step rows consume. LoadSettings loads the first_show rows, LoadDelayedSettings
 * loads the first_activation rows, and SaveSettings walks every row.
 */
#include "shell/app_settings.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "link/com_port.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "shell/com_port_forms.h"
#include "shell/connection.h"
#include "shell/language_menu.h"
#include "shell/main_form.h"
#include "shell/main_frame_module.h"
#include "shell/trash_form.h"

// The order must match settings_links_t::OscilloscopeChannels and the positions tested by
// oscilloscope_channel_restored, since add_later_parts pairs key, box and test by the same index.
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

// Index i pairs each key with links.AdvancedSections[i], so this order must match that array's.
const std::array<const char*, 4> advanced_keys = {"ShowCOI", "ShowISP", "ShowMF", "ShowMapGas"};

// Default limits span INT_MIN to INT_MAX, so read_setting never narrows these values.
constexpr setting_limits_t any_integer{};
// A stored port outside the dialog's range is clamped into it when read.
constexpr setting_limits_t port_limits{TChooseLastCOMForm::MinPort, TChooseLastCOMForm::MaxPort};
// The 3D view's own limits: the distance track bar, a full turn of the angles either way, and
// the mesh densities its fields accept.
constexpr setting_limits_t plot3d_distance_limits{4000, 20000};
constexpr setting_limits_t plot3d_angle_limits{-360, 360};
constexpr setting_limits_t plot3d_mesh_limits{50, 200};

// A control kept as its caption: the stored text, when it differs from the caption (as a whole
// text, case-sensitive), toggles the control once; any other text toggles once as well.
void restore_toggle(const caption_toggle_t& toggle, const QString& stored) {
    if (toggle && stored != toggle.caption()) toggle.toggle();
}

// Returns nothing while the control is not built, so saving keeps the stored key instead of
// overwriting it.
std::optional<QString> caption_of(const caption_toggle_t& toggle) {
    if (!toggle) return std::nullopt;
    return toggle.caption();
}

// Returns nothing for a missing box, so saving keeps the stored value.
std::optional<bool> checked_state(const QCheckBox* box) {
    if (!box) return std::nullopt;
    return box->isChecked();
}

// A null box is skipped, so a channel whose box is not built yet does nothing.
void check_box(const settings_links_t& links, QCheckBox* box) {
    if (!box) return;
    if (links.CheckBox)
        links.CheckBox(box);
    else
        box->setChecked(true);
}

// Falls back to the primary screen while the form has none, and to a 1024x768 rectangle at the
// origin when there is no screen at all.
QRect work_area_of(const TMainForm& form) {
    QScreen* screen = form.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// What lies between the window's outer edges and its client area: the frame the system adds
// and the menu bar.
QMargins around_client_of(const TMainForm& form) {
    const QRect outer = form.frameGeometry();
    // The client area's top-left is mapped to global coordinates so it compares with
    // frameGeometry. For example, an outer left of 100 and a client left of 108 give a left margin
    // of 8.
    const QRect client(form.ClientArea->mapToGlobal(QPoint(0, 0)), form.ClientArea->size());
    return QMargins(client.left() - outer.left(), client.top() - outer.top(),
                    outer.right() - client.right(), outer.bottom() - client.bottom());
}

// What the window's placement rows gather before the window is placed.
struct placement_t {
    QSize client;
    // Filled by the Left and Top rows. Left empty, main_window_placement centres the window on
    // that axis.
    std::optional<int> left, top;
    // Written by place_window. The full-screen edge rows use it for their computed defaults, so
    // they must load after the placement step.
    QRect outer;
};

void place_window(TMainForm& form, placement_t& place) {
    // The menu bar's height follows its font and texts; measured once it has taken them.
    if (QLayout* layout = form.layout()) layout->activate();
    place.outer = main_window_placement(place.client, around_client_of(form), work_area_of(form),
                                        place.left, place.top);
    form.SetOuterBounds(bounds_of(place.outer));
    // Run again so the children follow the size that SetOuterBounds gave the window.
    if (QLayout* layout = form.layout()) layout->activate();
}

// The window's place and size, the space-key switch and the full-screen rectangle. Returns the
// work that fits the client area again once the language has given the menu bar its font.
std::function<void()> add_window_keys(TMainForm& form, settings_table_t& t) {
    // Shared so the row lambdas and the returned refit work all see the same placement after this
    // function returns.
    auto place = std::make_shared<placement_t>();
    // Where the window lands when no place is stored: worked out from the stored size.
    auto centred = [&form, place] {
        // Width and Height are added before Left and Top, so place->client already holds the
        // loaded size when this default is computed.
        return main_window_placement(place->client, around_client_of(form), work_area_of(form), {},
                                     {});
    };
    t.integer(
        main_section, "Width", 800, window_extent_limits,
        [place](int v) { place->client.setWidth(v); },
        [&form]() -> std::optional<int> { return form.ClientArea->width(); });
    t.integer(
        main_section, "Height", 600, window_extent_limits,
        [place](int v) { place->client.setHeight(v); },
        [&form]() -> std::optional<int> { return form.ClientArea->height(); });
    // Left and Top save the outer rectangle's corner, while Width and Height save the client size;
    // main_window_placement takes them in the same way.
    t.integer(
         main_section, "Left", 0, screen_coordinate_limits, [place](int v) { place->left = v; },
         [&form]() -> std::optional<int> { return form.OuterGeometry().left(); })
        .computed_default = [centred] { return centred().left(); };
    t.integer(
         main_section, "Top", 0, screen_coordinate_limits, [place](int v) { place->top = v; },
         [&form]() -> std::optional<int> { return form.OuterGeometry().top(); })
        .computed_default = [centred] { return centred().top(); };
    // Added after the four placement rows in first_show, so the window is placed only once all
    // four have loaded.
    t.step(setting_phase::first_show, [&form, place] { place_window(form, *place); });

    t.flag(
        settings_section, "SpacePetrolLpgSwitch", true,
        [&form](bool on) { form.MenuAutoPetrolLPGSwitch->setChecked(on); },
        [&form]() -> std::optional<bool> { return form.MenuAutoPetrolLPGSwitch->isChecked(); });

    // The rectangle for leaving full-screen mode; without one, the window's own.
    bounds_t& before = form.PanelsState.BoundsBeforeFullScreen;
    // Each entry ties a key to a bounds_t member and to a function that derives that edge from
    // place->outer, so one loop adds all four rows. Right and bottom are left plus width and top
    // plus height, one past the last pixel: an outer left of 100 and width of 816 give 916.
    const struct {
        const char* key;
        int bounds_t::*edge;
        int (*of)(const QRect&);
        setting_limits_t limits;
    } edges[] = {
        {"Full Screen.LeftBefore", &bounds_t::left, [](const QRect& r) { return r.left(); },
         screen_coordinate_limits},
        {"Full Screen.TopBefore", &bounds_t::top, [](const QRect& r) { return r.top(); },
         screen_coordinate_limits},
        {"Full Screen.RightBefore", &bounds_t::right,
         [](const QRect& r) { return r.left() + r.width(); }, screen_edge_limits},
        {"Full Screen.BottomBefore", &bounds_t::bottom,
         [](const QRect& r) { return r.top() + r.height(); }, screen_edge_limits},
    };
    // These rows follow the placement step in first_show, so their computed defaults read the
    // rectangle the window was just given.
    for (const auto& e : edges) {
        t.integer(
             main_section, e.key, 0, e.limits,
             [&before, edge = e.edge](int v) { before.*edge = v; },
             [&before, edge = e.edge]() -> std::optional<int> { return before.*edge; })
            .computed_default = [place, of = e.of] { return of(place->outer); };
    }
    // The same placement again. add_main_window_settings queues it as a step after the language
    // row.
    return [&form, place] { place_window(form, *place); };
}

void add_later_parts(TMainForm& form, settings_table_t& t) {
    // The links are filled in by parts built later. While a link is empty, its rows skip loading,
    // and saving keeps the stored key.
    settings_links_t& links = form.SettingsLinks();
    t.text(
        scopes_section, "ButtonHeight", "<<",
        [&links](const QString& v) { restore_toggle(links.OscilloscopesParamHide, v); },
        [&links] { return caption_of(links.OscilloscopesParamHide); });
    for (std::size_t i = 0; i < advanced_keys.size(); ++i)
        t.text(
            advanced_section, advanced_keys[i], ">>",
            [&links, i](const QString& v) { restore_toggle(links.AdvancedSections[i], v); },
            [&links, i] { return caption_of(links.AdvancedSections[i]); });

    // No box is ever unchecked by loading, and at most four are checked.
    auto checked = std::make_shared<int>(0);
    // A step added before the channel rows in the same phase, so the count starts from zero each
    // time first_show loading runs.
    t.step(setting_phase::first_show, [checked] { *checked = 0; });
    for (int i = 0; i < oscilloscope_channel_count; ++i) {
        std::function<void(bool)> restore;
        // A channel that is not restored keeps an empty restore, so its row is still saved but
        // never applied.
        if (oscilloscope_channel_restored(i))
            restore = [&links, checked, i](bool on) {
                QCheckBox* box = links.OscilloscopeChannels[i];
                // A null box does not count toward the limit. For example, with five channels
                // stored on and all boxes present, the first four in key order are checked and the
                // fifth is left alone.
                if (!on || !box || *checked >= oscilloscope_channels_restored_at_most) return;
                check_box(links, box);
                ++*checked;
            };
        t.flag(scopes_section, oscilloscope_channel_keys[i], false, restore,
               [&links, i] { return checked_state(links.OscilloscopeChannels[i]); });
    }
    t.flag(
        scopes_section, "Mesh", false,
        [&links](bool on) {
            // A stored off is ignored, since loading only ever checks this box.
            if (on) check_box(links, links.OscilloscopesMesh);
        },
        [&links] { return checked_state(links.OscilloscopesMesh); });
    t.flag(
        scopes_section, "MinMax", false,
        [&links](bool on) {
            if (on) check_box(links, links.OscilloscopesMinMax);
        },
        [&links] { return checked_state(links.OscilloscopesMinMax); });
}

// Returns nothing when there is no SavePlot3D link, and passes on an empty result from the view
// itself.
std::optional<plot3d_settings_t> saved_plot3d(const settings_links_t& links) {
    if (!links.SavePlot3D) return std::nullopt;
    return links.SavePlot3D();
}

void add_plot3d(TMainForm& form, settings_table_t& t) {
    settings_links_t& links = form.SettingsLinks();
    // Collects every 3D row's value during first_activation; the final step hands them to the view
    // in one call.
    auto loaded = std::make_shared<plot3d_settings_t>();
    // The struct's member initialisers supply each key's default.
    const plot3d_settings_t defaults;
    const struct {
        const char* key;
        int plot3d_settings_t::*field;
        setting_limits_t limits;
    } numbers[] = {
        {"Width", &plot3d_settings_t::width, window_extent_limits},
        {"Height", &plot3d_settings_t::height, window_extent_limits},
        {"Distance", &plot3d_settings_t::distance, plot3d_distance_limits},
        {"Fi", &plot3d_settings_t::fi, plot3d_angle_limits},
        {"Theta", &plot3d_settings_t::theta, plot3d_angle_limits},
        {"MeshX", &plot3d_settings_t::mesh_x, plot3d_mesh_limits},
        {"MeshY", &plot3d_settings_t::mesh_y, plot3d_mesh_limits},
    };
    for (const auto& n : numbers) {
        // Each row's phase is set to first_activation, so these keys load with the delayed
        // settings rather than at the first showing.
        t.integer(
             plot3d_section, n.key, defaults.*n.field, n.limits,
             [loaded, field = n.field](int v) { (*loaded).*field = v; },
             [&links, field = n.field]() -> std::optional<int> {
                 // Each row asks the view for its whole state and picks its own field, so one save
                 // calls SavePlot3D once per 3D row.
                 const auto saved = saved_plot3d(links);
                 if (!saved) return std::nullopt;
                 return (*saved).*field;
             })
            .phase = setting_phase::first_activation;
    }
    t.text(
         plot3d_section, "ShowHide", defaults.show_hide,
         [loaded](const QString& v) { loaded->show_hide = v; },
         [&links]() -> std::optional<QString> {
             const auto saved = saved_plot3d(links);
             if (!saved) return std::nullopt;
             return saved->show_hide;
         })
        .phase = setting_phase::first_activation;
    // Added after every 3D row, so loaded is complete when it runs. Without a LoadPlot3D link, the
    // values are read and then dropped.
    t.step(setting_phase::first_activation, [&links, loaded] {
        if (links.LoadPlot3D) links.LoadPlot3D(*loaded);
    });
}

}  // namespace

QRect main_window_placement(QSize client, QMargins around_client, QRect work_area,
                            std::optional<int> stored_left, std::optional<int> stored_top) {
    // In 64 bits: the stored size is limited, but what the system adds to it is not.
    const auto limited = [](long long outer, int room) {
        // std::max(room, 0) keeps the upper bound no lower than the lower bound for an empty work
        // area, as std::clamp requires.
        return static_cast<int>(std::clamp<long long>(outer, 0, std::max(room, 0)));
    };
    // Example: a client of 800x600 with margins of 8, 30, 8, 8 in a 1920x1040 work area gives w
    // 816 and h 638.
    const int w = limited(0LL + client.width() + around_client.left() + around_client.right(),
                          work_area.width());
    const int h = limited(0LL + client.height() + around_client.top() + around_client.bottom(),
                          work_area.height());
    // As the settings always had it: centred in the work area's size, not offset by its origin.
    const int default_left = std::max(work_area.left(), (work_area.width() - w) / 2);
    // Continuing the example with the work area at (0,40), size 1920x1000: the default left is
    // (1920-816)/2 = 552; the default top is max(40, (1000-638)/2 = 181) = 181.
    const int default_top = std::max(work_area.top(), (work_area.height() - h) / 2);
    const int left = std::max(work_area.left(), stored_left.value_or(default_left));
    const int top = std::max(work_area.top(), stored_top.value_or(default_top));
    return QRect(left, top, w, h);
}

void add_main_window_settings(TMainForm& form, settings_table_t& t) {
    PanelsState_t& state = form.PanelsState;

    // Called first so the placement rows are the first in the table. The refit work it returns is
    // queued later as a step.
    const std::function<void()> refit_window = add_window_keys(form, t);
    t.integer(
        theme_section, "Theme", 2, any_integer,
        [&form](int theme) { form.SelectTheme(theme); },  // 0, 1 or 2; others select nothing
        [&form]() -> std::optional<int> {
            // Saves the checked action's position in ThemeItems. With no action checked, nothing
            // is returned and the stored theme stays as it is.
            const int theme = form.ThemeItems->actions().indexOf(form.ThemeItems->checkedAction());
            if (theme < 0) return std::nullopt;
            return theme;
        });
    t.text(
        main_section, "LastTab", "TabParameters", [&form](const QString& v) { form.ShowTab(v); },
        [&form]() -> std::optional<QString> { return form.GetShownTabName(); });
    // Its rows fall between LastTab and Last Port in load order.
    add_later_parts(form, t);
    t.integer(
        ports_section, "Last Port", 8, port_limits, [&form](int v) { form.SetLastPort(v); },
        [&form]() -> std::optional<int> { return form.GetLastPort(); });
    // The empty def is never used, since computed_default supplies DefaultLanguageName both when
    // reading and when writing a missing key.
    t.text(
         ports_section, "Language", QString(), [&form](const QString& v) { form.LoadLanguage(v); },
         [&form] { return form.LanguageToSave(); })
        .computed_default = [] { return QString::fromLatin1(DefaultLanguageName); };
    // Runs after the language row, so the menu bar has its final font and height when the window
    // is fitted again.
    t.step(setting_phase::first_show, refit_window);

    add_plot3d(form, t);
    // Start-up actions not yet carried out are still the user's settings: a save right after
    // start-up must not turn them off.
    t.flag(
         main_section, "Full Screen.On", false,
         [&state](bool on) {
             // A stored off leaves StartupActions unchanged.
             if (on) state.StartupActions |= StartupFullScreen;
         },
         [&form, &state]() -> std::optional<bool> {
             return form.MenuFullScreenMode->isChecked() ||
                    (state.StartupActions & StartupFullScreen);
         })
        .phase = setting_phase::first_activation;
    // Added between Full Screen.On and Current Port, so every delayed load queues the connect
    // action before the port row stores its port.
    t.step(setting_phase::first_activation, [&state] { state.StartupActions |= StartupConnect; });
    // Only the low 9 bits are kept, whatever the number.
    t.integer(
         ports_section, "Current Port", 1, any_integer,
         [&state](int port) {
             state.StartupActions = with_startup_port(state.StartupActions, port);
         },
         [&state]() -> std::optional<int> {
             // While the connect action is still queued, the port taken from the file is saved;
             // afterwards, the port number com_port() reports.
             if (state.StartupActions & StartupConnect) return startup_port(state.StartupActions);
             return com_port().port_number();
         })
        .phase = setting_phase::first_activation;
}

void LoadSettings(TMainForm& form, ini_file& ini) {
    // Loads only the rows in the first_show phase, in table order.
    form.SettingsKeys().load(ini, setting_phase::first_show);
}

void LoadDelayedSettings(TMainForm& form, ini_file& ini) {
    // Loads only the rows in the first_activation phase, in table order.
    form.SettingsKeys().load(ini, setting_phase::first_activation);
}

bool SaveSettings(TMainForm& form, ini_file& ini, QString* error) {
    // Rows are written into the in-memory ini first; ini.save then writes the file and reports
    // failure through error.
    form.SettingsKeys().save(ini);
    return ini.save(error);
}

void save_settings_reporting(TMainForm& form) {
    // A non-empty SettingsLoadError means reading failed at start-up, so nothing is written over
    // the file.
    if (!TrashForm || !TrashForm->SettingsLoadError().isEmpty()) return;
    ini_file& ini = TrashForm->GetSettings();
    QString error;
    if (!SaveSettings(form, ini, &error)) show_operation_failed(form.LocalizedTexts, error);
}
