// The settings file app.ini: the state of the user interface between runs (the main window's
// place, the full-screen rectangle, the shown tab, theme, language, ports, the choices on the
// Oscilloscopes and Advanced tabs and the 3D view). Loading sets controls or runs their
// handlers, so every dependent view follows as if the user had made the choice. The keys are
// the rows of the main window's settings table (app_settings_table.h); a part of the window
// that keeps something adds its rows there, where it builds its controls.
#pragma once

#include <QCheckBox>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "shell/app_settings_table.h"

class TMainForm;
class ini_file;

// A control whose state is kept as its caption ("<<" / ">>"): loading runs its handler once when
// the stored caption differs from the current one.
struct caption_toggle_t {
    std::function<QString()> caption;
    std::function<void()> toggle;
    explicit operator bool() const { return caption && toggle; }
};

// The 3D view window's stored state.
struct plot3d_settings_t {
    int width = 497;
    int height = 580;
    int distance = 18000;
    int fi = 45;
    int theta = 45;
    int mesh_x = 100;
    int mesh_y = 100;
    QString show_hide = ">>";
};

// Oscilloscope channel boxes in the order the settings keep them.
constexpr int oscilloscope_channel_count = 22;
// The two lambda channels (positions 4 and 5) are stored but not restored.
constexpr bool oscilloscope_channel_restored(int channel) {
    return channel != 4 && channel != 5;
}
// At most this many channel boxes are checked by loading.
constexpr int oscilloscope_channels_restored_at_most = 4;

// What the parts of the window built later give the settings file. A part that is not there
// yet is skipped when loading, and its stored keys are kept when saving.
struct settings_links_t {
    // ButtonTabOscilloscopesParamHide.
    caption_toggle_t OscilloscopesParamHide;
    // LabelAdvancedCOIShow, LabelAdvancedISPShow, LabelAdvancedMFShow, LabelAdvancedMapGasShow
    // with their section title handlers.
    std::array<caption_toggle_t, 4> AdvancedSections;
    // The channel boxes: pressure, engine speed, gas temperature, reducer temperature,
    // lambda 1, lambda 2, petrol injection time 1-8, gas injection time 1-8.
    std::array<QPointer<QCheckBox>, oscilloscope_channel_count> OscilloscopeChannels;
    // CheckBoxTabOscilloscopesPlotSetMesh and CheckBoxTabOscilloscopesPlotSetMinMax.
    QPointer<QCheckBox> OscilloscopesMesh;
    QPointer<QCheckBox> OscilloscopesMinMax;
    // Checks a box and runs its click handler; unset: the box is only checked.
    std::function<void(QCheckBox*)> CheckBox;
    // The port dialog's highest port.
    std::function<int()> GetLastPort;
    std::function<void(int)> SetLastPort;
    // The 3D view window: applies what was loaded (size, distance, angles, mesh, the settings
    // toggle) and tells what to save (nothing once the window is gone).
    std::function<void(const plot3d_settings_t&)> LoadPlot3D;
    std::function<std::optional<plot3d_settings_t>()> SavePlot3D;
};

// Key names of the oscilloscope channel boxes.
extern const std::array<const char*, oscilloscope_channel_count> oscilloscope_channel_keys;

// The main window's outer rectangle at start-up: the stored client size (w x h wanted) plus
// what lies around the client area (the frame and the menu bar), no larger than the work area;
// left and top are the stored ones (or centred) but not above or left of the work area.
QRect main_window_placement(QSize client, QMargins around_client, QRect work_area,
                            std::optional<int> stored_left, std::optional<int> stored_top);

// Adds the main window's keys to its settings table, in the order they are loaded.
void add_main_window_settings(TMainForm& form, settings_table_t& table);

// At the main window's first showing, after the modules were reset.
void LoadSettings(TMainForm& form, ini_file& ini);
// At its first activation; queues the start-up actions and ends by saving everything.
void LoadDelayedSettings(TMainForm& form, ini_file& ini);
// Writes every key and the file; false (with *error set) when the file cannot be written.
bool SaveSettings(TMainForm& form, ini_file& ini, QString* error = nullptr);

// SaveSettings on the settings file of the resource form, telling the user when the file cannot
// be written. Nothing is written when the file could not be read at start-up, so a file that
// is there but unreadable is not replaced.
void save_settings_reporting(TMainForm& form);
