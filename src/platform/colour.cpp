#include "platform/colour.h"

namespace {

// The classic desktop scheme the windows were designed against, indexed by system colour.
QColor system_colour(std::uint32_t index) {
    switch (index) {
        case 0x02:
            return QColor(0, 84, 227);  // active caption
        case 0x04:
            return QColor(240, 240, 240);  // menu
        case 0x05:
            return QColor(255, 255, 255);  // window
        case 0x08:
            return QColor(0, 0, 0);  // window text
        case 0x0D:
            return QColor(51, 153, 255);  // highlight
        case 0x0E:
            return QColor(255, 255, 255);  // highlight text
        case 0x0F:
            return QColor(240, 240, 240);  // button face
        case 0x10:
            return QColor(160, 160, 160);  // button shadow
        case 0x11:
            return QColor(109, 109, 109);  // grey text
        case 0x12:
            return QColor(0, 0, 0);  // button text
        case 0x14:
            return QColor(255, 255, 255);  // button highlight
        default:
            return QColor(0, 0, 0);
    }
}

}  // namespace

QColor to_qcolor(TColor c) {
    if (c.value & 0x80000000u) return system_colour(c.value & 0xFFu);
    return QColor(int(c.value & 0xFF), int((c.value >> 8) & 0xFF), int((c.value >> 16) & 0xFF));
}

TColor from_qcolor(const QColor& c) {
    return TColor(std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
                  (std::uint32_t(c.blue()) << 16));
}
