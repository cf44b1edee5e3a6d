#include "utf16_narrowing.h"

#include "processor.h"

#include <cstdint>
#include <cstring>
#ifdef KZQ_X86
#include <emmintrin.h>
#endif

namespace kzq {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

char16_t unit_at(const unsigned char *raw, std::size_t i) {
    return static_cast<char16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
}

// An export is almost all ASCII, which every 8-bit code page, UTF-8 included, keeps as it is:
// such units only lose their high byte, and need no call of the code page's conversion.
constexpr std::size_t kAsciiBlock = 32;

// Whether a block of units is all ASCII: every low byte below 0x80 and every high byte zero.
// The mask is laid down as bytes, so the test holds whatever order a word keeps its bytes in.
bool is_ascii_block(const unsigned char *raw) {
    constexpr unsigned char kNonAsciiBits[8] = {0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF};
    std::uint64_t mask;
    std::memcpy(&mask, kNonAsciiBits, sizeof mask);
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 2 * kAsciiBlock; k += sizeof bits) {
        std::uint64_t word;
        std::memcpy(&word, raw + k, sizeof word);
        bits |= word;
    }
    return (bits & mask) == 0;
}

#ifdef KZQ_X86
// Narrows the units that `raw` starts with, sixteen at once while all sixteen are ASCII, and
// returns their number.
KZQ_SSE2 std::size_t narrow_ascii_sse2(const unsigned char *raw, std::size_t unitCount,
                                       char *out) {
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    std::size_t i = 0;
    for (; unitCount - i >= 16; i += 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 2 * i));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 2 * i + 16));
        __m128i bits = _mm_and_si128(_mm_or_si128(low, high), nonAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(bits, _mm_setzero_si128())) != 0xFFFF) {
            break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(low, high));
    }
    return i;
}

#endif

// Narrows whole blocks of ASCII units that `raw` starts with into `out` and returns the units
// narrowed, in a loop without a test that the compiler can vectorise.
std::size_t narrow_ascii_blocks(const unsigned char *raw, std::size_t unitCount, char *out) {
    std::size_t i = 0;
    for (; unitCount - i >= kAsciiBlock && is_ascii_block(raw + 2 * i); i += kAsciiBlock) {
        for (std::size_t k = i; k < i + kAsciiBlock; ++k) {
            out[k] = static_cast<char>(raw[2 * k]);
        }
    }
    return i;
}

// Narrows the ASCII units that `raw` starts with into `out` and returns their number: whole
// blocks first, sixteen units at once with SSE2 or else 32 by the loop above, then one by one.
std::size_t narrow_ascii(const unsigned char *raw, std::size_t unitCount, char *out) {
#ifdef KZQ_X86
    std::size_t i = has_sse2() ? narrow_ascii_sse2(raw, unitCount, out)
                               : narrow_ascii_blocks(raw, unitCount, out);
#else
    std::size_t i = narrow_ascii_blocks(raw, unitCount, out);
#endif
    for (; i < unitCount && unit_at(raw, i) < 0x80; ++i) {
        out[i] = static_cast<char>(raw[2 * i]);
    }
    return i;
}

} // namespace

// Runs of ASCII are narrowed here; every other run of units is checked and handed to the code
// page in one call.
Narrowed narrow_utf16le(const unsigned char *raw, std::size_t rawLength, bool atEnd,
                        char16_t *units, char *out) {
    std::size_t unitCount = rawLength / 2;
    char *const start = out;
    std::size_t i = 0;
    bool waiting = false; // a high surrogate at the end of the batch waits for its partner
    while (i < unitCount && !waiting) {
        std::size_t ascii = narrow_ascii(raw + 2 * i, unitCount - i, out);
        out += ascii;
        i += ascii;
        std::size_t checked = 0;
        for (; i < unitCount; ++i) {
            char16_t u = unit_at(raw, i);
            if (u < 0x80) {
                break;
            }
            if (is_high_surrogate(u)) {
                if (i + 1 == unitCount && !atEnd) {
                    waiting = true;
                    break;
                }
                if (i + 1 < unitCount && is_low_surrogate(unit_at(raw, i + 1))) {
                    units[checked++] = u;
                    units[checked++] = unit_at(raw, ++i);
                    continue;
                }
                u = kReplacement;
            } else if (is_low_surrogate(u)) {
                u = kReplacement;
            }
            units[checked++] = u;
        }
        out += narrow_from_utf16(units, checked, out);
    }
    std::size_t consumed = 2 * i;
    if (atEnd && rawLength - consumed == 1) {
        out += narrow_from_utf16(&kReplacement, 1, out);
        consumed = rawLength;
    }
    return {consumed, static_cast<std::size_t>(out - start)};
}

} // namespace kzq
