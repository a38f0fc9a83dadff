/*
 * Holds the fuel-system and secondary-air status texts as three parallel tables: the fixed English
 * texts, the live QString array that formatting code reads, and each position's id in the language
 * table. fill_fuel_system_status_texts rebuilds the live array from a lookup and falls back to the
 * English text one position at a time, so it can run again each time a language is applied.
 */
#include "diagnostics/obd_texts.h"

namespace {

const char* const english_texts[fuel_system_status_text_count] = {
    "Open loop due to insufficient engine temperature",
    "Closed loop, using oxygen sensor feetback to determine fuel mix",
    "Open loop due to engine load OR fuel cut due to desacceleration",
    "Open loop due to system failure",
    "Closed loop, using at least one ox sensor, but there is a fault in the feetback system",
    "Upstream of catalytic converter",
    "Downstream of catalytic converter",
    "From the outside atmosphere or off",
    "",
};

}  // namespace

// Starts as the English texts, so status texts read correctly before any language has been
// applied.
QString FuelSystemStatusTexts[fuel_system_status_text_count] = {
    english_texts[0], english_texts[1], english_texts[2], english_texts[3], english_texts[4],
    english_texts[5], english_texts[6], english_texts[7], english_texts[8],
};

const std::uint16_t FuelSystemStatusTextIds[fuel_system_status_text_count] = {
    20179, 20180, 20181, 20182, 20183, 20184, 20185, 20186, 0,
};

QString default_fuel_system_status_text(int position) {
    // An out-of-range position gives an empty QString instead of reading past the table.
    if (position < 0 || position >= fuel_system_status_text_count) return {};
    return QString::fromLatin1(english_texts[position]);
}

void fill_fuel_system_status_texts(
    const std::function<std::optional<QString>(std::uint16_t)>& lookup) {
    for (int i = 0; i < fuel_system_status_text_count; ++i) {
        std::optional<QString> text;
        // An id of 0 or an empty lookup function skips the lookup, so the English text stays, as
        // it does when the lookup returns nullopt.
        if (FuelSystemStatusTextIds[i] != 0 && lookup) text = lookup(FuelSystemStatusTextIds[i]);
        FuelSystemStatusTexts[i] = text ? *text : default_fuel_system_status_text(i);
    }
}
