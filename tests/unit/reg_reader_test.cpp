// What one line of a registry export delivers, in single- and double-byte code pages: key paths,
// value names and escapes, the value kinds with their type and data, and which outputs each
// entry writes.
#include "case_name.h"
#include "fake_code_page.h"
#include "slot_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kzq_test {
namespace {

constexpr std::uint32_t kKeep = kByteCountPattern; // byteCount not written

struct EntryCase {
    const char *name;
    std::string line;
    std::int32_t isKey;
    std::string keyOrName;
    std::string type;
    std::string data;
    std::uint32_t byteCount;
    int codePage = 0; // whose lead bytes the line is read with; 0 for none
};

std::ostream &operator<<(std::ostream &os, const EntryCase &c) { return os << c.name; }

class OneLine : public testing::TestWithParam<EntryCase> {};

TEST_P(OneLine, DeliversItsEntry) {
    const EntryCase &c = GetParam();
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
    EXPECT_EQ(reader.slot.close(), KZQ_SUCCESS);
    EXPECT_TRUE(reader.memory.outstanding.empty()) << "every heap block goes back";
}

INSTANTIATE_TEST_SUITE_P(
    KeyPaths, OneLine,
    testing::Values(
        EntryCase{"LocalMachineRootIsCut", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Example]", 1,
                  "\\SOFTWARE\\Example", "", "", 0},
        EntryCase{"OtherRootsStay", "[HKEY_CURRENT_USER\\Software\\Example]", 1,
                  "HKEY_CURRENT_USER\\Software\\Example", "", "", 0},
        EntryCase{"RootAloneIsEmpty", "[HKEY_LOCAL_MACHINE]", 1, "", "", "", 0},
        EntryCase{"DeletionKeepsItsMarker", "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]", 1,
                  "-\\SOFTWARE\\Old", "", "", 0},
        EntryCase{"DeletionOfOtherRoot", "[-HKEY_CURRENT_USER\\X]", 1, "-HKEY_CURRENT_USER\\X",
                  "", "", 0},
        EntryCase{"BracketsInsideThePathStay", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A[1]]", 1,
                  "\\SOFTWARE\\A[1]", "", "", 0},
        EntryCase{"RootDeeperInThePathStays",
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\HKEY_LOCAL_MACHINE\\X]", 1,
                  "\\SOFTWARE\\HKEY_LOCAL_MACHINE\\X", "", "", 0},
        EntryCase{"RootMustEndAtABackslash", "[HKEY_LOCAL_MACHINEX\\Y]", 1,
                  "HKEY_LOCAL_MACHINEX\\Y", "", "", 0},
        EntryCase{"RootIsMatchedInExactCase", "[hkey_local_machine\\Y]", 1,
                  "hkey_local_machine\\Y", "", "", 0},
        EntryCase{"TextAfterTheLastBracketGoes", "[HKEY_LOCAL_MACHINE\\S] ; note", 1, "\\S", "",
                  "", 0},
        EntryCase{"NoClosingBracket", "[HKEY_LOCAL_MACHINE\\S", 1, "\\S", "", "", 0},
        EntryCase{"QuotesInAKeyStay", "[HKEY_LOCAL_MACHINE\\\"q\"]", 1, "\\\"q\"", "", "", 0},
        EntryCase{"EmptyBrackets", "[]", 1, "", "", "", 0}),
    case_name<EntryCase>);

