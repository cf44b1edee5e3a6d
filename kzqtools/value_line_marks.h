// The characters that split a value line, found for a short line all at once: where the reader
// finds a value's name end and whether its name and string need unescaping, without going
// through the line character by character.
#ifndef KZQ_VALUE_LINE_MARKS_H
#define KZQ_VALUE_LINE_MARKS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kzq {

// The longest text that is marked: every mark is a bit of a 64-bit word, and the reader forms
// bit(size) from a marked text's size.
constexpr std::size_t kMarkedTextLimit = 63;

// Bit i stands for text[i]. Only a text of at most kMarkedTextLimit characters is marked, and
// only where the processor has SSE2; any other text is split character by character.
struct ValueLineMarks {
    bool marked = false;
    std::uint64_t quotes = 0;
    std::uint64_t backslashes = 0;
    std::uint64_t equals = 0;
};

// `atHand` is the number of characters readable from text.data() on (see Line::atHand).
ValueLineMarks mark_value_line(std::string_view text, std::size_t atHand);

} // namespace kzq

#endif
