#include "line_source.h"

#include "platform/code_page.h"
#include "processor.h"

#include <cstdint>
#include <cstring>
#ifdef KZQ_X86
#include <emmintrin.h>
#endif

namespace kzq {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr char16_t kReplacement = 0xFFFD;

// The text is refilled only when less than one line is left in it, so one full batch of
// converted units, with a replacement for an odd last byte, always fits behind that line.
static_assert(LineSource::kTextCapacity - kLineLimit >=
                  (LineSource::kRawCapacity / 2 + 1) * kMaxBytesPerUtf16Unit,
              "the text buffer must hold a line and a converted batch");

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

// Hands out the next `length` characters as a line and moves on by `consumed`, which skips the
// line feed of a CR LF pair.
void LineSource::deliver(Line &line, std::size_t length, bool cut, std::size_t consumed) {
    std::size_t start = pos_;
    line.text = text_ + start;
    line.length = length;
    line.textLength = (zero_ < start + length ? zero_ : start + length) - start;
    line.cut = cut;
    advance(consumed);
}

void LineSource::advance(std::size_t consumed) {
    pos_ += consumed;
    if (zero_ < pos_) {
        find_zero(pos_);
    }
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

// Converts the whole code units in raw_ into the text after end_ and returns the bytes made.
// Runs of ASCII are narrowed here; every other run of units is checked and handed to the code
// page in one call. A high surrogate at the end of the batch and an odd last byte wait for the
// next read unless the file has ended; at the end, like any surrogate without its partner, they
// become the replacement character.
std::size_t LineSource::convert_utf16(bool atEnd) {
    std::size_t unitCount = rawLength_ / 2;
    char *out = text_ + end_;
    std::size_t i = 0;
    bool waiting = false; // a high surrogate at the end of the batch waits for its partner
    while (i < unitCount && !waiting) {
        std::size_t ascii = narrow_ascii(raw_ + 2 * i, unitCount - i, out);
        out += ascii;
        i += ascii;
        std::size_t checked = 0;
        for (; i < unitCount; ++i) {
            char16_t u = unit_at(raw_, i);
            if (u < 0x80) {
                break;
            }
            if (is_high_surrogate(u)) {
                if (i + 1 == unitCount && !atEnd) {
                    waiting = true;
                    break;
                }
                if (i + 1 < unitCount && is_low_surrogate(unit_at(raw_, i + 1))) {
                    units_[checked++] = u;
                    units_[checked++] = unit_at(raw_, ++i);
                    continue;
                }
                u = kReplacement;
            } else if (is_low_surrogate(u)) {
                u = kReplacement;
            }
            units_[checked++] = u;
        }
        out += narrow_from_utf16(units_, checked, out);
    }
    std::size_t consumed = 2 * i;
    if (atEnd && rawLength_ - consumed == 1) {
        units_[0] = kReplacement;
        out += narrow_from_utf16(units_, 1, out);
        consumed = rawLength_;
    }
    std::memmove(raw_, raw_ + consumed, rawLength_ - consumed);
    rawLength_ -= consumed;
    return static_cast<std::size_t>(out - (text_ + end_));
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
