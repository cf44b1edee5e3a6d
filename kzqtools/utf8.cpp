/*
 * Converts text between UTF-16 and UTF-8 in both directions. utf8_from_utf16 joins each surrogate
 * pair into one code point and writes it as one to four bytes, giving up with -1 on a lone
 * surrogate. utf16_from_utf8 reads a lead byte, checks the second byte against bounds that the
 * lead chooses, and writes one U+FFFD for each ill-formed part. Neither function keeps state
 * between calls.
 */
#include "utf8.h"

#include <cstdint>

namespace kzq {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

} // namespace

std::ptrdiff_t utf8_from_utf16(const char16_t *units, std::size_t count, char *out) {
    auto *o = reinterpret_cast<unsigned char *>(out);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (is_high_surrogate(c)) {
            if (i + 1 == count || !is_low_surrogate(units[i + 1])) {
                return -1;
            }
            // A pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (is_low_surrogate(c)) {
            // A low surrogate with no high surrogate before it.
            return -1;
        }
        // The shortest form for the value: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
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
    return reinterpret_cast<char *>(o) - out;
}

std::size_t utf16_from_utf8(const char *text, std::size_t length, char16_t *out,
                            bool *wellFormed) {
    const auto *b = reinterpret_cast<const unsigned char *>(text);
    std::size_t written = 0;
    bool ok = true;
    std::size_t i = 0;
    while (i < length) {
        unsigned char lead = b[i];
        if (lead < 0x80) {
            out[written++] = lead;
            ++i;
            continue;
        }
        // The sequence's length and the bounds of its second byte, which rule out the overlong
        // forms, the surrogates and what lies beyond U+10FFFF.
        std::size_t need = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t c = 0;
        // Leads C0, C1, F5 and up, and stray continuation bytes, leave need at 0, so that single
        // byte becomes one U+FFFD.
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            c = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            c = lead & 0x0Fu;
            // E0 needs A0 or more and ED at most 9F: this excludes the overlong forms and the
            // surrogates D800 to DFFF.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            c = lead & 0x07u;
            // F0 needs 90 or more (below U+10000 would be overlong) and F4 at most 8F (keeping
            // U+10FFFF the top).
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        std::size_t taken = 1;
        bool whole = need > 0;
        for (std::size_t k = 0; whole && k < need; ++k) {
            // A sequence cut short by the end of the text: the bytes taken so far make one
            // ill-formed part.
            if (i + taken >= length) {
                whole = false;
                break;
            }
            unsigned char next = b[i + taken];
            bool fits = k == 0 ? next >= low && next <= high : is_continuation(next);
            // The byte that does not fit is not taken, so the next round reads it again as a lead.
            if (!fits) {
                whole = false;
                break;
            }
            c = (c << 6) | (next & 0x3Fu);
            ++taken;
        }
        i += taken;
        if (!whole) {
            out[written++] = kReplacement;
            ok = false;
        } else if (c >= 0x10000) {
            // Splits back into a pair: 0x1F600 gives D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
            out[written++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(c);
        }
    }
    if (wellFormed != nullptr) {
        *wellFormed = ok;
    }
    return written;
}

} // namespace kzq
