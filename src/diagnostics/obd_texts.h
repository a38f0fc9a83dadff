// Texts of the decoded fuel-system status (PID 0x03) and secondary-air status (PID 0x12). They
// start as the English texts and are refilled from the language table whenever a language is
// applied; a language that lacks one keeps the English text.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Positions 0-4: fuel-system status bits 0-4; 5-7: secondary-air status bits 0-2; 8: the text of
// a value with none of those bits set.
constexpr int fuel_system_status_text_count = 9;
constexpr int fuel_system_state_count = 5;
constexpr int secondary_air_state_count = 3;
constexpr int first_secondary_air_text = fuel_system_state_count;
extern QString FuelSystemStatusTexts[fuel_system_status_text_count];
// The language table's text id of each position (0: no text in the table).
extern const std::uint16_t FuelSystemStatusTextIds[fuel_system_status_text_count];

QString default_fuel_system_status_text(int position);
// Fills every position from lookup(text id), the English text where lookup has none.
void fill_fuel_system_status_texts(
    const std::function<std::optional<QString>(std::uint16_t)>& lookup);