INSTANTIATE_TEST_SUITE_P(
    NamesAndEscapes, OneLine,
    testing::Values(
        EntryCase{"DoubledBackslashIsOne", "\"Path\"=\"C:\\\\Tools\\\\Example\"", 0, "Path", "",
                  "C:\\Tools\\Example", kKeep},
        EntryCase{"FourBackslashesAreTwo", "\"Share\"=\"\\\\\\\\server\\\\files\"", 0, "Share", "",
                  "\\\\server\\files", kKeep},
        EntryCase{"EscapedQuotesInData", "\"Say\"=\"a \\\"b\\\" c\"", 0, "Say", "", "a \"b\" c",
                  kKeep},
        EntryCase{"EscapedQuotesAroundACommand",
                  "\"Cmd\"=\"\\\"C:\\\\Program Files\\\\App\\\\app.exe\\\" \\\"%1\\\"\"", 0,
                  "Cmd", "", "\"C:\\Program Files\\App\\app.exe\" \"%1\"", kKeep},
        EntryCase{"EmptyString", "\"Empty\"=\"\"", 0, "Empty", "", "", kKeep},
        EntryCase{"EscapedBackslashInName", "\"Dir\\\\Sub\"=\"x\"", 0, "Dir\\Sub", "", "x",
                  kKeep},
        EntryCase{"EqualsInName", "\"=x\"=\"y\"", 0, "=x", "", "y", kKeep},
        EntryCase{"EscapedQuoteBeforeEqualsIsNoSplit", "\"a\\\"=b\"=\"c\"", 0, "a\"=b", "", "c",
                  kKeep},
        EntryCase{"BackslashBeforeClosingQuote", "\"a\\\\\"=\"b\"", 0, "a\\", "", "b", kKeep},
        EntryCase{"LoneBackslashStays", "\"a\\b\"=\"c\\d\"", 0, "a\\b", "", "c\\d", kKeep},
        EntryCase{"SpacedEqualsIsNoSplit", "\"Spaced\" = \"x\"", 0, "Spaced = x", "", "", kKeep},
        EntryCase{"NoEqualsAtAll", "\"Lonely\"", 0, "Lonely", "", "", kKeep},
        EntryCase{"QuoteAlone", "\"", 0, "", "", "", kKeep},
        EntryCase{"TextAfterTheString", "\"T\"=\"text\" ; note", 0, "T", "", "text ; note",
                  kKeep},
        EntryCase{"CarriageReturnAndTabPass", "\"T\"=\"a\tb\rc\"", 0, "T", "", "a\tb\rc", kKeep},
        EntryCase{"DefaultValue", "@=\"fallback\"", 0, "", "", "fallback", kKeep},
        EntryCase{"DefaultDword", "@=dword:00000010", 0, "", "dword", "16", kKeep},
        EntryCase{"BareDefaultValue", "@=", 0, "", "", "", kKeep},
        // Lines that end inside an escape: their last two characters are one escaped
        // character, so a quotation mark there closes nothing.
        EntryCase{"LineWithoutEqualsEndsInAnEscapedQuote", "\"ab\\\"", 0, "ab\"", "", "",
                  kKeep},
        EntryCase{"LineWithoutEqualsEndsInAnEscapedBackslash", "\"ab\\\\", 0, "ab\\", "",
                  "", kKeep},
        EntryCase{"NameWithAnEscapedSplitEndsInAnEscapedQuote", "\"a\\\"=b\\\"", 0,
                  "a\"=b\"", "", "", kKeep},
        EntryCase{"NameWithAnEscapedSplitEndsInAnEscapedBackslash", "\"a\\\"=b\\\\", 0,
                  "a\"=b\\", "", "", kKeep},
        EntryCase{"StringEndsInAnEscapedQuote", "\"S\"=\"ab\\\"", 0, "S", "", "ab\"", kKeep},
        EntryCase{"StringEndsInAnEscapedBackslash", "\"S\"=\"ab\\\\", 0, "S", "", "ab\\",
                  kKeep},
        EntryCase{"DefaultValueEndsInAnEscapedQuote", "@=\"ab\\\"", 0, "", "", "ab\"", kKeep}),
    case_name<EntryCase>);

