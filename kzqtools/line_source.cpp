#include "line_source.h"

#include "processor.h"
#include "utf16_narrowing.h"

#include <cstring>
#ifdef KZQ_X86
#include <emmintrin.h>
#endif

namespace kzq {
namespace {

constexpr char kCtrlZ = 0x1A;

// The text is refilled only when less than one line is left in it, so one full batch of
// converted units, with a replacement for an odd last byte, always fits behind that line.
static_assert(LineSource::kTextCapacity - kLineLimit >=
                  narrowed_capacity(LineSource::kRawCapacity),
              "the text buffer must hold a line and a converted batch");

#ifdef KZQ_X86
// Searches `p` sixteen bytes at once for a line feed: returns its offset, or the offset of the
// first byte left unsearched (fewer than sixteen remain from there).
KZQ_SSE2 std::size_t line_feed_sse2(const char *p, std::size_t n) {
    const __m128i lineFeed = _mm_set1_epi8('\n');
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed))) {
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
        }
    }
    return i;
}

#endif

// The first line feed in [p, p + n), or nullptr. Lines are short: with SSE2 their first bytes
// are searched in place rather than by a call.
char *find_line_feed(char *p, std::size_t n) {
    std::size_t i = 0;
#ifdef KZQ_X86
    if (has_sse2()) {
        i = line_feed_sse2(p, n);
        if (i < n && p[i] == '\n') {
            return p + i;
        }
    }
#endif
    return static_cast<char *>(std::memchr(p + i, '\n', n - i));
}

// How a line whose line feed is `k` characters on, at most kLineLimit, ends: CR LF arrives as one
// line feed, in the carriage return's place; a line feed after kLineLimit characters finds no
// room left and starts the next piece instead.
struct Ending {
    std::size_t length;   // what is delivered, the line feed included
    std::size_t consumed; // how far the text moves on
    bool cut;
    bool crLf;
};

inline Ending ending_at(const char *p, std::size_t k) {
    if (k > 0 && p[k - 1] == '\r') {
        return {k, k + 1, false, true};
    }
    if (k < kLineLimit) {
        return {k + 1, k + 1, false, false};
    }
    return {kLineLimit, kLineLimit, true, false};
}

} // namespace

LineSource::LineSource(ByteSource &bytes, void *storage)
    : bytes_(bytes),
      text_(static_cast<char *>(storage)),
      raw_(static_cast<unsigned char *>(storage) + kTextCapacity),
      units_(reinterpret_cast<char16_t *>(static_cast<unsigned char *>(storage) + kTextCapacity +
                                          kRawCapacity)) {}

inline void LineSource::advance(std::size_t consumed) {
    pos_ += consumed;
    if (zero_ < pos_) {
        find_zero(pos_);
    }
}

// Hands out the next `length` characters as a line and moves on by `consumed`, which skips the
// line feed of a CR LF pair.
inline void LineSource::deliver(Line &line, std::size_t length, bool cut, std::size_t consumed) {
    std::size_t start = pos_;
    line.text = text_ + start;
    line.length = length;
    line.textLength = (zero_ < start + length ? zero_ : start + length) - start;
    line.cut = cut;
    advance(consumed);
}

LineStatus LineSource::read_line(Line &line) {
    for (;;) {
        std::size_t available = end_ - pos_;
        char *p = text_ + pos_;
        std::size_t window = available < kLineLimit + 1 ? available : kLineLimit + 1;
        if (char *lf = find_line_feed(p, window)) {
            auto k = static_cast<std::size_t>(lf - p);
            Ending ending = ending_at(p, k);
            if (ending.crLf) {
                p[k - 1] = '\n';
            }
            deliver(line, ending.length, ending.cut, ending.consumed);
            return LineStatus::Line;
        }
        if (available > kLineLimit) {
            deliver(line, kLineLimit, true, kLineLimit);
            return LineStatus::Line;
        }
        if (finished_) {
            if (available == 0) {
                return failed_ ? LineStatus::Failure : LineStatus::End;
            }
            deliver(line, available, false, available);
            return LineStatus::Line;
        }
        fill();
    }
}

