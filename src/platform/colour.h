#pragma once

#include <QColor>
#include <cstdint>

// A colour as the program's tables write it: 0x00BBGGRR (red in the low byte), or a system
// colour 0x80000000 | index. Kept as its own type so that a plain integer never reaches
// QColor's 0xAARRGGBB constructor by accident.
struct TColor {
    std::uint32_t value = 0;
    constexpr TColor() = default;
    constexpr explicit TColor(std::uint32_t v) : value(v) {}
    friend constexpr bool operator==(TColor a, TColor b) { return a.value == b.value; }
};

inline constexpr TColor clBlack{0x000000};
inline constexpr TColor clMaroon{0x000080};
inline constexpr TColor clGreen{0x008000};
inline constexpr TColor clOlive{0x008080};
inline constexpr TColor clNavy{0x800000};
inline constexpr TColor clPurple{0x800080};
inline constexpr TColor clTeal{0x808000};
inline constexpr TColor clGray{0x808080};
inline constexpr TColor clSilver{0xC0C0C0};
inline constexpr TColor clRed{0x0000FF};
inline constexpr TColor clLime{0x00FF00};
inline constexpr TColor clYellow{0x00FFFF};
inline constexpr TColor clBlue{0xFF0000};
inline constexpr TColor clFuchsia{0xFF00FF};
inline constexpr TColor clAqua{0xFFFF00};
inline constexpr TColor clWhite{0xFFFFFF};
// System colours, resolved by to_qcolor to fixed classic values.
inline constexpr TColor clActiveCaption{0x80000002};
inline constexpr TColor clMenu{0x80000004};
inline constexpr TColor clWindow{0x80000005};
inline constexpr TColor clWindowText{0x80000008};
inline constexpr TColor clHighlight{0x8000000D};
inline constexpr TColor clHighlightText{0x8000000E};
inline constexpr TColor clBtnFace{0x8000000F};
inline constexpr TColor clBtnShadow{0x80000010};
inline constexpr TColor clGrayText{0x80000011};
inline constexpr TColor clBtnText{0x80000012};
inline constexpr TColor clBtnHighlight{0x80000014};

// The one conversion from the program's colour values to Qt's.
QColor to_qcolor(TColor c);
// And back (alpha dropped).
TColor from_qcolor(const QColor& c);
