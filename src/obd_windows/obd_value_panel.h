// The read-only value displays of the OBD windows: a sunken panel on a light grey ground whose
// caption is the value, in bold Arial of the value's colour.
#pragma once

#include <QFont>
#include <QString>

#include "platform/colour.h"

class QLabel;
class QWidget;

// The colour of the air flow rate.
inline constexpr TColor obd_orange{0x0080FF};

// wide: a status text or the VIN, left-aligned; otherwise a number, centred.
QLabel* make_obd_value_panel(QWidget* parent, const QString& name, TColor colour, bool wide,
                             TColor ground = TColor(0xE4E4E4));

// Arial, bold or not, with a cell of `cell_height` pixels: the font of the OBD windows.
QFont obd_arial(int cell_height, bool bold);

// Fits a wide panel's text (a status text or the VIN) to the panel, in the panel's face: a cell
// of `cell` pixels on one line where the text fits so, otherwise the larger of a smaller size on
// one line and on two, below the smallest size only where neither fits there. A status text's end
// says what matters (that a fault is in the system), so it is never cut off.
void fit_obd_text(QLabel* panel, int cell);
