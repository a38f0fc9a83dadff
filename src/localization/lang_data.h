#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

#include "localization/text_id.h"

// Windows font charset number meaning "no particular charset"; a language whose main file
// gives no charset number keeps it (its texts then read as code page 1252).
inline constexpr int default_charset = 1;

// The text table of one language: the texts by id, as bytes in the language's code page,
// and the font the language's texts are shown in.
class lang_data_t {
  public:
    // The text of an id; an id the table does not hold gives an empty text. The table is left
    // as it is, so has_text keeps answering for the files alone.
    const QByteArray& text(TextId id) const;
    bool has_text(TextId id) const;

    // The same, converted from the language's code page for display.
    QString decoded(TextId id) const;
    QString decoded_font_name() const;

    std::map<std::uint32_t, QByteArray> texts;
    int charset = default_charset;  // applied to fonts as its low byte
    QByteArray font_name;
};
