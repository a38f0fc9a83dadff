// The three flag words of the main window: what changed since the last refresh pass, what the
// current timer tick has read, and what the first ticks still have to do.
#pragma once

#include <cstdint>

// ChangeFlags: raised by whoever changes what the views show, handed to every module and
// mirroring dialog by RefreshPanels, then cleared.
enum : std::uint32_t {
    ChangeReload = 0x0001,        // reload every view from the parameter image
    ChangeLinkLost = 0x0002,      // the controller link was lost
    ChangeImageRead = 0x0004,     // the whole image was read from the controller
    ChangeObdConnected = 0x0008,  // the OBD link was found after a protocol choice
    ChangeObdLost = 0x0010,       // the OBD link was lost
    ChangeObdReset = 0x0020,      // the OBD side was reset or restarted
    ChangeFirstShow = 0x0100,     // the main window is shown for the first time
    ChangeTab = 0x0200,           // a tab switch is asked for; a module may veto it
    ChangeTabShown = 0x0400,      // another tab page has just been shown
    ChangeLanguage = 0x0800,      // another language was applied
    ChangeTheme = 0x1000,         // another colour theme was applied
};

// LiveFlags: what the current tick has read; cleared after the live ticks.
enum : std::uint32_t {
    LiveDataRead = 0x01,       // the live-data record was read successfully
    LiveObdPolled = 0x02,      // this tick was an OBD turn
    LiveMappingSample = 0x08,  // a mapping pressure sample was read successfully
};

// StartupActions: queued at the first activation, served one per tick by the first ticks.
enum : std::uint16_t {
    StartupFullScreen = 0x0001,  // enter full-screen mode
    StartupConnect = 0x0002,     // connect silently to the stored port
};
// The stored port number, 9 bits.
constexpr int startup_port_shift = 2;
constexpr std::uint16_t startup_port_mask = 0x1FF << startup_port_shift;

constexpr int startup_port(std::uint16_t actions) {
    return (actions & startup_port_mask) >> startup_port_shift;
}
// Only the low 9 bits of the port are kept; the other action bits stay as they are.
constexpr std::uint16_t with_startup_port(std::uint16_t actions, int port) {
    return static_cast<std::uint16_t>(
        (actions & ~startup_port_mask) |
        ((static_cast<unsigned>(port) & 0x1FF) << startup_port_shift));
}
