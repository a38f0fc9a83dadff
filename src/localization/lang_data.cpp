/*
 * Looks up texts by id and decodes them, and the font name, from the table's charset.
 */
#include "localization/lang_data.h"

#include "platform/code_page.h"

const QByteArray& lang_data_t::text(TextId id) const {
    // A shared static empty array answers missing ids by reference.
    static const QByteArray empty;
    auto it = texts.find(id.value());
    return it == texts.end() ? empty : it->second;
}

bool lang_data_t::has_text(TextId id) const {
    return texts.count(id.value()) != 0;
}

QString lang_data_t::decoded(TextId id) const {
    return decode_code_page(text(id), charset);
}

QString lang_data_t::decoded_font_name() const {
    return decode_code_page(font_name, charset);
}
