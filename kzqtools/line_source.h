// Splits a file's bytes into lines with the effects of a C text-mode stream read line by line
// with a 4095-byte limit: CR LF arrives as LF, the first Ctrl-Z ends the file, and a line longer
// than 4094 characters arrives in pieces. Files that start with a UTF-16LE byte order mark are
// converted to the 8-bit code page first (utf16_narrowing.h); a UTF-8 byte order mark is skipped.
#ifndef KZQ_LINE_SOURCE_H
#define KZQ_LINE_SOURCE_H

#include <cstddef>
#include <string_view>

namespace kzq {

// The most characters that one read delivers.
constexpr std::size_t kLineLimit = 4094;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Returns the bytes read, 0 at the end, or -1 on failure.
    virtual std::ptrdiff_t read(void *buffer, std::size_t capacity) = 0;
};

struct Line {
    const char *text = nullptr; // valid until the next read; may hold zero bytes
    std::size_t length = 0;     // at most kLineLimit, a final line feed included
    std::size_t textLength = 0; // the characters before the first zero byte, if any
    bool cut = false;           // the limit ended this piece: the rest of the line follows

    // A line's text ends at its first zero byte; what follows that byte is lost.
    std::string_view text_before_zero() const { return {text, textLength}; }
    bool has_zero() const { return textLength < length; }
};

// A line's text without the line feed that ends it, if it has one.
inline std::string_view without_line_feed(std::string_view t) {
    if (!t.empty() && t.back() == '\n') {
        t.remove_suffix(1);
    }
    return t;
}

enum class LineStatus { Line, End, Failure };

// Text that a LineSource holds and has not delivered yet. It stays valid, where it is, until the
// next read_line, which may refill the text and so move it; skip_line_ending_at never refills.
struct Ahead {
    const char *text = nullptr;
    std::size_t length = 0;
};

class LineSource {
public:
    // The bytes of caller-owned storage that a LineSource works in.
    static constexpr std::size_t kTextCapacity = 256 * 1024;
    static constexpr std::size_t kRawCapacity = 128 * 1024;
    static constexpr std::size_t kStorageSize =
        kTextCapacity + kRawCapacity + (kRawCapacity / 2) * sizeof(char16_t);

    LineSource(ByteSource &bytes, void *storage);

    // Line: `line` holds the next piece. End: nothing is left. Failure: nothing could be read
    // before a read failed; a failure stays, like the end.
    LineStatus read_line(Line &line);

    // For a reader that finds the end of a line itself, as it goes through the line anyway: the
    // text that follows, as far as it is at hand, but no further than one line can reach and
    // never up to a zero byte. Reads nothing.
    Ahead ahead() const {
        std::size_t stop = zero_ < end_ ? zero_ : end_;
        std::size_t length = stop - pos_;
        return {text_ + pos_, length < kLineLimit + 1 ? length : kLineLimit + 1};
    }
    // Consumes the next line, as read_line would deliver it whole, if it ends `length`
    // characters into ahead() with a line feed or CR LF, by the same rules; otherwise consumes
    // nothing and returns false. It never refills: a line feed that is not at hand yet is no
    // line end here. So the text that ahead() showed stays valid after the skip, and the reader
    // that skipped a line may still read the line's text there; it asserts so by fills().
    bool skip_line_ending_at(std::size_t length);

    // How often the text has been refilled. What ahead() showed stays valid while this count
    // stays the same.
    std::size_t fills() const { return fills_; }

private:
    enum class Encoding { Unknown, Bytes, Utf16 };

    void fill();
    void detect_encoding();
    void read_bytes();
    void read_utf16();
    std::size_t convert_utf16(bool atEnd);
    void take(std::size_t newBytes);
    void deliver(Line &line, std::size_t length, bool cut, std::size_t consumed);
    void advance(std::size_t consumed);
    void find_zero(std::size_t from);

    ByteSource &bytes_;
    char *text_;           // decoded text; [pos_, end_) is not yet delivered
    unsigned char *raw_;   // UTF-16LE bytes not yet converted
    char16_t *units_;      // one batch of checked code units on their way to the code page
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t zero_ = 0; // the first zero byte in [pos_, end_), or end_ if there is none
    std::size_t rawLength_ = 0;
    Encoding encoding_ = Encoding::Unknown;
    std::size_t fills_ = 0; // see fills()
    bool finished_ = false; // no more bytes will come: the end, a Ctrl-Z or a failure
    bool failed_ = false;
};

} // namespace kzq

#endif
