#include "platform/code_page.h"

#include "utf8.h"

namespace kzq {

// UTF-8 has no lead bytes in this sense: a byte after the first of a character is 0x80 or above,
// never a delimiter.
LeadBytes system_lead_bytes() { return kNoLeadBytes; }

// Linux has no ANSI code page: its 8-bit texts are UTF-8, which every UTF-16 character has a
// form in, so nothing becomes a replacement character. Surrogates arrive paired.
std::size_t narrow_from_utf16(const char16_t *units, std::size_t count, char *out) {
    unsigned char *o = reinterpret_cast<unsigned char *>(out);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
        }
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return static_cast<std::size_t>(o - reinterpret_cast<unsigned char *>(out));
}

std::size_t widen_to_utf16(const char *text, std::size_t length, char16_t *out) {
    return utf16_from_utf8(text, length, out);
}

} // namespace kzq
