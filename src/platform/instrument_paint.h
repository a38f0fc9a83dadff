#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// Drawing pieces shared by the instrument controls.

// A raised or sunken edge of `width` pixels inside r, in a lighter and a darker shade of the
// face: light top-left and dark bottom-right when raised, the other way round when sunken.
void draw_bevel(QPainter& p, const QRect& r, int width, bool raised, const QColor& face);

// A band of `width` pixels of one colour just inside r.
void draw_band(QPainter& p, const QRect& r, int width, const QColor& colour);

// The colour of disabled text on a face.
QColor disabled_text_colour();