// The decoder's own tables hold the dword and hex rules; here are the reader's part, which
// text reaches the decoder and where its result goes, with one row of each kind for the wiring.
INSTANTIATE_TEST_SUITE_P(
    ValueKinds, OneLine,
    testing::Values(
        EntryCase{"UpperCaseDwordIsOther", "\"Size\"=DWORD:00000010", 0, "Size",
                  "DWORD:00000010", "", kKeep},
        EntryCase{"UnknownTypeIsOtherWithItsText", "\"Odd\"=text:more", 0, "Odd", "text:more",
                  "", kKeep},
        EntryCase{"DeletionMarkerIsOther", "\"Gone\"=-", 0, "Gone", "-", "", kKeep},
        EntryCase{"EmptyRightSide", "\"Blank\"=", 0, "Blank", "", "", kKeep},
        EntryCase{"OtherLosesItsQuotes", "\"Q\"=x\"y\"z", 0, "Q", "xyz", "", kKeep},
        EntryCase{"DwordArrivesAsSignedDecimal", "\"Mask\"=dword:80000000", 0, "Mask", "dword",
                  "-2147483648", kKeep},
        EntryCase{"QuotesAroundADwordAreDropped", "\"Quoted\"=dword:\"0000000a\"", 0, "Quoted",
                  "dword", "10", kKeep},
        EntryCase{"DwordWithoutAColonIsZero", "\"Bare\"=dword", 0, "Bare", "dword", "0", kKeep},
        EntryCase{"DwordWordGoesOn", "\"W\"=dwordx:1", 0, "W", "dwordx", "1", kKeep},
        EntryCase{"HexBytesArriveWithTheirCount", "\"Bin\"=hex:01,ab,FF", 0, "Bin", "hex",
                  "\x01\xab\xff", 3},
        EntryCase{"HexKindStaysInTheType", "\"Exp\"=hex(2):41,00", 0, "Exp", "hex(2)",
                  std::string("\x41\x00", 2), 2},
        EntryCase{"HexWithoutPairsHasNoBytes", "\"None\"=hex:", 0, "None", "hex", "", 0},
        EntryCase{"HexWithoutAColonHasNoBytes", "\"NoColon\"=hex", 0, "NoColon", "hex", "", 0},
        EntryCase{"QuotedHexType", "\"H\"=hex\"(2)\":01", 0, "H", "hex(2)", "\x01", 1}),
    case_name<EntryCase>);

struct SkipCase {
    const char *name;
    std::string line;
};

std::ostream &operator<<(std::ostream &os, const SkipCase &c) { return os << c.name; }

class NotAnEntry : public testing::TestWithParam<SkipCase> {};

TEST_P(NotAnEntry, IsSkippedWithoutATrace) {
    SlotReader reader;
    ASSERT_EQ(reader.open(GetParam().line + "\n\"After\"=\"x\"\n"), KZQ_SUCCESS);
    Delivered d = reader.next();
    ASSERT_EQ(d.result, KZQ_SUCCESS);
    EXPECT_EQ(d.name, "After");
}

INSTANTIATE_TEST_SUITE_P(Lines, NotAnEntry,
                         testing::Values(SkipCase{"Header", "Windows Registry Editor Version 5.00"},
                                         SkipCase{"Blank", ""}, SkipCase{"Comment", "; note"},
                                         SkipCase{"AtWithoutEquals", "@\"x\""},
                                         SkipCase{"IndentedKey", " [HKEY_LOCAL_MACHINE\\X]"},
                                         SkipCase{"TabbedValue", "\t\"x\"=\"y\""},
                                         SkipCase{"ZeroByteFirst", std::string("\0\"x\"=\"y\"", 8)},
                                         SkipCase{"LoneCarriageReturn", "\r"}),
                         case_name<SkipCase>);

// A line that the 4094-character limit cuts between an escape's backslash and the character it
// escapes: each piece is a line of its own, so the backslash escapes nothing in the first, and
// the second is read afresh from its first character. "N" must come after them.
struct CutEscapeCase {
    const char *name;
    std::string line; // more than 4094 characters, with its line end
    std::vector<std::pair<std::string, std::string>> entries; // each piece's name and data
};

std::ostream &operator<<(std::ostream &os, const CutEscapeCase &c) { return os << c.name; }

class CutInsideAnEscape : public testing::TestWithParam<CutEscapeCase> {};

