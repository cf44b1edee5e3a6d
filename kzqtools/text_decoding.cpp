#include "text_decoding.h"

#include "platform/code_page.h"

#include <cstdint>
#include <cstring>

namespace kzq {
namespace {

bool all_ascii(const char *text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

} // namespace

void copy_utf16le(const unsigned char *raw, std::size_t count, char16_t *out) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(out, raw, count * sizeof(char16_t));
#else
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<char16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    }
#endif
}

std::size_t widen_line(const char *text, std::size_t length, char16_t *out) {
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < length) {
        // A run of ASCII, eight bytes at a time while all eight are.
        while (length - i >= 8 && all_ascii(text + i)) {
            for (std::size_t k = 0; k < 8; ++k) {
                out[written + k] = static_cast<unsigned char>(text[i + k]);
            }
            i += 8;
            written += 8;
        }
        while (i < length && static_cast<unsigned char>(text[i]) < 0x80) {
            out[written++] = static_cast<unsigned char>(text[i++]);
        }
        if (i == length) {
            break;
        }
        std::size_t run = i + 1;
        while (run < length && (static_cast<unsigned char>(text[run]) >= 0x80 ||
                                static_cast<unsigned char>(text[run - 1]) >= 0x80)) {
            ++run;
        }
        written += widen_to_utf16(text + i, run - i, out + written);
        i = run;
    }
    return written;
}

} // namespace kzq
