#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

// Font heights in this program are cell heights (ascent + descent in pixels), as the layout
// tables and the drawing code give them; Qt sizes fonts by their em. These are the only places
// that convert between the two.

// The pixel size that gives `font` a cell of `cell_height` pixels. A negative height is an em
// height already and is taken as it stands.
int font_pixel_size(const QFont& font, int cell_height);

// `font` resized to a cell of `cell_height` pixels (0 leaves it unchanged).
QFont font_with_cell_height(QFont font, int cell_height);

// The cell height of a font as it stands.
int font_cell_height(const QFont& font);

// The width of `text` on one line in `font`, as QFontMetrics gives it. The layout pass measures
// the same captions in the same few fonts over and over, so fonts sized in pixels (whose
// metrics do not depend on the screen) are measured once; the memory is dropped when the font
// database changes.
int text_advance(const QFont& font, const QString& text);
// The same for QFontMetrics::boundingRect(rect, flags, text).
QRect text_bounds(const QFont& font, const QRect& rect, int flags, const QString& text);

// Captions too long for their room in some language are drawn smaller rather than cut. These
// make `font` a pixel smaller at a time until `fits` holds or it reaches `min_pixels`; a font
// not sized in pixels comes back as it is.
QFont shrink_font_until(QFont font, const std::function<bool(const QFont&)>& fits,
                        int min_pixels = 6);
// ... until `text` takes at most `room` pixels on one line.
QFont shrink_font_to_width(QFont font, const QString& text, int room, int min_pixels = 6);