TEST_P(CutInsideAnEscape, EndsTheFirstPieceWithALoneBackslash) {
    const CutEscapeCase &c = GetParam();
    ASSERT_GT(c.line.size(), kzq::kLineLimit + 2);
    for (std::size_t chunk : {std::size_t{7}, std::size_t{1} << 20}) {
        SlotReader reader;
        reader.files.chunk = chunk;
        ASSERT_EQ(reader.open(c.line + "\"N\"=\"x\"\r\n"), KZQ_SUCCESS);
        for (const auto &entry : c.entries) {
            Delivered d = reader.next();
            ASSERT_EQ(d.result, KZQ_SUCCESS) << "reads of " << chunk << " bytes";
            EXPECT_EQ(d.isKey, 0);
            EXPECT_EQ(d.name, entry.first) << "reads of " << chunk << " bytes";
            EXPECT_EQ(d.type, "");
            EXPECT_EQ(d.data, entry.second) << "reads of " << chunk << " bytes";
        }
        EXPECT_EQ(reader.next().name, "N") << "reads of " << chunk << " bytes";
    }
}

// `head`, then letters up to the limit's last character, a backslash.
std::string up_to_the_cut(const std::string &head) {
    return head + std::string(kzq::kLineLimit - 1 - head.size(), 'a') + "\\";
}
const std::string kStringBeforeTheCut(kzq::kLineLimit - 6, 'a');

INSTANTIATE_TEST_SUITE_P(
    Pieces, CutInsideAnEscape,
    testing::Values(
        // The second piece, "="x", has no closing quotation mark before its '"=': all of it is a
        // name, without its quotation marks.
        CutEscapeCase{"NameBeforeAnEscapedQuote", up_to_the_cut("\"") + "\"=\"x\"\r\n",
                      {{std::string(kzq::kLineLimit - 2, 'a') + "\\", ""}, {"=x", ""}}},
        // A backslash begins no entry: the second piece is skipped.
        CutEscapeCase{"NameBeforeAnEscapedBackslash", up_to_the_cut("\"") + "\\\"=\"x\"\r\n",
                      {{std::string(kzq::kLineLimit - 2, 'a') + "\\", ""}}},
        CutEscapeCase{"StringBeforeAnEscapedQuote", up_to_the_cut("\"S\"=\"") + "\"\"\r\n",
                      {{"S", kStringBeforeTheCut + "\\"}, {"", ""}}},
        CutEscapeCase{"StringBeforeAnEscapedBackslash", up_to_the_cut("\"S\"=\"") + "\\\"\r\n",
                      {{"S", kStringBeforeTheCut + "\\"}}}),
    case_name<CutEscapeCase>);

// The last line of a file without a line feed, here a default value with no data, and one cut
// short by a zero byte: the text before the zero byte is the line's, the rest is lost.
struct LastLineCase {
    const char *name;
    std::string lastLine;
    bool delivers; // a default value with no name, type or data; else nothing, just the end
};

std::ostream &operator<<(std::ostream &os, const LastLineCase &c) { return os << c.name; }

class LastLine : public testing::TestWithParam<LastLineCase> {};

