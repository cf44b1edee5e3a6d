/*
 * Implements the editor's character tests, a base-16 number reader and the in-place unescaping of
 * quoted text, all on zero-terminated UTF-16. digit_value maps ASCII letters and digits, and the
 * decimal digits of other scripts, to values. read_editor_number uses it to add digits in 64 bits
 * with saturation, then narrows the result to 32 bits. unescape_quoted first skips the part that
 * needs no rewriting with find_quote_or_escape, which uses SSE2 when the processor has it.
 */
#include "editor_syntax.h"

#include "processor.h"

#ifdef KZQ_X86
#include <emmintrin.h>
#endif

namespace kzq {
namespace {

// A character's value as a base-16 digit, or -1: ASCII digits and letters (those past f are
// digits of higher bases only), and the digits 0-9 of the other scripts that the C library's
// conversion counts.
int digit_value(char16_t c) {
    int v = -1;
    if (c >= '0' && c <= '9') {
        v = c - '0';
    } else if (c >= 'A' && c <= 'Z') {
        v = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'z') {
        v = c - 'a' + 10;
    } else {
        // Each entry starts a run of ten consecutive digits, so a unit from zero to zero + 9 has
        // the value c - zero.
        static constexpr char16_t kZeros[] = {0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6,
                                              0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0,
                                              0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};
        for (char16_t zero : kZeros) {
            if (c >= zero && c <= zero + 9) {
                v = c - zero;
                break;
            }
        }
    }
    // Letters g to z give 16 to 35, and this check refuses them.
    return v < 16 ? v : -1;
}

#ifdef KZQ_X86
// The first unit of [p, end) that is a quotation mark, a backslash or a zero, eight at a time;
// `end` if there is none before it.
KZQ_SSE2 const char16_t *find_quote_or_escape_sse2(const char16_t *p, const char16_t *end) {
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i zero = _mm_setzero_si128();
    // The vector loop stops when fewer than eight units remain; the scalar loop below finishes
    // those.
    for (; end - p >= 8; p += 8) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(u, quote),
                                                _mm_cmpeq_epi16(u, backslash)),
                                   _mm_cmpeq_epi16(u, zero));
        if (int mask = _mm_movemask_epi8(hit)) {
            // movemask sets two bits for each 16-bit lane, so the lowest set bit divided by two is
            // the unit's index; mask 0x0030 gives ctz 4, which is unit 2.
            return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
        }
    }
    while (p < end && *p != 0 && *p != '"' && *p != '\\') {
        ++p;
    }
    return p;
}
#endif

const char16_t *find_quote_or_escape(const char16_t *p, const char16_t *end) {
#ifdef KZQ_X86
    if (has_sse2()) {
        return find_quote_or_escape_sse2(p, end);
    }
#endif
    while (p < end && *p != 0 && *p != '"' && *p != '\\') {
        ++p;
    }
    return p;
}

} // namespace

bool is_editor_space(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool is_editor_hex_digit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ||
           (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) ||
           (c >= 0xFF41 && c <= 0xFF46);
}

EditorNumber read_editor_number(const char16_t *text) {
    const char16_t *p = text;
    while (is_editor_space(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    // Any digit of value 0 counts here, a full-width 0 included. If no digit follows the x,
    // converted stays false and end is the text's start.
    if (digit_value(*p) == 0 && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
    }
    // The conversion works in 64 bits and saturates there, then fits the result to 32.
    constexpr std::int64_t kMost = INT64_MAX;
    constexpr std::int64_t kLeast = INT64_MIN;
    std::int64_t value = 0;
    bool converted = false;
    bool outOfRange = false;
    for (int d; (d = digit_value(*p)) >= 0; ++p) {
        converted = true;
        if (!negative) {
            // The first test keeps value * 16 from overflowing. Once value is saturated, every
            // later digit fails the first test, so value stays at kMost.
            if (value > kMost / 16 || value * 16 > kMost - d) {
                value = kMost;
                outOfRange = true;
            } else {
                value = value * 16 + d;
            }
        } else if (value < kLeast / 16 || value * 16 < kLeast + d) {
            value = kLeast;
            outOfRange = true;
        } else {
            value = value * 16 - d;
        }
    }
    EditorNumber n{0, converted ? p : text, converted, outOfRange};
    constexpr std::int64_t kUlongMax = 0xFFFFFFFF;
    // Any positive value above 32 bits becomes 0xFFFFFFFF.
    if (value > kUlongMax) {
        n.value = 0xFFFFFFFFu;
        n.outOfRange = true;
    } else if (value < -kUlongMax) {
        // -0x100000000 lies below -0xFFFFFFFF and gives 1. "-1" still fits and casts to
        // 0xFFFFFFFF.
        n.value = 1;
        n.outOfRange = true;
    } else {
        n.value = static_cast<std::uint32_t>(value);
    }
    return n;
}

Quoted unescape_quoted(char16_t *text, const char16_t *end, std::size_t *length,
                       char16_t **rest) {
    // Up to the first escape, the text stays where it is.
    char16_t *in = text + (find_quote_or_escape(text, end) - text);
    char16_t *out = in;
    for (; *in != 0 && *in != '"'; ++in) {
        if (*in != '\\') {
            *out++ = *in;
            continue;
        }
        ++in;
        // The unit after the backslash decides what is written. Only n and r change meaning; any
        // other unit stands for itself.
        switch (*in) {
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 0:
            return Quoted::BackslashLast;
        case '0':
            // On every result except Closed, *length and *rest are left unchanged, even though the
            // text before out is already rewritten.
            return Quoted::EscapedZero;
        default:
            *out++ = *in;
            break;
        }
    }
    if (*in != '"') {
        return Quoted::Unclosed;
    }
    *length = static_cast<std::size_t>(out - text);
    *rest = in + 1;
    return Quoted::Closed;
}

} // namespace kzq
