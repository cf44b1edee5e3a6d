// UTF-16 texts of the entry API as kzqdump prints them: each character whole, in UTF-8, with the
// characters that a format cannot show as they are escaped by that format's own rule.
#ifndef KZQDUMP_UTF16_TEXT_H
#define KZQDUMP_UTF16_TEXT_H

#include "kzqtools.h"

#include <cstddef>
#include <string>

namespace kzqdump {

// One character of a UTF-16 text: a code point, or a surrogate that has no partner (which no
// UTF-8 can carry, so each format escapes it by its number).
struct Character {
    char32_t code = 0;
    bool unpaired = false;
};

// The character that starts at units[at] (at < length); `taken` receives its number of units,
// 2 for a surrogate pair and 1 for anything else.
Character character_at(const kzq_char16_t *units, std::size_t length, std::size_t at,
                       std::size_t &taken);

// Appends a code point (not a surrogate) in UTF-8.
void append_utf8(std::string &out, char32_t code);

// The text in UTF-8. Each character goes to escape(out, character) first, which returns whether
// it wrote the character itself; every other character is appended in UTF-8. An unpaired
// surrogate must be escaped.
template <typename Escape>
std::string utf16_to_utf8(const kzq_char16_t *units, std::size_t length, Escape &&escape) {
    std::string out;
    out.reserve(length);
    for (std::size_t at = 0, taken = 0; at < length; at += taken) {
        Character c = character_at(units, length, at, taken);
        if (!escape(out, c)) {
            append_utf8(out, c.code);
        }
    }
    return out;
}

} // namespace kzqdump

#endif