TEST_P(LastLine, EndsTheFileAfterWhatItsTextHolds) {
    const LastLineCase &c = GetParam();
    for (std::size_t chunk : {std::size_t{1}, std::size_t{1} << 20}) {
        SlotReader reader;
        reader.files.chunk = chunk;
        ASSERT_EQ(reader.open("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n" + c.lastLine),
                  KZQ_SUCCESS);
        EXPECT_EQ(reader.next().name, "\\K");
        if (c.delivers) {
            Delivered d = reader.next();
            ASSERT_EQ(d.result, KZQ_SUCCESS) << "reads of " << chunk << " bytes";
            EXPECT_EQ(d.isKey, 0);
            EXPECT_EQ(d.name, "");
            EXPECT_EQ(d.type, "");
            EXPECT_EQ(d.data, "");
            EXPECT_EQ(d.byteCount, kKeep);
        }
        EXPECT_EQ(reader.next().result, KZQ_END_OF_FILE) << "reads of " << chunk << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    DefaultValues, LastLine,
    testing::Values(LastLineCase{"BareWithoutLineFeed", "@=", true},
                    LastLineCase{"BareBeforeAZeroByte", std::string("@=\0", 3), true},
                    LastLineCase{"BareBeforeAZeroByteAndAValue",
                                 std::string("@=\0\"x\"=\"y\"", 10), true},
                    LastLineCase{"ZeroByteBeforeTheEquals", std::string("@\0=", 3), false},
                    LastLineCase{"WithoutEquals", "@", false}),
    case_name<LastLineCase>);

TEST(EntryOutputs, ByteCountIsWrittenOnlyByKeysAndHexValues) {
    SlotReader reader;
    ASSERT_EQ(reader.open("\"Bin\"=hex:01,02,03\n\"S\"=\"x\"\n\"D\"=dword:1\n[HKEY_LOCAL_MACHINE\\K]\n"),
              KZQ_SUCCESS);
    std::vector<char> name(kTextMost), type(kTextMost), data(kDataMost);
    std::int32_t isKey = 0;
    std::uint32_t byteCount = 77;
    auto next = [&] { return reader.slot.next(&isKey, name.data(), data.data(), type.data(), &byteCount); };
    ASSERT_EQ(next(), KZQ_SUCCESS);
    EXPECT_EQ(byteCount, 3u);
    ASSERT_EQ(next(), KZQ_SUCCESS);
    EXPECT_EQ(byteCount, 3u) << "a string value leaves byteCount alone";
    ASSERT_EQ(next(), KZQ_SUCCESS);
    EXPECT_EQ(byteCount, 3u) << "a dword value leaves byteCount alone";
    ASSERT_EQ(next(), KZQ_SUCCESS);
    EXPECT_EQ(byteCount, 0u) << "a key sets byteCount to 0";
}

TEST(EntryOutputs, AKeyWritesOneZeroByteIntoDataAndType) {
    SlotReader reader;
    ASSERT_EQ(reader.open("[HKEY_LOCAL_MACHINE\\K]\n"), KZQ_SUCCESS);
    Delivered d = reader.next(); // checks the pattern after each zero byte
    ASSERT_EQ(d.result, KZQ_SUCCESS);
    EXPECT_EQ(d.data, "");
    EXPECT_EQ(d.type, "");
}

// Hex values over several lines, in the registry editor's wrapping and in near misses of it,
// each followed by a string value "N" that must arrive next. Read in small pieces and in one,
// so that each line is taken both ways: from the read buffer where it lies, and line by line.
struct WrappedCase {
    const char *name;
    std::string text;
    std::string bytes;
};

std::ostream &operator<<(std::ostream &os, const WrappedCase &c) { return os << c.name; }

class WrappedHex : public testing::TestWithParam<WrappedCase> {};

// Reads `lines` and then the string value "N", in reads of 7 bytes and in one: the first entry
// must deliver `bytes`, and "N" must come next, whole.
void expect_bytes_then_n(const std::string &lines, const std::string &bytes,
                         const kzq::LeadBytes &leads = kzq::kNoLeadBytes) {
    for (std::size_t chunk : {std::size_t{7}, std::size_t{1} << 20}) {
        SlotReader reader(leads);
        reader.files.chunk = chunk;
        ASSERT_EQ(reader.open(lines + "\"N\"=\"x\"\r\n"), KZQ_SUCCESS);
        Delivered value = reader.next();
        ASSERT_EQ(value.result, KZQ_SUCCESS);
        EXPECT_EQ(value.data, bytes) << "reads of " << chunk << " bytes";
        Delivered after = reader.next();
        ASSERT_EQ(after.result, KZQ_SUCCESS);
        EXPECT_EQ(after.name, "N") << "reads of " << chunk << " bytes";
    }
}

TEST_P(WrappedHex, DeliversItsBytesAndGoesOnAfterIt) {
    const WrappedCase &c = GetParam();
    expect_bytes_then_n("\"W\"=hex:01,02,\\\r\n" + c.text, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrappedHex,
    testing::Values(
        WrappedCase{"CrLf", "  03,04,\\\r\n  05,06\r\n", "\x01\x02\x03\x04\x05\x06"},
        WrappedCase{"LineFeeds", "  03,04,\\\n  05\n", "\x01\x02\x03\x04\x05"},
        WrappedCase{"UpperCaseDigits", "  AB,cD,\\\r\n  Ef\r\n", "\x01\x02\xab\xcd\xef"},
        WrappedCase{"LastLineEndsWithAComma", "  03,\r\n", "\x01\x02\x03"},
        WrappedCase{"BlankBeforeTheLineEnd", "  03 \r\n", "\x01\x02\x03"},
        WrappedCase{"BlankBeforeTheBackslash", "  03, \\\r\n  04\r\n", "\x01\x02\x03\x04"},
        WrappedCase{"NoBlanks", "03,\\\r\n04\r\n", "\x01\x02\x03\x04"},
        WrappedCase{"OddPair", "  3,04,\\\r\n  5\r\n", "\x01\x02\x03\x04\x05"},
        WrappedCase{"NotDigits", "  0g,zz,\\\r\n  05\r\n", std::string("\x01\x02\x00\x00\x05", 5)},
        WrappedCase{"LoneCarriageReturn", "  03,\\\r04\r\n",
                    std::string("\x01\x02\x03\x00\x04", 5)},
        WrappedCase{"ZeroByteEndsTheLineText", std::string("  03,\0" "04,\\\r\n  05\r\n", 18),
                    "\x01\x02\x03"},
        WrappedCase{"BackslashAfterTheLastPair", "  03,04\\\r\n  05\r\n",
                    "\x01\x02\x03\x04\x05"},
        WrappedCase{"EmptyContinuationLine", "\r\n", "\x01\x02"}),
    case_name<WrappedCase>);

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

// Lines in double-byte code pages, whose characters' second bytes are often backslashes or
// brackets in ASCII: such a byte belongs to its character and is never a delimiter or an escape.
// The same bytes in a single-byte code page or UTF-8 are read byte by byte, as before.
INSTANTIATE_TEST_SUITE_P(
    DoubleByteCodePages, OneLine,
    testing::Values(
        EntryCase{"NameEndsInASecondByteBackslash932", "\"" HYOU "\"=\"" SO FU_TO "\"", 0, HYOU, "",
                  SO FU_TO, kKeep, 932},
        EntryCase{"EscapedBackslashAmongSecondBytes932",
                  "\"" JUU "\"=\"" SHIN SHIKOMI "\\\\" YO TEI "\"", 0, JUU, "",
                  SHIN SHIKOMI "\\" YO TEI, kKeep, 932},
        EntryCase{"EscapedQuoteAfterACharacter932", "\"" SO "\\\"x\"=\"" YO "\"", 0, SO "\"x", "",
                  YO, kKeep, 932},
        EntryCase{"DefaultValueData932", "@=\"" JUU "\"", 0, "", "", JUU, kKeep, 932},
        EntryCase{"DwordName932", "\"" SHIN "\"=dword:0000001a", 0, SHIN, "dword", "26", kKeep,
                  932},
        EntryCase{"HexName932", "\"" YO "\"=hex:05,06,07", 0, YO, "hex", "\x05\x06\x07", 3, 932},
        EntryCase{"KeyPathEndsInACharacter932", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\" HYOU "]", 1,
                  "\\SOFTWARE\\" HYOU, "", "", 0, 932},
        EntryCase{"SecondByteBracketClosesNoKey932", "[HKEY_LOCAL_MACHINE\\S\\" ZO, 1, "\\S\\" ZO,
                  "", "", 0, 932},
        EntryCase{"LeadByteBeforeAQuoteStandsAlone932", "\"a\x81\"=\"b\"", 0, "a\x81", "", "b",
                  kKeep, 932},
        EntryCase{"NameEndsInASecondByteBackslash936", "\"" JOU "\"=\"" SEN "\"", 0, JOU, "", SEN,
                  kKeep, 936},
        EntryCase{"EscapedBackslashAfterACharacter936", "\"" SEN "\"=\"" JOU "\\\\x\"", 0, SEN, "",
                  JOU "\\x", kKeep, 936},
        EntryCase{"NameEndsInASecondByteBackslash950", "\"" XU "\"=\"" GONG NENG "\"", 0, XU, "",
                  GONG NENG, kKeep, 950},
        EntryCase{"DwordName950", "\"" YAO "\"=dword:0000001a", 0, YAO, "dword", "26", kKeep, 950},
        EntryCase{"HexName950", "\"" GONG "\"=hex:05,06,07", 0, GONG, "hex", "\x05\x06\x07", 3,
                  950},
        // A file written in 1252 and read where the code page is 932: E9 is a lead byte there.
        EntryCase{"LatinTextReadIn932", "\"Caf\xE9\\\\\"=\"x\"", 0, "Caf\xE9\\\"=x", "", "", kKeep,
                  932},
        // Single-byte code pages and UTF-8 split every byte apart, as always.
        EntryCase{"LatinTextIn1252", "\"Caf\xE9\\\\\"=\"x\"", 0, "Caf\xE9\\", "", "x", kKeep, 1252},
        EntryCase{"ShiftJisBytesIn1252", "\"" HYOU "\"=\"" SO FU_TO "\"", 0,
                  "\x95\"=\x83\\\x83t\x83g", "", "", kKeep, 1252},
        EntryCase{"Utf8HasNoSecondByteBackslash", "\"\xE8\xA1\xA8\"=\"x\\\\y\"", 0, "\xE8\xA1\xA8",
                  "", "x\\y", kKeep, 65001}),
    case_name<EntryCase>);

// The continuation test of a hex value in a double-byte code page: a line goes on only when its
// last character is a backslash, so a second byte 0x5C ends the value, and the string value "N"
// after it arrives next. A backslash after a character is one of its own and goes on. Read in
// small pieces and in one, so that the general way and the registry editor's wrapping both see
// each line.
struct LineEndCase {
    const char *name;
    std::string lines;
    std::string bytes;
    int codePage;
};

std::ostream &operator<<(std::ostream &os, const LineEndCase &c) { return os << c.name; }

class HexLineEnd : public testing::TestWithParam<LineEndCase> {};

TEST_P(HexLineEnd, GoesOnOnlyAfterABackslashOfItsOwn) {
    const LineEndCase &c = GetParam();
    expect_bytes_then_n(c.lines, c.bytes, fake_lead_bytes(c.codePage));
}

// The first line of a value whose 4094-character piece ends in a lead byte, its second byte
// 0x5C the first of the next piece: one character across the limit, which does not go on.
std::string character_across_the_limit() {
    std::string first = "\"H\"=hex:";
    first.append(kzq::kLineLimit - 1 - first.size(), ' ');
    return first + "\x83" "\x5C\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    DoubleByteCodePages, HexLineEnd,
    testing::Values(
        LineEndCase{"SecondByteBackslashEndsTheFirstLine932", "\"H\"=hex:01," SO "\r\n",
                    std::string("\x01\x00", 2), 932},
        LineEndCase{"SecondByteBackslashEndsAContinuationLine932",
                    "\"H\"=hex:01,\\\r\n  02," SO "\r\n", std::string("\x01\x02\x00", 3), 932},
        LineEndCase{"BackslashAfterACharacterGoesOn932", "\"H\"=hex:01," SO "\\\r\n  02\r\n",
                    std::string("\x01\x00\x02", 3), 932},
        LineEndCase{"BackslashAfterTwoLeadBytesGoesOn932",
                    "\"H\"=hex:01,\x83\x83\\\r\n  02\r\n", std::string("\x01\x00\x02", 3), 932},
        LineEndCase{"SecondByteBackslashEndsTheFirstLine950", "\"H\"=hex:01," XU "\r\n",
                    std::string("\x01\x00", 2), 950},
        LineEndCase{"CharacterAcrossTheLimitEndsTheLine932", character_across_the_limit(),
                    std::string("\x00", 1), 932},
        // Single-byte code pages and UTF-8 have no second bytes: the same bytes go on.
        LineEndCase{"SameBytesIn1252GoOn", "\"H\"=hex:01," SO "\r\n  02\r\n",
                    std::string("\x01\x00\x02", 3), 1252}),
    case_name<LineEndCase>);

} // namespace
} // namespace kzq_test
