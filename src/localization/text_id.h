#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

// Every user-visible text is addressed by a five-digit number in the language files.
//
// How code names a text: always with the literal suffix _tid, e.g. `lang.text(10061_tid)`,
// `{"MenuOBD", 20014_tid}`. A block of consecutive texts (one per cylinder, one per state...)
// is named by its first and last literal: `text_id_range(20195_tid, 20202_tid).at(i)`. The
// test of the shipped languages collects exactly these two forms from the sources and checks
// that both languages hold every id, so a text named any other way escapes that check.
// `TextId` has no implicit conversion from an integer, which keeps plain numbers out of text
// lookups. Numbers that come from outside at run time (trouble-code numbers read from the car)
// are wrapped explicitly with `TextId(number)`.
class TextId {
  public:
    constexpr explicit TextId(std::uint32_t value) : value_(value) {}
    constexpr std::uint32_t value() const { return value_; }
    constexpr auto operator<=>(const TextId&) const = default;

  private:
    std::uint32_t value_;
};

// Texts of the user interface lie in 10000..20316; a literal outside that range is a typo and
// does not compile.
consteval TextId operator""_tid(unsigned long long value) {
    if (value < 10000 || value > 20316) throw "a text id in code lies between 10000 and 20316";
    return TextId(static_cast<std::uint32_t>(value));
}

// Consecutive text ids first..last (both included).
class TextIdRange {
  public:
    constexpr TextIdRange(TextId first, TextId last) : first_(first), last_(last) {}
    constexpr TextId first() const { return first_; }
    constexpr TextId last() const { return last_; }
    constexpr std::size_t size() const { return last_.value() - first_.value() + 1; }
    // Id number i of the block, counted from 0.
    constexpr TextId at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("text id index beyond its block");
        return TextId(first_.value() + static_cast<std::uint32_t>(i));
    }

  private:
    TextId first_;
    TextId last_;
};

consteval TextIdRange text_id_range(TextId first, TextId last) {
    if (last < first) throw "a text id block ends before it starts";
    return TextIdRange(first, last);
}
