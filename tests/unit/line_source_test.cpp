// The text-mode effects of reading a file line by line: CR LF, Ctrl-Z, the 4094-character
// limit, byte order marks and the UTF-16LE conversion, whatever sizes the file's reads have.
#include "line_source.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kzq_test {
namespace {

// Bytes from a string, at most `chunk` per read; the read numbered `failAt` fails.
class StringBytes final : public kzq::ByteSource {
public:
    // failAt 0 never fails: reads_ starts at 0 and is raised before the compare, so the first read
    // is number 1.
    StringBytes(std::string bytes, std::size_t chunk, int failAt = 0)
        : bytes_(std::move(bytes)), chunk_(chunk), failAt_(failAt) {}

    // Every call counts as a read, including calls after the string is used up. Those calls return
    // 0. A failing read returns -1 without moving position_, so the read after it goes on where
    // the last one stopped.
    std::ptrdiff_t read(void *buffer, std::size_t capacity) override {
        if (++reads_ == failAt_) {
            return -1;
        }
        // A read never returns more than the caller's room, the chunk or the rest of the string;
        // e.g. chunk 3 with 5 bytes and position_ 3 gives 2.
        std::size_t n = std::min({capacity, chunk_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    std::string bytes_;
    std::size_t chunk_;
    int failAt_;
    int reads_ = 0;
    std::size_t position_ = 0;
};

// One delivered line: its bytes, and whether the reader cut it at the length limit. Both take part
// in the compare, so a case checks where cuts fall as well as the text.
struct Piece {
    std::string text;
    bool cut;
    bool operator==(const Piece &o) const { return text == o.text && cut == o.cut; }
};

// Prints the text escaped and marks a cut piece, so a failed EXPECT_EQ shows zero bytes, CRs and
// high bytes readably.
std::ostream &operator<<(std::ostream &os, const Piece &p) {
    return os << "{" << testing::PrintToString(p.text) << (p.cut ? ", cut}" : "}");
}

// Reads lines until read_line answers something other than Line, and hands that final status back
// through last when asked. The storage is declared before the LineSource, so it outlives it.
std::vector<Piece> read_all(const std::string &bytes, std::size_t chunk,
                            kzq::LineStatus *last = nullptr, int failAt = 0) {
    StringBytes source(bytes, chunk, failAt);
    auto storage = std::make_unique<unsigned char[]>(kzq::LineSource::kStorageSize);
    kzq::LineSource lines(source, storage.get());
    std::vector<Piece> pieces;
    kzq::Line line;
    kzq::LineStatus status;
    while ((status = lines.read_line(line)) == kzq::LineStatus::Line) {
        pieces.push_back({std::string(line.text, line.length), line.cut});
        // The cap keeps a reader that never stops answering Line from looping forever. The status
        // then stays Line, so the End or Failure checks fail.
        if (pieces.size() > 10000) {
            break;
        }
    }
    if (last != nullptr) {
        *last = status;
    }
    return pieces;
}

// Writes the FF FE mark and then each code unit low byte first; e.g. U+20AC becomes AC 20.
std::string utf16(const std::u16string &text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// Long runs of ASCII broken by other characters at varied offsets, a unit whose low byte alone
// looks like ASCII (U+0141) among them, as UTF-16LE and as the UTF-8 it must become.
std::string ascii_run(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        // The characters cycle from '!' through 'z', 90 of them. No run holds a line feed, CR or
        // Ctrl-Z, so a run never ends or splits a line.
        s += static_cast<char>('!' + i % 90);
    }
    return s;
}

// Turns each byte into one code unit, which matches its UTF-16 only for ASCII.
std::u16string widened(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The lone 0xD800 must come out as U+FFFD (EF BF BD), while the emoji's surrogate pair must come
// out as four bytes. The line's 238 ASCII characters plus the others stay far under the limit, so
// each copy is one whole piece.
const std::u16string kMixedRuns = widened(ascii_run(40)) + u"\u00e9" + widened(ascii_run(31)) +
                                  u"\U0001F600" + widened(ascii_run(33)) + char16_t{0xD800} +
                                  widened(ascii_run(64)) + u"\u0141" + widened(ascii_run(70)) +
                                  u"\u20ac\n";
const std::string kMixedRunsUtf8 = ascii_run(40) + "\xC3\xA9" + ascii_run(31) + "\xF0\x9F\x98\x80" +
                                   ascii_run(33) + "\xEF\xBF\xBD" + ascii_run(64) + "\xC5\x81" +
                                   ascii_run(70) + "\xE2\x82\xAC\n";

// k4093 plus a line feed fills the 4094-byte piece exactly. Four thousand ninety-four characters
// fill it without the line feed, which then comes as a piece of its own.
const std::string k4093(4093, 'x');
const std::string k4094(4094, 'x');

struct LinesCase {
    const char *name;
    std::string bytes;
    std::vector<Piece> pieces;
};

std::ostream &operator<<(std::ostream &os, const LinesCase &c) { return os << c.name; }

class TextMode : public testing::TestWithParam<LinesCase> {};

// Reads of 1, 2 and 3 bytes split CR LF pairs, byte order marks and UTF-16 units across reads. A
// read of 4095 is just over one piece, and 1 MiB takes the whole file at once. Every size must
// give the same pieces and end with End.
TEST_P(TextMode, SplitsTheSameWhateverTheReadSizes) {
    const LinesCase &c = GetParam();
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4095},
                              std::size_t{1} << 20}) {
        kzq::LineStatus last;
        EXPECT_EQ(read_all(c.bytes, chunk, &last), c.pieces) << "reads of " << chunk << " bytes";
        EXPECT_EQ(last, kzq::LineStatus::End);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TextMode,
    testing::Values(
        LinesCase{"LineFeeds", "a\nb\n", {{"a\n", false}, {"b\n", false}}},
        LinesCase{"CrLfBecomesLf", "a\r\nb\r\n", {{"a\n", false}, {"b\n", false}}},
        LinesCase{"LoneCarriageReturnStays", "a\rb\n", {{"a\rb\n", false}}},
        LinesCase{"CrCrLfKeepsOne", "a\r\r\n", {{"a\r\n", false}}},
        LinesCase{"CarriageReturnAtTheEnd", "a\r", {{"a\r", false}}},
        LinesCase{"LastLineWithoutLineFeed", "a\nb", {{"a\n", false}, {"b", false}}},
        LinesCase{"EmptyFile", "", {}},
        LinesCase{"CtrlZEndsTheFile", "a\nb\x1a" "c\nd\n", {{"a\n", false}, {"b", false}}},
        LinesCase{"CtrlZFirst", "\x1a" "abc\n", {}},
        LinesCase{"ZeroBytesPass", std::string("a\0b\n", 4), {{std::string("a\0b\n", 4), false}}},
        LinesCase{"LineOf4093AndLineFeedIsWhole", k4093 + "\n", {{k4093 + "\n", false}}},
        LinesCase{"LineOf4094LeavesItsLineFeed", k4094 + "\nz\n",
                  {{k4094, true}, {"\n", false}, {"z\n", false}}},
        LinesCase{"LineOf4093AndCrLfIsWhole", k4093 + "\r\n", {{k4093 + "\n", false}}},
        LinesCase{"LineOf4094AndCrLf", k4094 + "\r\n", {{k4094, true}, {"\n", false}}},
        LinesCase{"LineOf4094AtTheEnd", k4094, {{k4094, false}}},
        LinesCase{"LongLineComesInPieces", std::string(5000, 'y') + "\n",
                  {{std::string(4094, 'y'), true}, {std::string(906, 'y') + "\n", false}}},
        LinesCase{"Utf8MarkIsSkipped", "\xEF\xBB\xBF" "a\n", {{"a\n", false}}},
        LinesCase{"Utf8MarkLaterStays", "a\xEF\xBB\xBF\n", {{"a\xEF\xBB\xBF\n", false}}},
        LinesCase{"ShortFileIsNoMark", "\xFF", {{"\xFF", false}}},
        LinesCase{"Utf16BecomesUtf8", utf16(u"[K]\r\n\"a\"=\"b\"\r\n"),
                  {{"[K]\n", false}, {"\"a\"=\"b\"\n", false}}},
        LinesCase{"Utf16MarkAlone", "\xFF\xFE", {}},
        LinesCase{"Utf16NonAscii", utf16(u"\u00e9\u20ac\n"), {{"\xC3\xA9\xE2\x82\xAC\n", false}}},
        LinesCase{"Utf16SurrogatePair", utf16(u"\U0001F600\n"), {{"\xF0\x9F\x98\x80\n", false}}},
        LinesCase{"Utf16LoneHighSurrogate", utf16(std::u16string{0xD800, u'a', u'\n'}),
                  {{"\xEF\xBF\xBD" "a\n", false}}},
        LinesCase{"Utf16LoneLowSurrogate", utf16(std::u16string{u'a', 0xDC00, u'\n'}),
                  {{"a\xEF\xBF\xBD\n", false}}},
        LinesCase{"Utf16HighSurrogateLast", utf16(std::u16string{u'a', 0xD83D}),
                  {{"a\xEF\xBF\xBD", false}}},
        LinesCase{"Utf16OddLastByte", utf16(u"a") + "b", {{"a\xEF\xBF\xBD", false}}},
        LinesCase{"Utf16AsciiRunsAroundOthers", utf16(kMixedRuns + kMixedRuns),
                  {{kMixedRunsUtf8, false}, {kMixedRunsUtf8, false}}},
        LinesCase{"Utf16CtrlZ", utf16(u"a\n\u001a\"b\"\n"), {{"a\n", false}}},
        LinesCase{"Utf16LimitCountsConvertedBytes", utf16(std::u16string(2048, u'\u00e9') + u"\n"),
                  {{[] {
                        std::string s;
                        // 2047 two-byte characters make 4094 converted bytes. The limit cuts there
                        // even though the file held 4095 UTF-16 units before the line feed.
                        for (int i = 0; i < 2047; ++i) s += "\xC3\xA9";
                        return s;
                    }(),
                    true},
                   {"\xC3\xA9\n", false}}}),
    case_name<LinesCase>);

struct ZeroCase {
    const char *name;
    std::string bytes;
    std::vector<std::size_t> textLengths; // one a line: the characters before a zero byte
};

std::ostream &operator<<(std::ostream &os, const ZeroCase &c) { return os << c.name; }

class ZeroBytes : public testing::TestWithParam<ZeroCase> {};

// The reader takes a line's text only up to its first zero byte, wherever reads and refills
// fall; the lines around it keep their whole text.
TEST_P(ZeroBytes, EndTheTextOfTheirOwnLineOnly) {
    const ZeroCase &c = GetParam();
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
        StringBytes source(c.bytes, chunk);
        auto storage = std::make_unique<unsigned char[]>(kzq::LineSource::kStorageSize);
        kzq::LineSource lines(source, storage.get());
        std::vector<std::size_t> textLengths;
        kzq::Line line;
        // The loop stops once it holds one length more than expected. A reader that never stops
        // answering Line thus ends the loop, and the extra entry fails the compare.
        while (lines.read_line(line) == kzq::LineStatus::Line &&
               textLengths.size() <= c.textLengths.size()) {
            // The text never reaches past the line's bytes, and a zero byte only shortens it.
            ASSERT_LE(line.textLength, line.length);
            textLengths.push_back(line.textLength);
        }
        EXPECT_EQ(textLengths, c.textLengths) << "reads of " << chunk << " bytes";
    }
}

// The zero must fall inside the string. For example, zero_at(4100, 5000) + "\nx\n" gives a first
// piece of 4094 bytes with no zero. The second piece holds 906 bytes and the line feed, with the
// zero at offset 6. The line "x\n" then has length 2, which yields {4094, 6, 2}.
std::string zero_at(std::size_t at, std::size_t length) {
    std::string s(length, 'z');
    s[at] = '\0';
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ZeroBytes,
    testing::Values(
        ZeroCase{"NoneKeepsWholeLines", "ab\ncd", {3, 2}},
        ZeroCase{"FirstEmptiesItsLine", std::string("\0a\nb\n", 5), {0, 2}},
        ZeroCase{"TwoInOneLine", std::string("a\0b\0\nc\n", 7), {1, 2}},
        ZeroCase{"InEveryLine", std::string("a\0\nb\0\n\0\n", 8), {1, 1, 0}},
        ZeroCase{"BeforeCrLf", std::string("ab\0\r\ncd\r\n", 9), {2, 3}},
        ZeroCase{"InTheLastLineWithoutLineFeed", std::string("a\nb\0c", 5), {2, 1}},
        ZeroCase{"LastByteOfTheFile", std::string("a\nb\0", 4), {2, 1}},
        ZeroCase{"InTheSecondPieceOfALongLine", zero_at(4100, 5000) + "\nx\n", {4094, 6, 2}},
        ZeroCase{"LastOfAPiece", zero_at(4093, 4094) + "x\n", {4093, 2}},
        ZeroCase{"AfterCtrlZIsGone", std::string("a\x1a\0\n", 4), {1}},
        ZeroCase{"FarIntoTheFile", std::string(70000, '\n') + std::string("a\0\n", 3),
                 [] {
                     // Each of the 70000 bare line feeds has text length 1, and "a\0\n" stops at
                     // the zero after one character.
                     std::vector<std::size_t> v(70000, 1);
                     v.push_back(1);
                     return v;
                 }()},
        ZeroCase{"InUtf16Text", utf16(std::u16string{u'a', 0, u'b', u'\n', u'c', u'\n'}), {1, 2}}),
    case_name<ZeroCase>);

// Lines that arrived before the failing read are still delivered, the unfinished "cd" among them.
// The status after them is Failure, not End.
TEST(ReadFailure, DeliversWhatCameBeforeThenFails) {
    kzq::LineStatus last;
    // The first read returns "ab\ncd" in full, the second fails.
    std::vector<Piece> pieces = read_all("ab\ncd", 1 << 20, &last, 3);
    EXPECT_EQ(pieces, (std::vector<Piece>{{"ab\n", false}, {"cd", false}}));
    EXPECT_EQ(last, kzq::LineStatus::Failure);
}

// The failure comes with the very first read, so no line appears. Unlike the empty file, the
// status is Failure.
TEST(ReadFailure, OnTheFirstReadIsAFailureNotTheEnd) {
    kzq::LineStatus last;
    EXPECT_TRUE(read_all("ab\n", 1 << 20, &last, 1).empty());
    EXPECT_EQ(last, kzq::LineStatus::Failure);
}

// One byte a read puts Ctrl-Z in a read of its own. Although "b\n" is still in the file, the
// reader stays at End on every later call.
TEST(Ending, StaysEndedAfterCtrlZ) {
    StringBytes source("a\x1a" "b\n", 1);
    auto storage = std::make_unique<unsigned char[]>(kzq::LineSource::kStorageSize);
    kzq::LineSource lines(source, storage.get());
    kzq::Line line;
    ASSERT_EQ(lines.read_line(line), kzq::LineStatus::Line);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines.read_line(line), kzq::LineStatus::End);
    }
}

