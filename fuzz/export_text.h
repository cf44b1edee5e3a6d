// An input as the mutator sees it: the code units of an export, bytes or UTF-16LE units after
// their mark, in lines that each end after their line feed. Reading bytes into units and
// writing them back gives the same bytes, so a mutation changes only what it means to.
#ifndef KZQ_FUZZ_EXPORT_TEXT_H
#define KZQ_FUZZ_EXPORT_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

namespace kzq_fuzz {

struct ExportText {
    std::u16string units; // bytes as units of 0 to 255, or UTF-16LE units
    bool utf16 = false;   // the bytes start with the UTF-16LE mark, which units leave out
    bool oddByte = false; // UTF-16LE bytes of an odd count: oddLast is the last one
    char oddLast = 0;

    static ExportText from_bytes(const std::string &bytes);
    std::string bytes() const;

    // Makes 8-bit text UTF-16LE with its mark, each byte a unit, or UTF-16LE 8-bit, each unit
    // past ASCII written as UTF-8.
    void switch_encoding();
};

// A line: [begin, end) of the units, its line feed included when it has one.
struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::vector<LineSpan> lines_of(const std::u16string &units);

// Where a line's visible text ends: before its line feed and a CR before that.
std::size_t visible_end(const std::u16string &units, const LineSpan &line);

} // namespace kzq_fuzz

#endif
