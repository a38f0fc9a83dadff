// The gas controller's own faults and the gas-injector test, read from the live record: the
// current and the history error word turn into messages, one per set bit in a fixed order of
// priority; the injector test switches single gas injectors off and on through a 16-bit mask.
//
// A listing works on the live record's copy of a word: snapshot, one message per set bit (each
// clears its bit), restore. The next live poll overwrites whatever a listing or a click changed.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The message texts of the current language, in the order 12057 to 12067, 12069, 12071, 12070
// (filled whenever a language is applied).
constexpr int controller_error_text_count = 14;
extern std::array<QString, controller_error_text_count> ControllerErrorTexts;
// The message of a set bit without a text of its own, "%1" standing for the bit's number
// counted from 1 (text 20282, filled with the others).
extern QString ControllerErrorFallbackText;

// The order in which the bits of an error word are given out.
inline constexpr std::array<int, 16> error_bit_order = {0, 1, 2,  3,  4,  5,  6,  7,
                                                        9, 8, 10, 11, 12, 13, 14, 15};

bool has_errors();
int error_count();
int history_error_count();

void snapshot_errors();
void snapshot_history_errors();
void restore_errors();
void restore_history_errors();

// The message of the first set bit in priority order, clearing that bit; empty when the word
// is 0. Every set bit gives a message: a bit whose text the language lacks (and bits 12 to 15,
// which have none) gives a fallback naming the bit, so a listing never stops early. Bits 10 and
// 11 of the current word name the injectors concerned (live word 0), when there are any.
QString next_error_message();
QString next_history_error_message();
// The text given for a set bit without a message text.
QString fallback_error_text(int bit);

// Sends the erase request ("X"); no reply is read.
void erase_errors();

// The injector test, gas injectors 1 to 16 (a set mask bit switches the injector off; whether
// injector 1 to 8 is on is gas_injector_on of the live record). Returns `on`; injectors outside
// 1 to 16 are left alone.
bool set_gas_injector_on(int n, bool on);
void toggle_gas_injector(int n);
// Sends the whole mask ("O") when the test changed it since the last send.
void send_gas_injector_mask();

// Request bits of the Diagnostic tab's module: refill the history grid, the current grid, the
// OBD trouble-code grid. The erase command of the menu raises the first two.
enum : std::uint32_t {
    DiagRefreshHistory = 0x01,
    DiagRefreshCurrent = 0x02,
    DiagRefreshObdCodes = 0x04,
};
