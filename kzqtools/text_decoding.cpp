#include "text_decoding.h"

#include "platform/code_page.h"
#include "processor.h"

#include <cstdint>
#include <cstring>
#ifdef KZQ_X86
#include <emmintrin.h>
#endif

namespace kzq {
namespace {

bool all_ascii(const char *text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

#ifdef KZQ_X86
// Widens the ASCII bytes that `text` starts with, sixteen at once while all sixteen are, and
// returns their number.
KZQ_SSE2 std::size_t widen_ascii_sse2(const char *text, std::size_t length, char16_t *out) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; length - i >= 16; i += 16) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        if (_mm_movemask_epi8(b) != 0) {
            return i;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(b, zero));
    }
    // The last bytes of a text of sixteen or more, as the sixteen that end it: those widened
    // already are widened again, to the same units.
    if (i < length && length >= 16) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + length - 16));
        if (_mm_movemask_epi8(b) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + length - 16),
                             _mm_unpacklo_epi8(b, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + length - 8),
                             _mm_unpackhi_epi8(b, zero));
            return length;
        }
    }
    return i;
}
#endif

// The same, eight bytes at a time.
std::size_t widen_ascii_plain(const char *text, std::size_t length, char16_t *out) {
    std::size_t i = 0;
    while (length - i >= 8 && all_ascii(text + i)) {
        for (std::size_t k = 0; k < 8; ++k) {
            out[i + k] = static_cast<unsigned char>(text[i + k]);
        }
        i += 8;
    }
    return i;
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
        // A run of ASCII, in blocks while whole blocks are.
#ifdef KZQ_X86
        std::size_t block = has_sse2() ? widen_ascii_sse2(text + i, length - i, out + written)
                                       : widen_ascii_plain(text + i, length - i, out + written);
#else
        std::size_t block = widen_ascii_plain(text + i, length - i, out + written);
#endif
        i += block;
        written += block;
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
