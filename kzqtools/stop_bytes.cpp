#include "stop_bytes.h"

#include "processor.h"

#ifdef KZQ_X86
#include <emmintrin.h>
#endif

namespace kzq {
namespace {

bool is_stop(char c, bool high) {
    return c == '"' || c == '\\' || (high && static_cast<unsigned char>(c) >= 0x80);
}

// The stops among the `n` bytes at `p` (at most 64), one by one.
std::uint64_t stops_one_by_one(const char *p, std::size_t n, bool high) {
    std::uint64_t stops = 0;
    for (std::size_t k = 0; k < n; ++k) {
        stops |= static_cast<std::uint64_t>(is_stop(p[k], high)) << k;
    }
    return stops;
}

#ifdef KZQ_X86
// The stops among the 16 bytes at `p`, bit k for p[k].
KZQ_SSE2 unsigned stops_sse2(const char *p, bool high) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
    if (high) {
        stops = _mm_or_si128(stops, bytes); // the high bit of every byte from 0x80 up
    }
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
}

// The stops among the `n` bytes at `p` (at most 64) that end `line`, sixteen at once. The bytes
// after the last whole sixteen are taken with the sixteen that end the line, so nothing is read
// outside it; a line shorter than sixteen bytes is gone through one by one.
KZQ_SSE2 std::uint64_t stops_by_sixteen_sse2(std::string_view line, const char *p,
                                             std::size_t n, bool high) {
    std::size_t whole = n & ~std::size_t{15};
    std::uint64_t stops = 0;
    for (std::size_t k = 0; k < whole; k += 16) {
        stops |= static_cast<std::uint64_t>(stops_sse2(p + k, high)) << k;
    }
    if (whole < n) {
        const char *last16 = line.data() + line.size() - 16;
        std::size_t overlap = static_cast<std::size_t>(p + whole - last16);
        stops |= static_cast<std::uint64_t>(stops_sse2(last16, high) >> overlap) << whole;
    }
    return stops;
}
#endif

} // namespace

void StopBytes::find_block(std::size_t block) {
    const char *p = line_.data() + block;
    std::size_t n = line_.size() - block < kBlock ? line_.size() - block : kBlock;
    block_ = block;
#ifdef KZQ_X86
    if (has_sse2() && line_.size() >= 16) {
        stops_ = stops_by_sixteen_sse2(line_, p, n, high_);
        return;
    }
#endif
    stops_ = stops_one_by_one(p, n, high_);
}

} // namespace kzq