bool LineSource::skip_line_ending_at(std::size_t length) {
    Ahead a = ahead();
    std::size_t k = length; // where the line feed must be, after a carriage return if one is there
    if (k < a.length && a.text[k] == '\r') {
        ++k;
    }
    if (k >= a.length || a.text[k] != '\n') {
        return false;
    }
    Ending ending = ending_at(a.text, k);
    if (ending.cut || ending.length != length + 1) {
        return false;
    }
    advance(ending.consumed);
    return true;
}

// Zero bytes are rare, so the text is searched for them once as it arrives rather than once
// for every line.
void LineSource::find_zero(std::size_t from) {
    const void *z = std::memchr(text_ + from, '\0', end_ - from);
    zero_ = z != nullptr ? static_cast<std::size_t>(static_cast<const char *>(z) - text_) : end_;
}

void LineSource::fill() {
    ++fills_;
    if (pos_ > 0) {
        std::memmove(text_, text_ + pos_, end_ - pos_);
        end_ -= pos_;
        zero_ -= pos_;
        pos_ = 0;
    }
    switch (encoding_) {
    case Encoding::Unknown:
        detect_encoding();
        break;
    case Encoding::Bytes:
        read_bytes();
        break;
    case Encoding::Utf16:
        read_utf16();
        break;
    }
}

// Reads the first three bytes, enough to tell a byte order mark.
void LineSource::detect_encoding() {
    while (end_ < 3) {
        std::ptrdiff_t got = bytes_.read(text_ + end_, 3 - end_);
        if (got <= 0) {
            failed_ = got < 0;
            finished_ = true;
            break;
        }
        end_ += static_cast<std::size_t>(got);
    }
    auto *b = reinterpret_cast<unsigned char *>(text_);
    if (end_ >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        encoding_ = Encoding::Utf16;
        rawLength_ = end_ - 2;
        std::memcpy(raw_, b + 2, rawLength_);
        end_ = 0;
        take(convert_utf16(finished_));
        return;
    }
    encoding_ = Encoding::Bytes;
    if (end_ == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        end_ = 0;
        return;
    }
    std::size_t got = end_;
    end_ = 0;
    take(got);
}

void LineSource::read_bytes() {
    std::ptrdiff_t got = bytes_.read(text_ + end_, kTextCapacity - end_);
    if (got <= 0) {
        failed_ = got < 0;
        finished_ = true;
        return;
    }
    take(static_cast<std::size_t>(got));
}

void LineSource::read_utf16() {
    std::ptrdiff_t got = bytes_.read(raw_ + rawLength_, kRawCapacity - rawLength_);
    if (got <= 0) {
        failed_ = got < 0;
        finished_ = true;
    } else {
        rawLength_ += static_cast<std::size_t>(got);
    }
    take(convert_utf16(finished_));
}

// Converts the whole code units in raw_ into the text after end_ and returns the bytes made;
// what waits for the next read moves to the start of raw_.
std::size_t LineSource::convert_utf16(bool atEnd) {
    Narrowed narrowed = narrow_utf16le(raw_, rawLength_, atEnd, units_, text_ + end_);
    std::memmove(raw_, raw_ + narrowed.consumed, rawLength_ - narrowed.consumed);
    rawLength_ -= narrowed.consumed;
    return narrowed.written;
}

// Adds newly decoded bytes to the text; the first Ctrl-Z in them ends the file there.
void LineSource::take(std::size_t newBytes) {
    std::size_t from = end_;
    if (auto *z = static_cast<char *>(std::memchr(text_ + end_, kCtrlZ, newBytes))) {
        end_ = static_cast<std::size_t>(z - text_);
        finished_ = true;
    } else {
        end_ += newBytes;
    }
    if (zero_ == from) {
        find_zero(from);
    }
}

} // namespace kzq
