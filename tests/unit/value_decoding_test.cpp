#include "value_decoding.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace kzq {
namespace {

struct DwordCase {
    const char *name;
    const char *text;
    std::int32_t value;
};

std::ostream &operator<<(std::ostream &os, const DwordCase &c) { return os << c.name; }

class DwordValues : public testing::TestWithParam<DwordCase> {};

TEST_P(DwordValues, FollowTheBase16RuleWithTheir32BitPattern) {
    const DwordCase &c = GetParam();
    EXPECT_EQ(dword_value(c.text, std::strlen(c.text)), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DwordValues,
    testing::Values(
        DwordCase{"EightDigits", "0000001a", 26},
        DwordCase{"AllZeros", "00000000", 0},
        DwordCase{"LargestPositive", "7fffffff", 2147483647},
        DwordCase{"TopBitIsTheSign", "80000000", -2147483647 - 1},
        DwordCase{"AllOnesIsMinusOne", "ffffffff", -1},
        DwordCase{"UpperCaseDigits", "FFFFFFFF", -1},
        DwordCase{"PastThe32BitsIsTheMaximum", "100000000", 2147483647},
        DwordCase{"FarPastIsTheMaximum", "123456789abcdef0123", 2147483647},
        DwordCase{"MinusNegates", "-10", -16},
        DwordCase{"MinusTopBitIsTheMinimum", "-80000000", -2147483647 - 1},
        DwordCase{"BelowTheMinimumIsTheMinimum", "-80000001", -2147483647 - 1},
        DwordCase{"FarBelowIsTheMinimum", "-ffffffffff", -2147483647 - 1},
        DwordCase{"PlusSignIsAllowed", "+1f", 31},
        DwordCase{"PrefixIsSkipped", "0x20", 32},
        DwordCase{"UpperCasePrefixIsSkipped", "0X20", 32},
        DwordCase{"PrefixAloneIsZero", "0x", 0},
        DwordCase{"PrefixWithoutADigitIsZero", "0xg", 0},
        DwordCase{"LeadingSpaceIsSkipped", " 12", 18},
        DwordCase{"LeadingTabIsSkipped", "\t12", 18},
        DwordCase{"NoDigitIsZero", "xyz", 0},
        DwordCase{"EmptyIsZero", "", 0},
        DwordCase{"StopsAtASpace", "00 01", 0},
        DwordCase{"StopsAtANonDigit", "1g2", 1},
        DwordCase{"SignAloneIsZero", "-", 0}),
    case_name<DwordCase>);

// A dword's data text loses its quotation marks and has each run of backslashes cut to one
// before its number is read; a text with neither is read where it is.
struct DwordTextCase {
    const char *name;
    const char *text;
    const char *decimal;
};

std::ostream &operator<<(std::ostream &os, const DwordTextCase &c) { return os << c.name; }

class DwordTexts : public testing::TestWithParam<DwordTextCase> {};

TEST_P(DwordTexts, ArriveAsTheDecimalTextOfTheirNumber) {
    const DwordTextCase &c = GetParam();
    char out[16];
    std::size_t length = decode_dword(c.text, std::strlen(c.text), out);
    EXPECT_EQ(std::string(out, length), c.decimal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DwordTexts,
    testing::Values(DwordTextCase{"Plain", "0000001a", "26"},
                    DwordTextCase{"PlainWithTextAfter", "0000001a ; note", "26"},
                    DwordTextCase{"Quoted", "\"0000000a\"", "10"},
                    DwordTextCase{"QuoteBetweenDigitsJoinsThem", "1\"2", "18"},
                    DwordTextCase{"QuoteAfterThePrefixKeepsIt", "0x\"5", "5"},
                    DwordTextCase{"DoubledBackslashIsOneAndEndsTheNumber", "1\\\\2", "1"},
                    DwordTextCase{"QuoteBeforeTheSign", "\"-1", "-1"}),
    case_name<DwordTextCase>);

TEST(DecimalText, CoversTheWholeSignedRange) {
    char out[12];
    struct {
        std::int32_t value;
        const char *text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-16, "-16"},
                 {2147483647, "2147483647"},
                 {-2147483647 - 1, "-2147483648"},
                 // Each count of digits, at its first and last number: they are counted first
                 // and written two at a time from the last.
                 {9, "9"},
                 {10, "10"},
                 {99, "99"},
                 {100, "100"},
                 {999, "999"},
                 {1000, "1000"},
                 {99999, "99999"},
                 {100000, "100000"},
                 {9999999, "9999999"},
                 {10000000, "10000000"},
                 {999999999, "999999999"},
                 {1000000000, "1000000000"},
                 {-1, "-1"},
                 {-100, "-100"},
                 {-1000000000, "-1000000000"},
                 {1234567890, "1234567890"}};
    for (const auto &c : cases) {
        std::size_t length = format_decimal(c.value, out);
        EXPECT_EQ(std::string(out, length), c.text);
    }
}

struct HexCase {
    const char *name;
    const char *text;
    std::string bytes;
};

std::ostream &operator<<(std::ostream &os, const HexCase &c) { return os << c.name; }

class HexText : public testing::TestWithParam<HexCase> {};

TEST_P(HexText, GivesItsPairsAsBytes) {
    const HexCase &c = GetParam();
    unsigned char out[kHexByteLimit];
    HexDecoder decoder(out);
    decoder.feed(c.text, std::strlen(c.text));
    std::size_t count = decoder.finish();
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), count), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexText,
    testing::Values(HexCase{"CommaSeparatedPairs", "01,ab,FF", std::string("\x01\xab\xff", 3)},
                    HexCase{"ZeroBytesAreKept", "41,00", std::string("\x41\x00", 2)},
                    HexCase{"NoTextNoBytes", "", ""},
                    HexCase{"OneDigitIsAByte", "1,02", std::string("\x01\x02", 2)},
                    HexCase{"UnseparatedDigitsPairUp", "abc", std::string("\xab\x0c", 2)},
                    HexCase{"MinusNegatesThePair", "-1", std::string("\xff", 1)},
                    HexCase{"MinusNegatesALetter", "-a", std::string("\xf6", 1)},
                    HexCase{"NonHexPairIsZero", "zz,10", std::string("\x00\x10", 2)},
                    HexCase{"PairWithSeparator", "1 2", std::string("\x01\x02", 2)},
                    HexCase{"TabStartsAPair", "\t1,02", std::string("\x01\x02", 2)},
                    HexCase{"CarriageReturnStartsAPair", "01\r", std::string("\x01\x00", 2)},
                    HexCase{"ContinuationMarks", "01,\\\n  02,\\\n  03\n",
                            std::string("\x01\x02\x03", 3)},
                    HexCase{"LoneDigitBeforeLineFeed", "  5\n", std::string("\x05", 1)},
                    HexCase{"PrefixPair", "0x", std::string("\x00", 1)}),
    case_name<HexCase>);

