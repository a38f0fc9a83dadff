/*
 * Turns the live record's current and history error words into messages, and drives the
 * gas-injector test mask. A listing snapshots a word into one shared slot, then calls
 * next_error_message or next_history_error_message until it returns an empty string. Each call
 * clears the bit it reported. The listing then restores the word from the slot, so listings of the
 * two words must not overlap. Injector clicks flip bits of the test mask and mark it changed, so
 * that send_gas_injector_mask sends it once.
 */
#include "diagnostics/controller_errors.h"

#include <bit>

#include "link/frames.h"
#include "link/live_data.h"

std::array<QString, controller_error_text_count> ControllerErrorTexts;
QString ControllerErrorFallbackText;

namespace {

// One slot for both words: a listing restores its word before the other one is listed.
std::uint16_t snapshot_slot = 0;

std::uint32_t& word(int index) {
    return live_data().words[static_cast<std::size_t>(index)];
}

constexpr int injector_open_bit = 10;
constexpr int injector_short_bit = 11;

// Index in ControllerErrorTexts of a bit's text, or -1 for a bit without one.
int text_index(int bit, bool history) {
    // Bits 8 and 9 swap text slots, matching their swapped places in error_bit_order; bit 9 uses
    // text 8.
    if (bit < 8) return bit;
    if (bit == 9) return 8;
    if (bit == 8) return 9;
    // The injector bits have separate history texts: bit 10 reads slot 13 in the history list and
    // slot 10 in the current list.
    if (bit == injector_open_bit) return history ? 13 : 10;
    if (bit == injector_short_bit) return history ? 12 : 11;
    return -1;
}

// "1, 3": the injectors 1 to 8 whose bits are set in one byte of the injector word.
QString injector_list(std::uint8_t injectors) {
    QString list;
    for (int b = 0; b < 8; ++b) {
        if (!(injectors & (1u << b))) continue;
        if (!list.isEmpty()) list += QStringLiteral(", ");
        list += QString::number(b + 1);
    }
    return list;
}

QString next_message(int word_index, bool history) {
    std::uint32_t& w = word(word_index);
    for (int bit : error_bit_order) {
        if (!(w & (1u << bit))) continue;
        // Clearing the bit before returning is what lets the next call move on to the next set
        // bit.
        w &= ~(1u << bit);
        const int index = text_index(bit, history);
        QString text =
            index < 0 ? QString() : ControllerErrorTexts[static_cast<std::size_t>(index)];
        if (text.isEmpty()) return fallback_error_text(bit);
        if (!history && (bit == injector_open_bit || bit == injector_short_bit)) {
            const std::uint32_t injectors = word(live_word::error_injectors);
            // The low byte lists the injectors for bit 10 and the high byte those for bit 11; a
            // word of 0x0500 with bit 11 appends "1, 3".
            text += injector_list(static_cast<std::uint8_t>(
                bit == injector_open_bit ? injectors & 0xFF : (injectors >> 8) & 0xFF));
        }
        return text;
    }
    return QString();
}

}  // namespace

QString fallback_error_text(int bit) {
    // Before any language is applied the bit's number alone still names it.
    if (ControllerErrorFallbackText.isEmpty()) return QString::number(bit + 1);
    return ControllerErrorFallbackText.arg(bit + 1);
}

bool has_errors() {
    return current_error_word() != 0;
}

int error_count() {
    return std::popcount(current_error_word());
}

int history_error_count() {
    return std::popcount(history_error_word());
}

void snapshot_errors() {
    snapshot_slot = current_error_word();
}

void snapshot_history_errors() {
    snapshot_slot = history_error_word();
}

void restore_errors() {
    word(live_word::current_errors) = snapshot_slot;
}

void restore_history_errors() {
    word(live_word::history_errors) = snapshot_slot;
}

QString next_error_message() {
    return next_message(live_word::current_errors, false);
}

QString next_history_error_message() {
    return next_message(live_word::history_errors, true);
}

void erase_errors() {
    send_erase_errors();
}

bool set_gas_injector_on(int n, bool on) {
    if (n < 1 || n > 16) return on;
    std::uint32_t& mask = word(live_word::injector_test_mask);
    const std::uint32_t bit = 1u << (n - 1);
    // A clear mask bit means the injector runs, so being on is tested as the bit being zero.
    const bool is_on = (mask & bit) == 0;
    if (is_on != on) {
        mask ^= bit;
        set_injector_mask_changed(true);
    }
    return on;
}

void toggle_gas_injector(int n) {
    if (n < 1 || n > 16) return;
    const bool is_on = (word(live_word::injector_test_mask) & (1u << (n - 1))) == 0;
    set_gas_injector_on(n, !is_on);
}

void send_gas_injector_mask() {
    if (!injector_mask_changed()) return;
    send_injector_mask(injector_test_mask());
    set_injector_mask_changed(false);
}
