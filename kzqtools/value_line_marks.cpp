#include "value_line_marks.h"

#include "processor.h"

#include <cassert>
#include <cstring>
#ifdef KZQ_X86
#include <emmintrin.h>
#endif

namespace kzq {
namespace {

#ifdef KZQ_X86
// The bytes of a 64-byte block that equal `c`, bit i for byte i.
KZQ_SSE2 std::uint64_t marks_sse2(const __m128i (&block)[4], char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    std::uint64_t marks = 0;
    for (unsigned k = 0; k < 4; ++k) {
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block[k], wanted)));
        marks |= static_cast<std::uint64_t>(bits) << (16 * k);
    }
    return marks;
}

// Marks the block of 64 characters at `p`, of which the text takes the first `size`.
KZQ_SSE2 ValueLineMarks mark_block_sse2(const char *p, std::size_t size) {
    __m128i block[4];
    for (unsigned k = 0; k < 4; ++k) {
        block[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
    }
    std::uint64_t inText = (std::uint64_t{1} << size) - 1;
    ValueLineMarks marks;
    marks.marked = true;
    marks.quotes = marks_sse2(block, '"') & inText;
    marks.backslashes = marks_sse2(block, '\\') & inText;
    marks.equals = marks_sse2(block, '=') & inText;
    return marks;
}

// The block is read where the text lies when 64 characters are at hand there; a text near the
// end of what is at hand is copied into a block of its own, so that no load reaches past it.
ValueLineMarks mark_sse2(std::string_view text, std::size_t atHand) {
    if (atHand >= 64) {
        return mark_block_sse2(text.data(), text.size());
    }
    char bytes[64] = {};
    std::memcpy(bytes, text.data(), text.size());
    return mark_block_sse2(bytes, text.size());
}
#endif

} // namespace

ValueLineMarks mark_value_line(std::string_view text, std::size_t atHand) {
    assert(atHand >= text.size());
#ifdef KZQ_X86
    if (text.size() <= kMarkedTextLimit && has_sse2()) {
        return mark_sse2(text, atHand);
    }
#else
    static_cast<void>(text);
    static_cast<void>(atHand);
#endif
    return {};
}

} // namespace kzq