// A reader that finds a line's end itself skips the line only where read_line would have
// delivered that same line whole; otherwise the line stays to be read.
struct SkipCase {
    const char *name;
    std::string after;    // the text after a first line "xyz\n"
    std::size_t ahead;    // what ahead() shows of it
    std::size_t endingAt; // where the caller found the line's end
    bool skipped;
    std::string next; // the line that read_line delivers then
};

std::ostream &operator<<(std::ostream &os, const SkipCase &c) { return os << c.name; }

class SkippingALine : public testing::TestWithParam<SkipCase> {};

// One large read brings the whole rest of the file, so ahead() can show everything after "xyz\n"
// up to the first zero byte.
TEST_P(SkippingALine, TakesOnlyAWholeLine) {
    const SkipCase &c = GetParam();
    StringBytes source("xyz\n" + c.after, 1 << 20);
    auto storage = std::make_unique<unsigned char[]>(kzq::LineSource::kStorageSize);
    kzq::LineSource lines(source, storage.get());
    kzq::Line line;
    ASSERT_EQ(lines.read_line(line), kzq::LineStatus::Line);
    kzq::Ahead ahead = lines.ahead();
    EXPECT_EQ(ahead.length, c.ahead);
    EXPECT_EQ(std::string(ahead.text, ahead.length), c.after.substr(0, c.ahead));
    // For example, in "CrLf" ahead shows 6 bytes and the CR LF at offset 2 counts as the line's
    // end, so "ab" is skipped and "z\n" follows. In "ZeroByteEndsWhatIsAhead" ahead stops at 2
    // bytes, so an end at 4 lies beyond it and nothing is skipped.
    EXPECT_EQ(lines.skip_line_ending_at(c.endingAt), c.skipped);
    ASSERT_EQ(lines.read_line(line), kzq::LineStatus::Line);
    EXPECT_EQ(std::string(line.text, line.length), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SkippingALine,
    testing::Values(
        SkipCase{"LineFeed", "ab\nz\n", 5, 2, true, "z\n"},
        SkipCase{"CrLf", "ab\r\nz\n", 6, 2, true, "z\n"},
        SkipCase{"NoLineEndThere", "ab\nz\n", 5, 1, false, "ab\n"},
        SkipCase{"PastWhatIsAhead", "ab", 2, 2, false, "ab"},
        SkipCase{"LoneCarriageReturn", "ab\rz\n", 5, 2, false, "ab\rz\n"},
        SkipCase{"LineOf4093AndLineFeed", k4093 + "\nz\n", 4095, 4093, true, "z\n"},
        SkipCase{"LineOf4093AndCrLf", k4093 + "\r\nz\n", 4095, 4093, true, "z\n"},
        SkipCase{"LineOf4094IsCut", k4094 + "\nz\n", 4095, 4094, false, k4094},
        SkipCase{"ZeroByteEndsWhatIsAhead", std::string("ab\0c\nz\n", 7), 2, 4, false,
                 std::string("ab\0c\n", 5)}),
    case_name<SkipCase>);

} // namespace
} // namespace kzq_test
