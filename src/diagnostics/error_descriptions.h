// The texts of the two description windows: the descriptions of every OBD trouble code a
// language knows (its ".obd.txt" file without the code numbers) and the texts of the gas
// controller's own errors.
#pragma once

#include <QByteArray>
#include <QStringList>

#include "localization/text_id.h"

class lang_data_t;

// The trouble code whose description tells that a language has OBD descriptions (P0001): every
// language that ships descriptions must hold it, or its window stays as it was.
inline constexpr TextId obd_descriptions_marker = TextId(60001);

// One line per entry line of an OBD description file, without its first six characters (the
// five-digit code number and its separator), decoded from the language's charset. CR LF and LF
// line ends read alike; empty lines, comment lines ('#') and lines too short to hold an entry
// are skipped, so they never show as stray text.
QStringList obd_description_lines(const QByteArray& file_bytes, int charset);

// The texts 12057 to 12071 that the language holds, in ascending order of id (an id the
// language lacks leaves no line, an empty text an empty line).
QStringList controller_error_description_lines(const lang_data_t& lang);
