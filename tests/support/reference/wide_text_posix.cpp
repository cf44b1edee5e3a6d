#include "reference_entries.h"

namespace kzq_reference {
namespace {

// How many bytes the UTF-8 sequence that `lead` begins takes; 0 for a byte that begins none (a
// continuation byte, the lead of an overlong pair, or one past U+10FFFF).
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead < 0xC2) {
        return 0;
    }
    if (lead < 0xE0) {
        return 2;
    }
    if (lead < 0xF0) {
        return 3;
    }
    return lead < 0xF5 ? 4 : 0;
}

// Whether `byte` may follow `lead` as the second byte of its sequence: the bounds that keep out
// overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
bool second_byte_fits(unsigned char lead, unsigned char byte) {
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    return byte >= low && byte <= high;
}

} // namespace

// On Linux the 8-bit texts are UTF-8. Each maximal part of an ill-formed sequence, as Unicode
// recommends, becomes one U+FFFD: a byte that begins nothing alone, or a lead byte with the
// continuation bytes that fit it before the sequence breaks off.
std::u16string widen_text(const std::string &bytes) {
    std::u16string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = sequence_length(lead);
        if (length == 1) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        std::size_t taken = 1;
        char32_t c = lead & (0x7Fu >> length);
        while (length != 0 && taken < length && i + taken < bytes.size()) {
            auto byte = static_cast<unsigned char>(bytes[i + taken]);
            bool fits = taken == 1 ? second_byte_fits(lead, byte) : (byte & 0xC0) == 0x80;
            if (!fits) {
                break;
            }
            c = c << 6 | (byte & 0x3Fu);
            ++taken;
        }
        if (length == 0 || taken < length) {
            out += u'\xFFFD';
        } else if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += taken;
    }
    return out;
}

} // namespace kzq_reference
