#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn in code so they scale cleanly and need no files.

inline constexpr int clips_picture_count = 8;

// The reserve indicator of the down panel, 64 x 64: level 0 not on gas, 1 reserve, 2 to 5 a
// quarter to full; 6 and 7 (never produced by the controller) look like level 0.
QPixmap draw_clips_picture(int level);

// The check-engine lamp, 70 x 40: grey when off, orange when lit.
QPixmap draw_check_engine_picture(bool lit);

// The application icon at one size, and as an icon carrying the usual sizes.
QPixmap draw_application_icon(int size);
QIcon application_icon();

enum class caption_button { minimise, restore, close };

// A button of the full-screen caption bar, size x size, in its normal or hover look.
QPixmap draw_caption_button(caption_button button, bool hover, int size);