TEST(HexDecoding, APairSplitBetweenTwoFeedsIsOnePair) {
    unsigned char out[kHexByteLimit];
    HexDecoder decoder(out);
    decoder.feed("01,a", 4);
    decoder.feed("b,02", 4);
    ASSERT_EQ(decoder.finish(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 3), "\x01\xab\x02");
}

TEST(HexDecoding, StopsStoringAtTheByteLimitButReadsOn) {
    unsigned char out[kHexByteLimit + 16];
    std::memset(out, 0x5A, sizeof out);
    HexDecoder decoder(out);
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "7f,";
    }
    decoder.feed(text.data(), text.size());
    EXPECT_EQ(decoder.finish(), kHexByteLimit);
    EXPECT_EQ(out[kHexByteLimit - 1], 0x7F);
    EXPECT_EQ(out[kHexByteLimit], 0x5A) << "nothing is stored past the limit";
}

// The decoder's stepping, straight from the rule: a separator moves on by one, any other
// character pairs with the next one (or the terminating zero) and moves on by two.
std::string decoded_by_the_rule(const std::string &text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == ' ' || c == '\\' || c == ',' || c == '\n') {
            ++i;
            continue;
        }
        std::size_t length = i + 1 < text.size() ? 2 : 1;
        HexNumber n = parse_hex_number(text.data() + i, length);
        bytes += static_cast<char>((n.negative ? 0u - n.magnitude : n.magnitude) & 0xFF);
        i += 2;
    }
    return bytes.substr(0, kHexByteLimit);
}

TEST(HexDecoding, MatchesThePlainRuleHoweverTheTextIsSplit) {
    // Mostly what the registry editor writes, with everything that breaks its pattern mixed in.
    const std::string alphabet = "0123456789abcdefABCDEF,,,,, \\\n\t\r-+xXgz";
    std::uint32_t state = 12345;
    auto next = [&state](std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        std::size_t length = next(round < 2900 ? 40 : 9000);
        for (std::size_t i = 0; i < length; ++i) {
            text += next(4) == 0 ? alphabet[next(static_cast<std::uint32_t>(alphabet.size()))]
                                 : "0a,"[i % 3];
        }
        std::size_t split = text.empty() ? 0 : next(static_cast<std::uint32_t>(text.size()));
        std::vector<unsigned char> out(kHexByteLimit);
        HexDecoder decoder(out.data());
        decoder.feed(text.data(), split);
        decoder.feed(text.data() + split, text.size() - split);
        std::size_t count = decoder.finish();
        ASSERT_EQ(std::string(reinterpret_cast<char *>(out.data()), count),
                  decoded_by_the_rule(text))
            << testing::PrintToString(text) << " split at " << split;
    }
}

// The registry editor's groups, seventeen of them, which the decoder takes sixteen at once where
// the processor can: any byte value in any place of the first sixteen, one place at a time. They
// follow as many groups as leave room for all their bytes, for a few of them only (the run
// crosses the byte limit), or for none (the run is read past the limit, its bytes dropped).
TEST(HexDecoding, MatchesThePlainRuleWhateverByteBreaksARunOfGroups) {
    std::string run;
    for (int i = 0; i < 17; ++i) {
        run += "5c,";
    }
    for (std::size_t before : {std::size_t{0}, kHexByteLimit - 5, kHexByteLimit + 7}) {
        std::vector<unsigned char> out(kHexByteLimit);
        HexDecoder primed(out.data());
        for (std::size_t i = 0; i < before; ++i) {
            primed.feed("a0,", 3);
        }
        const std::size_t start = primed.count();
        for (std::size_t place = 0; place < 48; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text = run;
                text[place] = static_cast<char>(byte);
                HexDecoder decoder = primed;
                decoder.feed(text.data(), text.size());
                std::size_t count = decoder.finish();
                ASSERT_EQ(std::string(reinterpret_cast<char *>(out.data()) + start, count - start),
                          decoded_by_the_rule(text).substr(0, kHexByteLimit - start))
                    << "byte " << byte << " in place " << place << " after " << before
                    << " groups";
            }
        }
    }
}

} // namespace
} // namespace kzq
