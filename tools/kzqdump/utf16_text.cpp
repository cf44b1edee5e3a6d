/*
 * Decodes UTF-16 into code points one character at a time and encodes code points as UTF-8. The
 * utf16_to_utf8 template calls character_at at each step, advancing by `taken`. It then calls
 * append_utf8 for every character that its escape callback did not write.
 */
#include "utf16_text.h"

namespace kzqdump {
namespace {

bool is_high_surrogate(kzq_char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(kzq_char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

Character character_at(const kzq_char16_t *units, std::size_t length, std::size_t at,
                       std::size_t &taken) {
    kzq_char16_t unit = units[at];
    taken = 1;
    // Only a high surrogate followed, within length, by a low one forms a pair. D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (is_high_surrogate(unit) && at + 1 < length && is_low_surrogate(units[at + 1])) {
        taken = 2;
        return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                    (static_cast<char32_t>(units[at + 1]) - 0xDC00),
                false};
    }
    // A lone surrogate keeps its own value and takes one unit, so the next unit is decoded afresh.
    return {unit, is_high_surrogate(unit) || is_low_surrogate(unit)};
}

void append_utf8(std::string &out, char32_t code) {
    // Encodes 1 to 4 bytes by range. U+00E9 becomes 0xC3 (0xC0 | 3) and then 0xA9 (0x80 | 0x29).
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace kzqdump
