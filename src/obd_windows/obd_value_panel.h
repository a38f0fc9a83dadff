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
