// The window frame as a view module: its reset closes the link and returns the program to its
// state without a controller; its refresh keeps the caption, the check marks of the Port and
// OBD menus and the visibility of the OBD protocol items in step with the connection.
#pragma once

#include <QString>
#include <cstdint>

#include "shell/language_menu.h"
#include "shell/view_module.h"

class main_frame_module_t : public view_module_t {
  public:
    // Request bits.
    enum : std::uint32_t {
        RequestObdMenus = 0x01,
        RequestCaption = 0x04,
    };

    main_frame_module_t(TMainForm& form);

    void Init() override;   // InitMainFrame
    void Reset() override;  // ResetMainFrame

    // Makes the offered language items visible and sets the default language.
    void ShowLanguageMenus();

    language_menu_map_t LanguageMenuMap;

  protected:
    void RefreshPass() override;  // one pass of RefreshMainFrame

  private:
    void UpdateObdMenus();
    void CheckObdProtocol();
    void CheckOpenPort();
    void RepickMapTab();
};

// The window caption: the base caption, then the controller's type and version while one is
// connected, then the OBD interface's versions while one has answered. The revision letter is
// shown only when it is a printable character.
struct caption_parts_t {
    bool connected = false;
    std::uint8_t controller_type = 0;
    std::uint8_t controller_version = 0;
    bool obd_present = false;
    std::uint8_t obd_sw_version = 0;
    char obd_sw_revision = 0;
    std::uint8_t obd_hw_version = 0;
};
QString build_main_caption(const QString& base, const caption_parts_t& parts);
