/*
 * Finds the first CR, LF or zero in a run of 8-bit bytes or of UTF-16LE units and returns its byte
 * offset, or n when there is none. Each public function picks at run time between an SSE2 loop
 * that compares sixteen bytes at once and a plain loop that skips eight-byte groups which word
 * arithmetic shows hold no stop. Both paths search the last bytes, or the group that may hold a
 * stop, one byte or unit at a time.
 */
#include "line_end_search.h"

#include "processor.h"

#include <cstdint>
#include <cstring>
#ifdef KZQ_X86
#include <emmintrin.h>
#endif

namespace kzq {
namespace {

// Borrowing marks a zero byte: 0x00 minus 0x01 becomes 0xFF, and ~0x00 keeps its top bit, so 0x80
// survives the mask.
bool has_zero_byte(std::uint64_t v) {
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

bool has_zero_unit(std::uint64_t v) {
    return ((v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull) != 0;
}

// Whether eight bytes hold a CR, an LF or a zero byte: never false when they do, and rarely true
// when they do not.
bool may_hold_stop_byte(const unsigned char *p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // XOR turns every byte equal to LF or CR into zero, so one zero test finds all three stops.
    return has_zero_byte(v) || has_zero_byte(v ^ 0x0A0A0A0A0A0A0A0Aull) ||
           has_zero_byte(v ^ 0x0D0D0D0D0D0D0D0Dull);
}

// The same for four UTF-16 units, as they lie in a little-endian word. On a big-endian
// processor every group is searched unit by unit.
bool may_hold_stop_unit(const unsigned char *p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return has_zero_unit(v) || has_zero_unit(v ^ 0x000A000A000A000Aull) ||
           has_zero_unit(v ^ 0x000D000D000D000Dull);
#else
    (void)p;
    return true;
#endif
}

bool is_stop(unsigned u) { return u == '\n' || u == '\r' || u == 0; }

#ifdef KZQ_X86
KZQ_SSE2 std::size_t find_stop_byte_sse2(const unsigned char *p, std::size_t n) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    // i never passes n, so n - i cannot wrap.
    for (; n - i >= 16; i += 16) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)),
                                   _mm_cmpeq_epi8(b, zero));
        if (int mask = _mm_movemask_epi8(hit)) {
            // Movemask sets bit k for byte k, so a stop at byte 5 gives 0x20 and ctz 5.
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
    for (; i < n && !is_stop(p[i]); ++i) {
    }
    return i;
}

KZQ_SSE2 std::size_t find_stop_unit_sse2(const unsigned char *p, std::size_t n) {
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(u, lf), _mm_cmpeq_epi16(u, cr)),
                                   _mm_cmpeq_epi16(u, zero));
        // Each matching unit sets two adjacent mask bits: a CR in bytes 6 and 7 gives 0xC0, and
        // ctz yields 6, the unit's byte offset.
        if (int mask = _mm_movemask_epi8(hit)) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
    // Builds each unit from two bytes, low byte first; an even n keeps p[i + 1] inside the range.
    for (; i < n && !is_stop(static_cast<unsigned>(p[i] | p[i + 1] << 8)); i += 2) {
    }
    return i;
}
#endif

std::size_t find_stop_byte_plain(const unsigned char *p, std::size_t n) {
    std::size_t i = 0;
    // A group that may hold a stop ends the skip, and the loop below searches byte by byte from
    // there to the stop or to n.
    while (n - i >= 8 && !may_hold_stop_byte(p + i)) {
        i += 8;
    }
    for (; i < n && !is_stop(p[i]); ++i) {
    }
    return i;
}

std::size_t find_stop_unit_plain(const unsigned char *p, std::size_t n) {
    std::size_t i = 0;
    while (n - i >= 8 && !may_hold_stop_unit(p + i)) {
        i += 8;
    }
    for (; i < n && !is_stop(static_cast<unsigned>(p[i] | p[i + 1] << 8)); i += 2) {
    }
    return i;
}

} // namespace

std::size_t find_stop_byte(const unsigned char *p, std::size_t n) {
#ifdef KZQ_X86
    if (has_sse2()) {
        return find_stop_byte_sse2(p, n);
    }
#endif
    return find_stop_byte_plain(p, n);
}

std::size_t find_stop_unit(const unsigned char *p, std::size_t n) {
#ifdef KZQ_X86
    if (has_sse2()) {
        return find_stop_unit_sse2(p, n);
    }
#endif
    return find_stop_unit_plain(p, n);
}

} // namespace kzq
