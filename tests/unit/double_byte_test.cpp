// Lines in double-byte code pages, whose characters' second bytes are often backslashes or
// brackets in ASCII: such a byte belongs to its character and is never a delimiter or an escape.
// The same bytes in a single-byte code page or UTF-8 are read byte by byte, as before.
#include "case_name.h"
#include "fake_code_page.h"
#include "slot_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kzq_test {
namespace {

constexpr std::uint32_t kKeep = kByteCountPattern; // byteCount not written

// Characters as their bytes. 932: each of these ends in 0x5C, but ZO (0x5D) and the plain ones.
#define SO "\x83\x5C"   /* katakana so */
#define FU_TO "\x83t\x83g"
#define HYOU "\x95\x5C" /* table */
#define JUU "\x8F\x5C"  /* ten */
#define SHIN "\x90\x5C" /* say */
#define YO "\x97\x5C"   /* beforehand */
#define SHIKOMI "\x82\xB5\x8D\x9E\x82\xDD"
#define TEI "\x92\xE8"
#define ZO "\x83\x5D" /* ends in ']' */
// 936.
#define JOU "\x81\x5C" /* ride */
#define SEN "\x9C\x5C" /* shallow */
// 950.
#define XU "\xB3\x5C"   /* allow */
#define GONG "\xA5\x5C" /* merit */
#define NENG "\xAF\xE0" /* able */
#define YAO "\xA4\x5C"  /* small */

struct DoubleByteCase {
    const char *name;
    int codePage;
    std::string line;
    std::int32_t isKey;
    std::string keyOrName;
    std::string type;
    std::string data;
    std::uint32_t byteCount;
};

std::ostream &operator<<(std::ostream &os, const DoubleByteCase &c) { return os << c.name; }

class DoubleByteLine : public testing::TestWithParam<DoubleByteCase> {};

TEST_P(DoubleByteLine, DeliversItsEntry) {
    const DoubleByteCase &c = GetParam();
    SlotReader reader(fake_lead_bytes(c.codePage));
    ASSERT_EQ(reader.open("REGEDIT4\r\n\r\n" + c.line + "\r\n"), KZQ_SUCCESS);
    Delivered d = reader.next();
    ASSERT_EQ(d.result, KZQ_SUCCESS) << kzq::result_name(d.result);
    EXPECT_EQ(d.isKey, c.isKey);
    EXPECT_EQ(d.name, c.keyOrName);
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.data, c.data);
    EXPECT_EQ(d.byteCount, c.byteCount);
    EXPECT_EQ(reader.next().result, KZQ_END_OF_FILE);
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, DoubleByteLine,
    testing::Values(
        DoubleByteCase{"NameEndsInASecondByteBackslash932", 932, "\"" HYOU "\"=\"" SO FU_TO "\"", 0,
                       HYOU, "", SO FU_TO, kKeep},
        DoubleByteCase{"EscapedBackslashAmongSecondBytes932", 932,
                       "\"" JUU "\"=\"" SHIN SHIKOMI "\\\\" YO TEI "\"", 0, JUU, "",
                       SHIN SHIKOMI "\\" YO TEI, kKeep},
        DoubleByteCase{"EscapedQuoteAfterACharacter932", 932, "\"" SO "\\\"x\"=\"" YO "\"", 0,
                       SO "\"x", "", YO, kKeep},
        DoubleByteCase{"DefaultValueData932", 932, "@=\"" JUU "\"", 0, "", "", JUU, kKeep},
        DoubleByteCase{"DwordName932", 932, "\"" SHIN "\"=dword:0000001a", 0, SHIN, "dword",
                       "26", kKeep},
        DoubleByteCase{"HexName932", 932, "\"" YO "\"=hex:05,06,07", 0, YO, "hex",
                       "\x05\x06\x07", 3},
        DoubleByteCase{"KeyPathEndsInACharacter932", 932,
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\" HYOU "]", 1, "\\SOFTWARE\\" HYOU, "", "",
                       0},
        DoubleByteCase{"SecondByteBracketClosesNoKey932", 932, "[HKEY_LOCAL_MACHINE\\S\\" ZO, 1,
                       "\\S\\" ZO, "", "", 0},
        DoubleByteCase{"LeadByteBeforeAQuoteStandsAlone932", 932, "\"a\x81\"=\"b\"", 0, "a\x81",
                       "", "b", kKeep},
        DoubleByteCase{"NameEndsInASecondByteBackslash936", 936, "\"" JOU "\"=\"" SEN "\"", 0,
                       JOU, "", SEN, kKeep},
        DoubleByteCase{"EscapedBackslashAfterACharacter936", 936,
                       "\"" SEN "\"=\"" JOU "\\\\x\"", 0, SEN, "", JOU "\\x", kKeep},
        DoubleByteCase{"NameEndsInASecondByteBackslash950", 950, "\"" XU "\"=\"" GONG NENG "\"",
                       0, XU, "", GONG NENG, kKeep},
        DoubleByteCase{"DwordName950", 950, "\"" YAO "\"=dword:0000001a", 0, YAO, "dword", "26",
                       kKeep},
        DoubleByteCase{"HexName950", 950, "\"" GONG "\"=hex:05,06,07", 0, GONG, "hex",
                       "\x05\x06\x07", 3},
        // A file written in 1252 and read where the code page is 932: E9 is a lead byte there.
        DoubleByteCase{"LatinTextReadIn932", 932, "\"Caf\xE9\\\\\"=\"x\"", 0,
                       "Caf\xE9\\\"=x", "", "", kKeep},
        // Single-byte code pages and UTF-8 split every byte apart, as always.
        DoubleByteCase{"LatinTextIn1252", 1252, "\"Caf\xE9\\\\\"=\"x\"", 0, "Caf\xE9\\", "",
                       "x", kKeep},
        DoubleByteCase{"ShiftJisBytesIn1252", 1252, "\"" HYOU "\"=\"" SO FU_TO "\"", 0,
                       "\x95\"=\x83\\\x83t\x83g", "", "", kKeep},
        DoubleByteCase{"Utf8HasNoSecondByteBackslash", 65001,
                       "\"\xE8\xA1\xA8\"=\"x\\\\y\"", 0, "\xE8\xA1\xA8", "", "x\\y", kKeep}),
    case_name<DoubleByteCase>);

} // namespace
} // namespace kzq_test
