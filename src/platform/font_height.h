#pragma once

#include <QFont>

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
