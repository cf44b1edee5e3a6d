// Cuts a registry export into lines as the registry editor reads it, of any length, and hands
// each out in UTF-16: a file that starts with the bytes FF FE is UTF-16LE (an odd last byte is
// dropped); any other file is 8-bit text, decoded line by line from the system's 8-bit code
// page (text_decoding.h). A line ends at CR LF, at LF and at a lone CR; a Ctrl-Z is a character
// like any other. Every line is handed out, comments too: which lines are comments is the
// parser's to say, and the editor says so in some places only. Memory grows with the longest
// line, never with the file.
#ifndef KZQ_EXPORT_LINES_H
#define KZQ_EXPORT_LINES_H

#include "growing_buffer.h"
#include "line_source.h"
#include "platform/memory.h"

#include <cstddef>
#include <cstdint>

namespace kzq {

struct UnitLine {
    // Zero-terminated, and the reader's to change (the editor cuts and unescapes the parts of a
    // line in place) until the next read.
    char16_t *text = nullptr;
    std::size_t length = 0;         // units before that zero
    std::uint32_t number = 0;       // the line's number in the file, counted from 1
    bool zero = false; // a zero character ended the text: the rest of the line is not in it
};

enum class ReadStatus {
    Line,
    End,     // no line is left
    Failure, // a read failed: the lines before it were all delivered, and nothing follows
    NoMemory // the line does not fit in memory; the next read goes on after it
};

class ExportLines {
public:
    ExportLines(ByteSource &bytes, Memory &memory)
        : bytes_(bytes), raw_(memory), units_(memory) {}

    // The header, the file's first line: after the bytes FF FE, the first line. In an 8-bit
    // file the editor takes the first two bytes as they are, each a character of its own
    // whatever the code page, before the line that it reads from the third byte on. End: fewer
    // than two bytes, which is no export.
    ReadStatus read_header(UnitLine &line);

    // The next line.
    ReadStatus read_line(UnitLine &line);

    bool utf16() const { return width_ == 2; }

private:
    // The bounds of the next line in the raw bytes, found but not yet taken.
    struct RawLine {
        std::size_t begin;
        std::size_t textEnd; // the first zero character, or the line end
        std::size_t end;     // the line end, or the end of the file
        std::size_t next;    // after the line end
    };

    bool find_line(RawLine &line);
    bool fill();
    ReadStatus deliver(const RawLine &raw, std::size_t prefix, UnitLine &line);
    char16_t unit_at(std::size_t offset) const {
        const unsigned char *p = raw_.data() + offset;
        return width_ == 1 ? p[0] : static_cast<char16_t>(p[0] | p[1] << 8);
    }

    ByteSource &bytes_;
    GrowingBuffer<unsigned char> raw_; // [pos_, end_) is not yet taken
    GrowingBuffer<char16_t> units_;    // the line handed out
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t scanned_ = 0; // [pos_, scanned_) holds no line end
    std::size_t zeroAt_ = 0;  // the first zero character at or after pos_, if below scanned_
    bool sawZero_ = false;
    std::size_t width_ = 1;   // bytes per unit
    std::uint32_t number_ = 0; // the number of the last line taken
    bool finished_ = false;
    bool failed_ = false;
    bool refused_ = false; // the heap refused room for a line: it is skipped to its end
};

} // namespace kzq

#endif
