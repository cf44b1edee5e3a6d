// The plain reading of exports that the entry API is held against, on small files whose entries
// are written out by hand from the registry editor's import rules, as seen by importing such files
// with the editor. Where the reference is wrong, every comparison built on it is wrong with it.
#include "case_name.h"
#include "reference_entries.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kzq_reference {
namespace {

using namespace std::string_literals;

// Writes each UTF-16 code unit as two bytes, low byte first, with no byte order mark. A character
// beyond U+FFFF is already two surrogate units in the u16string, so it becomes four bytes. For
// example u"Ж" (unit 0x0416) gives the bytes 0x16, 0x04.
std::string utf16le(const std::u16string &text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Puts the little-endian byte order mark FF FE in front of the encoded text. Every UTF-16 file in
// these cases is built this way. The ByteOrderMarkAloneRefused case shows that the mark with
// nothing after it is refused.
std::string utf16_file(const std::u16string &text) { return "\xFF\xFE" + utf16le(text); }

// The registry's form of a text value: UTF-16LE and a zero unit.
std::string stored(const std::u16string &text) { return utf16le(text) + "\0\0"s; }

EditorEntry entry(std::uint32_t kind, std::uint32_t line, std::uint32_t root,
                  const std::u16string &path, std::uint32_t flags = 0) {
    EditorEntry e;
    e.kind = kind;
    e.line = line;
    e.root = root;
    e.path = path;
    e.flags = flags;
    return e;
}

EditorEntry key(std::uint32_t line, std::uint32_t root, const std::u16string &path,
                std::uint32_t flags = 0) {
    return entry(KZQ_ENTRY_KEY, line, root, path, flags);
}

// A malformed line names no key, even inside an open key. Flags add the reasons these cases check:
// a zero character, no open key, the editor stopping, or the editor overrunning its line.
EditorEntry malformed(std::uint32_t line, std::uint32_t flags = 0) {
    return entry(KZQ_ENTRY_MALFORMED, line, KZQ_ROOT_NONE, u"", flags);
}

// Most files below open HKEY_CURRENT_USER\k on line 2 and give their lines from line 3 on.
const char kOpen[] = "REGEDIT4\r\n[HKEY_CURRENT_USER\\k]\r\n";
// Matches the key line of kOpen, so cases that start with kOpen list it first and number their own
// lines from 3.
const EditorEntry kOpenKey = key(2, KZQ_ROOT_CURRENT_USER, u"k");

EditorEntry value(std::uint32_t line, const std::u16string &name, std::uint32_t type,
                  const std::string &data, std::uint32_t flags = 0) {
    // Every value built here belongs to HKEY_CURRENT_USER\k; under() moves one elsewhere. The type
    // is the number the cases use: 1 for quoted text, 3 for hex:, 4 for dword:, and the hex(n)
    // number otherwise. The data holds the exact stored bytes, so a dword is four bytes, low byte
    // first (dword:DeadBeef gives ef be ad de).
    EditorEntry e = entry(KZQ_ENTRY_VALUE, line, KZQ_ROOT_CURRENT_USER, u"k", flags);
    e.name = name;
    e.type = type;
    e.data = data;
    return e;
}

// A value of another key than HKEY_CURRENT_USER\k.
EditorEntry under(std::uint32_t root, const std::u16string &path, EditorEntry e) {
    // Only root and path change; line, name, type, data and flags stay as the given entry had
    // them.
    e.root = root;
    e.path = path;
    return e;
}

EditorEntry text(std::uint32_t line, const std::u16string &name, const std::u16string &data) {
    // A quoted string is stored as type 1 in UTF-16LE with a zero unit. For example, text(3, u"a",
    // u"x") expects the four data bytes 'x', 0, 0, 0.
    return value(line, name, 1, stored(data));
}

EditorEntry value_deletion(std::uint32_t line, const std::u16string &name) {
    // A deletion like "a"=- has a name but keeps the default type and data. With @ the name is
    // empty.
    EditorEntry e = entry(KZQ_ENTRY_VALUE_DELETION, line, KZQ_ROOT_CURRENT_USER, u"k");
    e.name = name;
    return e;
}

// One input file and what reading it must give. The bytes are built with the s suffix where they
// hold zero bytes, so those bytes reach the reader. The entries are listed in file order. Every
// case with accepted false also expects no entries, because the test compares the entry lists in
// either case.
struct FileCase {
    const char *name;
    std::string bytes;
    std::vector<EditorEntry> entries;
    bool accepted = true;
};

// Lets the test framework print a case by its name instead of dumping its bytes into failure
// messages.
std::ostream &operator<<(std::ostream &os, const FileCase &c) { return os << c.name; }

// Puts each entry on its own indented line through describe_entry, so a failure shows both lists
// one entry per line.
std::string described(const std::vector<EditorEntry> &entries) {
    std::string out;
    for (const EditorEntry &e : entries) {
        out += "\n  " + describe_entry(e);
    }
    return out;
}

class EditorEntries : public testing::TestWithParam<FileCase> {};

// The ASSERT stops the test when acceptance differs, so the entries are compared only when it
// matches. The lists are compared whole with ==, so count, order, lines and flags must all agree.
TEST_P(EditorEntries, AreThoseTheEditorImports) {
    const FileCase &c = GetParam();
    // The reader gets the raw file bytes, byte order mark included. It tells UTF-16 from 8-bit
    // input itself.
    EditorReading reading = read_editor_entries(c.bytes);
    ASSERT_EQ(reading.accepted, c.accepted);
    EXPECT_TRUE(reading.entries == c.entries)
        << "read:" << described(reading.entries) << "\nexpected:" << described(c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, EditorEntries,
    testing::Values(
        FileCase{"Regedit4", "REGEDIT4\r\n[HKEY_USERS\\a]", {key(2, KZQ_ROOT_USERS, u"a")}},
        FileCase{"Version5InAn8BitFile", "Windows Registry Editor Version 5.00\n[HKEY_USERS\\a]",
                 {key(2, KZQ_ROOT_USERS, u"a")}},
        FileCase{"Regedit4InUtf16", utf16_file(u"REGEDIT4\r\n[HKEY_USERS\\a]"),
                 {key(2, KZQ_ROOT_USERS, u"a")}},
        FileCase{"LeadingBlanksAndTabs", " \t REGEDIT4\r\n[HKEY_USERS\\a]",
                 {key(2, KZQ_ROOT_USERS, u"a")}},
        FileCase{"HeaderAlone", "REGEDIT4", {}},
        FileCase{"ZeroCharacterEndsTheHeader", "REGEDIT4\0junk\r\n[HKEY_USERS\\a]"s,
                 {key(2, KZQ_ROOT_USERS, u"a")}},
        FileCase{"TrailingBlankRefused", "REGEDIT4 \r\n[HKEY_USERS\\a]", {}, false},
        FileCase{"LowerCaseRefused", "regedit4\r\n[HKEY_USERS\\a]", {}, false},
        FileCase{"Version5Point0Refused", "Windows Registry Editor Version 5.0\r\n", {}, false},
        FileCase{"Utf8ByteOrderMarkRefused", "\xEF\xBB\xBFREGEDIT4\r\n[HKEY_USERS\\a]", {},
                 false},
        FileCase{"EmptyLineFirstRefused", "\r\nREGEDIT4\r\n[HKEY_USERS\\a]", {}, false},
        FileCase{"CommentFirstRefused", ";c\r\nREGEDIT4\r\n[HKEY_USERS\\a]", {}, false},
        FileCase{"CommentFirstInUtf16Refused", utf16_file(u"#c\r\nREGEDIT4\r\n[HKEY_USERS\\a]"),
                 {}, false},
        FileCase{"EmptyFileRefused", "", {}, false},
        FileCase{"ByteOrderMarkAloneRefused", "\xFF\xFE", {}, false}),
    case_name<FileCase>);

// In EveryLineEndCounts, each \r, \n and \r\n ends one line, so "\n\r" is two line ends. The lines
// run: REGEDIT4 (1), key a (2), empty (3), key b (4), empty (5), key c (6). A zero byte drops the
// rest of its line and flags what is left. "\"b\"=\"y\0\"" is cut to "b"="y, which is malformed. A
// line left empty by a zero byte is malformed instead of being skipped as blank.
INSTANTIATE_TEST_SUITE_P(
    Lines, EditorEntries,
    testing::Values(
        FileCase{"EveryLineEndCounts",
                 "REGEDIT4\r[HKEY_USERS\\a]\n\r\n[HKEY_USERS\\b]\r\r\n[HKEY_USERS\\c]\n\r",
                 {key(2, KZQ_ROOT_USERS, u"a"), key(4, KZQ_ROOT_USERS, u"b"),
                  key(6, KZQ_ROOT_USERS, u"c")}},
        FileCase{"CommentsAndBlankLinesGiveNothing",
                 kOpen + ";c\r\n#c\r\n  ;c\r\n\t#c\r\n \t \r\n\r\n\"a\"=\"x\""s,
                 {kOpenKey, text(9, u"a", u"x")}},
        FileCase{"CommentedKeyIsNoKey", kOpen + "#[HKEY_USERS\\h]\r\n\"a\"=\"x\""s,
                 {kOpenKey, text(4, u"a", u"x")}},
        FileCase{"OtherLinesAreMalformed", kOpen + "junk\r\n  =x\r\nREGEDIT4\r\n\x1A\r\n"s,
                 {kOpenKey, malformed(3), malformed(4), malformed(5), malformed(6)}},
        FileCase{"LeadingBlanksBeforeAnyLine", kOpen + " \t\"a\"=\"x\"\r\n\t[HKEY_USERS\\b]"s,
                 {kOpenKey, text(3, u"a", u"x"), key(4, KZQ_ROOT_USERS, u"b")}},
        FileCase{"ZeroCharacterEndsTheLine", kOpen + "\"a\"=\"x\"\0junk\r\n\"b\"=\"y\0\"\r\n"s,
                 {kOpenKey, value(3, u"a", 1, stored(u"x"), KZQ_FLAG_ZERO_CHARACTER),
                  malformed(4, KZQ_FLAG_ZERO_CHARACTER)}},
        FileCase{"ZeroCharacterFirstLeavesABlankLineThatIsNamed", kOpen + "\0\"a\"=\"x\"\r\n"s,
                 {kOpenKey, malformed(3, KZQ_FLAG_ZERO_CHARACTER)}},
        FileCase{"LineEndInsideAString", kOpen + "\"a\"=\"x\ry\"\r\n\"b\"=\"y\""s,
                 {kOpenKey, malformed(3), malformed(4), text(5, u"b", u"y")}}),
    case_name<FileCase>);

// Root names match in any case, but the path keeps its case. The path runs from after the first
// backslash to the last ] on the line, and the text after that ] is dropped. So [HKEY_USERS\\a]
// has the path \a. An unknown root or empty brackets close the open key, and the next value gets
// KZQ_FLAG_NO_KEY. A blank after [ or a missing ] leaves the previous key open.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorEntries,
    testing::Values(
        FileCase{"EveryRoot",
                 "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\a]\r\n[HKEY_CURRENT_USER\\a]\r\n"
                 "[HKEY_CLASSES_ROOT\\a]\r\n[HKEY_USERS\\a]\r\n[HKEY_CURRENT_CONFIG\\a]\r\n"
                 "[HKEY_DYN_DATA\\a]",
                 {key(2, KZQ_ROOT_LOCAL_MACHINE, u"a"), key(3, KZQ_ROOT_CURRENT_USER, u"a"),
                  key(4, KZQ_ROOT_CLASSES_ROOT, u"a"), key(5, KZQ_ROOT_USERS, u"a"),
                  key(6, KZQ_ROOT_CURRENT_CONFIG, u"a"), key(7, KZQ_ROOT_DYN_DATA, u"a")}},
        FileCase{"RootInAnyCase", "REGEDIT4\r\n[hkey_local_machine\\A\\b]\r\n[Hkey_Users]",
                 {key(2, KZQ_ROOT_LOCAL_MACHINE, u"A\\b"), key(3, KZQ_ROOT_USERS, u"")}},
        FileCase{"RootItselfWithOrWithoutBackslash",
                 "REGEDIT4\r\n[HKEY_USERS]\r\n[HKEY_USERS\\]\r\n[HKEY_USERS\\\\a]",
                 {key(2, KZQ_ROOT_USERS, u""), key(3, KZQ_ROOT_USERS, u""),
                  key(4, KZQ_ROOT_USERS, u"\\a")}},
        FileCase{"NameRunsToTheLastBracket", "REGEDIT4\r\n[HKEY_USERS\\a]b] c [d\r\n",
                 {key(2, KZQ_ROOT_USERS, u"a]b")}},
        FileCase{"BlanksInsideTheBracketsStay", "REGEDIT4\r\n[HKEY_USERS\\a b ]\r\n",
                 {key(2, KZQ_ROOT_USERS, u"a b ")}},
        FileCase{"UnknownRootClosesTheKey",
                 kOpen + "[HKLM\\a]\r\n\"a\"=\"x\"\r\n[HKEY_USERSX\\a]\r\n[HKEY_USERS ]\r\n"s,
                 {kOpenKey, malformed(3), malformed(4, KZQ_FLAG_NO_KEY), malformed(5),
                  malformed(6)}},
        FileCase{"BlankAfterTheBracketKeepsTheKeyOpen",
                 kOpen + "[ HKEY_USERS\\b]\r\n\"a\"=\"x\"\r\n"s,
                 {kOpenKey, malformed(3), text(4, u"a", u"x")}},
        FileCase{"NoClosingBracketKeepsTheKeyOpen",
                 kOpen + "[HKEY_USERS\\b\r\n[\r\n\"a\"=\"x\"\r\n"s,
                 {kOpenKey, malformed(3), malformed(4), text(5, u"a", u"x")}},
        FileCase{"EmptyBracketsCloseTheKey", kOpen + "[]\r\n\"a\"=\"x\"\r\n"s,
                 {kOpenKey, malformed(3), malformed(4, KZQ_FLAG_NO_KEY)}}),
    case_name<FileCase>);

INSTANTIATE_TEST_SUITE_P(
    Deletions, EditorEntries,
    testing::Values(
        FileCase{"KeyDeletionClosesTheKey", kOpen + "[-hkey_users\\a\\b]\r\n\"a\"=\"x\"\r\n"s,
                 {kOpenKey, entry(KZQ_ENTRY_KEY_DELETION, 3, KZQ_ROOT_USERS, u"a\\b"),
                  malformed(4, KZQ_FLAG_NO_KEY)}},
        FileCase{"DeletingARootStopsTheEditor",
                 "REGEDIT4\r\n[-HKEY_USERS]\r\n[-HKEY_USERS\\]\r\n[-HKEY_FOO\\a]\r\n[-h]\r\n"
                 "[HKEY_USERS\\a]",
                 {malformed(2, KZQ_FLAG_EDITOR_STOPS), malformed(3, KZQ_FLAG_EDITOR_STOPS),
                  malformed(4, KZQ_FLAG_EDITOR_STOPS), malformed(5, KZQ_FLAG_EDITOR_STOPS),
                  key(6, KZQ_ROOT_USERS, u"a")}},
        FileCase{"OtherNamesAfterTheMinusDeleteNothing",
                 kOpen + "[-x\\a]\r\n\"a\"=\"x\"\r\n[-]\r\n[- HKEY_USERS\\a]\r\n"s,
                 {kOpenKey, malformed(3), malformed(4, KZQ_FLAG_NO_KEY), malformed(5),
                  malformed(6)}},
        FileCase{"ValueDeletions", kOpen + "\"a\"=-\r\n@ = - ;c\r\n\"b\"=-x\r\n\"c\"=- -\r\n"s,
                 {kOpenKey, value_deletion(3, u"a"), value_deletion(4, u""), malformed(5),
                  malformed(6)}},
        FileCase{"ValueDeletionWithoutAKey", "REGEDIT4\r\n\"a\"=-\r\n"s,
                 {malformed(2, KZQ_FLAG_NO_KEY)}}),
    case_name<FileCase>);

INSTANTIATE_TEST_SUITE_P(
    NamesAndStrings, EditorEntries,
    testing::Values(
        FileCase{"DefaultValue", kOpen + "@=\"x\"\r\n"s, {kOpenKey, text(3, u"", u"x")}},
        FileCase{"Escapes", kOpen + "\"\\\\\\\"\\n\\r\\a\"=\"\\\"q\\\\\\t\"\r\n"s,
                 {kOpenKey, text(3, u"\\\"\n\ra", u"\"q\\t")}},
        FileCase{"BlanksAroundTheEqualsSign", kOpen + "\"a\" \t= \t\"x\"\r\n@ =\"y\""s,
                 {kOpenKey, text(3, u"a", u"x"), text(4, u"", u"y")}},
        FileCase{"BlanksAndCommentsAfterTheText",
                 kOpen + "\"a\"=\"x\" \t\r\n\"b\"=\"y\";c\"\r\n\"c\"=\"z\" ; c\r\n"s,
                 {kOpenKey, text(3, u"a", u"x"), text(4, u"b", u"y"), text(5, u"c", u"z")}},
        FileCase{"InvalidLines",
                 kOpen + "\"a\"=\"x\"y\r\n\"a\r\n\"a\"\r\n\"a\"=\r\n\"a\"x=\"x\"\r\n"
                         "\"a\\0\"=\"x\"\r\n\"a\\\r\n@x=\"x\"\r\n\"a\"=x\r\n\"a\"=\"x\r\n"s,
                 {kOpenKey, malformed(3), malformed(4), malformed(5), malformed(6),
                  malformed(7), malformed(8), malformed(9), malformed(10), malformed(11),
                  malformed(12)}},
        // The editor reads past the line's end at a text that holds \0 or that a backslash
        // ends; in a name, either only spoils its line.
        FileCase{"TextsThatTheEditorOverruns",
                 kOpen + "\"a\"=\"x\\0y\"\r\n\"b\"=\"x\\\r\n\"c\"=\"x\\ \r\n\"d\"=\"\\\\\"\r\n"s,
                 {kOpenKey, malformed(3, KZQ_FLAG_EDITOR_OVERRUNS),
                  malformed(4, KZQ_FLAG_EDITOR_OVERRUNS), malformed(5, KZQ_FLAG_EDITOR_OVERRUNS),
                  text(6, u"d", u"\\")}},
        FileCase{"ValueWithoutAKey", "REGEDIT4\r\n\"a\"=\"x\"\r\n@=x\r\n",
                 {malformed(2, KZQ_FLAG_NO_KEY), malformed(3)}}),
    case_name<FileCase>);

// One to eight hex digits in any case give four little-endian bytes, so F gives 0f 00 00 00.
// Blanks may follow the colon. dword: followed by a blank and a comment gives zero, yet dword:
// with nothing after it is malformed. Nine digits, 0x, a minus sign, upper-case DWORD, two
// numbers, or a blank before the colon make the line malformed.
INSTANTIATE_TEST_SUITE_P(
    Dwords, EditorEntries,
    testing::Values(
        FileCase{"OneToEightDigitsInAnyCase",
                 kOpen + "\"a\"=dword:0000001a\r\n\"b\"=dword:F\r\n\"c\"=dword:DeadBeef\r\n"s,
                 {kOpenKey, value(3, u"a", 4, "\x1a\0\0\0"s), value(4, u"b", 4, "\x0f\0\0\0"s),
                  value(5, u"c", 4, "\xef\xbe\xad\xde"s)}},
        FileCase{"BlanksAndComments",
                 kOpen + "\"a\"=dword: 1 \r\n\"b\"=dword:2;c\r\n\"c\"=dword: ;c\r\n"s,
                 {kOpenKey, value(3, u"a", 4, "\x01\0\0\0"s), value(4, u"b", 4, "\x02\0\0\0"s),
                  value(5, u"c", 4, "\0\0\0\0"s)}},
        FileCase{"InvalidDwords",
                 kOpen + "\"a\"=dword:\r\n\"a\"=dword:123456789\r\n\"a\"=dword:0x1\r\n"
                         "\"a\"=DWORD:1\r\n\"a\"=dword:-1\r\n\"a\"=dword:1 2\r\n"
                         "\"a\"=dword :1\r\n"s,
                 {kOpenKey, malformed(3), malformed(4), malformed(5), malformed(6),
                  malformed(7), malformed(8), malformed(9)}}),
    case_name<FileCase>);

// Bytes are hex numbers separated by commas, and one trailing comma is allowed. Each number is
// read as wcstoul reads it in base 16, so leading white space, + and 0x pass, as long as the
// result fits in a byte (100 is malformed). The hex(n) type number is read the same way: -1 wraps
// to 0xFFFFFFFF, hex() gives 0, and 100000000 is malformed. Empty hex: gives empty data.
INSTANTIATE_TEST_SUITE_P(
    HexValues, EditorEntries,
    testing::Values(
        FileCase{"Pairs", kOpen + "\"a\"=hex:01,ab,FF\r\n\"b\"=hex:\r\n\"c\"=hex:1,a,\r\n"s,
                 {kOpenKey, value(3, u"a", 3, "\x01\xab\xff"), value(4, u"b", 3, ""),
                  value(5, u"c", 3, "\x01\x0a")}},
        FileCase{"NumbersAsWcstoulReadsThem",
                 kOpen + "\"a\"=hex: 0x1f, +2,\t3\r\n\"b\"=hex:01 ;c\r\n\"c\"=hex:01,;c\r\n"s,
                 {kOpenKey, value(3, u"a", 3, "\x1f\x02\x03"), value(4, u"b", 3, "\x01"),
                  value(5, u"c", 3, "\x01")}},
        FileCase{"Types",
                 kOpen + "\"a\"=hex(0):01\r\n\"b\"=hex(b):01\r\n\"c\"=hex(-1):01\r\n"
                         "\"d\"=hex():01\r\n\"e\"=hex( +4):01\r\n\"f\"=hex(FFFFFFFF):\r\n"s,
                 {kOpenKey, value(3, u"a", 0, "\x01"), value(4, u"b", 11, "\x01"),
                  value(5, u"c", 0xFFFFFFFF, "\x01"), value(6, u"d", 0, "\x01"),
                  value(7, u"e", 4, "\x01"), value(8, u"f", 0xFFFFFFFF, "")}},
        FileCase{"InvalidHexValues",
                 kOpen + "\"a\"=hex:100\r\n\"a\"=hex:01,,02\r\n\"a\"=hex:-1\r\n\"a\"=hex:zz\r\n"
                         "\"a\"=hex:01 02\r\n\"a\"=HEX:01\r\n\"a\"=hex(0x2):01\r\n"
                         "\"a\"=hex(2:01\r\n\"a\"=hex(2) :01\r\n\"a\"=hex:01\\\r\n"
                         "\"a\"=hex(100000000):01\r\n\"a\"=hex:0x\r\n"s,
                 {kOpenKey, malformed(3), malformed(4), malformed(5), malformed(6),
                  malformed(7), malformed(8), malformed(9), malformed(10), malformed(11),
                  malformed(12), malformed(13), malformed(14)}}),
    case_name<FileCase>);

INSTANTIATE_TEST_SUITE_P(
    Continuations, EditorEntries,
    testing::Values(
        FileCase{"AsTheEditorWraps", kOpen + "\"a\"=hex:01,02,\\\r\n  03,04,\\\r\n  05\r\n@=\"x\""s,
                 {kOpenKey, value(3, u"a", 3, "\x01\x02\x03\x04\x05"), text(6, u"", u"x")}},
        FileCase{"CommentsAfterTheBackslash", kOpen + "\"a\"=hex:01, \\ ;c\r\n  02 ;c\r\n"s,
                 {kOpenKey, value(3, u"a", 3, "\x01\x02")}},
        FileCase{"CommentAndEmptyLinesBetween",
                 kOpen + "\"a\"=hex:01,\\\r\n;c\r\n\r\n  ;c\r\n \t\r\n  02\r\n"s,
                 {kOpenKey, value(3, u"a", 3, "\x01\x02")}},
        // '#' is no comment to the editor's line reader: the line is taken and loses the value.
        FileCase{"HashLineBetweenLosesTheValue",
                 kOpen + "\"a\"=hex:01,\\\r\n#c\r\n  02\r\n\"b\"=hex:01,\\\r\n#c\r\n@=\"x\""s,
                 {kOpenKey, malformed(3), malformed(5), malformed(6), text(8, u"", u"x")}},
        FileCase{"AnyOtherLineIsTakenAndLosesTheValue",
                 kOpen + "\"a\"=hex:01,\\\r\n[HKEY_USERS\\b]\r\n\"b\"=\"y\"\r\n"
                         "\"c\"=hex:01,\\\r\n  #c\r\n\"d\"=hex:01,\\\r\n  +1\r\n"s,
                 {kOpenKey, malformed(3), text(5, u"b", u"y"), malformed(6), malformed(8)}},
        FileCase{"ContinuationLinesAreNotTrimmed",
                 kOpen + "\"a\"=hex:01,\\\r\n  02, \r\n\"b\"=hex:01,\\\r\n  02,\r\n"s,
                 {kOpenKey, malformed(3), value(5, u"b", 3, "\x01\x02")}},
        FileCase{"TextAfterTheBackslash", kOpen + "\"a\"=hex:01,\\ x\r\n  02\r\n"s,
                 {kOpenKey, malformed(3), malformed(4)}},
        FileCase{"TheFileEndsWhereALineIsDue", kOpen + "\"a\"=hex:01,\\\r\n;c\r\n\r\n"s,
                 {kOpenKey, value(3, u"a", 3, "\x01", KZQ_FLAG_FILE_ENDED)}},
        FileCase{"ZeroCharacterOnAContinuationLine",
                 kOpen + "\"a\"=hex:01,\\\r\n  02,\\\0 junk\r\n  03\r\n"s,
                 {kOpenKey, value(3, u"a", 3, "\x01\x02\x03", KZQ_FLAG_ZERO_CHARACTER)}},
        FileCase{"WithoutAKeyTheLinesAreTakenAll",
                 "REGEDIT4\r\n\"a\"=hex:01,\\\r\n  02\r\n[HKEY_USERS\\b]"s,
                 {malformed(2, KZQ_FLAG_NO_KEY), key(4, KZQ_ROOT_USERS, u"b")}}),
    case_name<FileCase>);

// hex(1), hex(2) and hex(7) are stored as UTF-16 text. This table is Linux's, where the 8-bit
// texts are UTF-8.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, EditorEntries,
    testing::Values(
        FileCase{"Widened8BitTextsGetATerminator",
                 kOpen + "\"a\"=hex(2):41,42\r\n\"b\"=hex(7):61,00,62,00,00\r\n"
                         "\"c\"=hex(1):\r\n\"d\"=hex(2):c3,a9,ff\r\n\"e\"=hex(3):41\r\n"
                         "\"f\"=hex(2):00\r\n"s,
                 {kOpenKey, value(3, u"a", 2, stored(u"AB")),
                  value(4, u"b", 7, stored(u"a\0b"s) + "\0\0"s), value(5, u"c", 1, ""),
                  value(6, u"d", 2, stored(u"\u00E9\uFFFD")), value(7, u"e", 3, "A"),
                  value(8, u"f", 2, stored(u""))}},
        FileCase{"Utf16TextsAsTheyStand",
                 utf16_file(u"REGEDIT4\r\n[HKEY_CURRENT_USER\\k]\r\n\"a\"=hex(2):41,00\r\n"
                            u"\"b\"=hex(2):41,00,00,00\r\n\"c\"=hex(7):41,00,42\r\n"
                            u"\"d\"=hex(1):\r\n\"e\"=hex(3):41,00\r\n"),
                 {kOpenKey, value(3, u"a", 2, stored(u"A")), value(4, u"b", 2, stored(u"A")),
                  value(5, u"c", 7, "A\0B"s, KZQ_FLAG_ODD_TEXT), value(6, u"d", 1, ""),
                  value(7, u"e", 3, "A\0"s)}}),
    case_name<FileCase>);

// A UTF-16LE file with HKEY_CURRENT_USER\k open on line 2, as kOpen.
std::string in_key_utf16(const std::u16string &body) {
    return utf16_file(u"REGEDIT4\r\n[HKEY_CURRENT_USER\\k]\r\n" + body);
}

// Where the editor fails on a text in hex form, its import ends.
INSTANTIATE_TEST_SUITE_P(
    TextsThatStopTheEditor, EditorEntries,
    testing::Values(
        FileCase{"NoBytesAfterAComment",
                 kOpen + "\"a\"=hex(2):\r\n\"b\"=hex(2):  \r\n\"c\"=hex(7):;c\r\n"
                         "\"e\"=hex(3):;c\r\n\"d\"=hex(1):\\\r\n;c\r\n"s,
                 {kOpenKey, value(3, u"a", 2, ""), value(4, u"b", 2, ""),
                  value(5, u"c", 7, "", KZQ_FLAG_EDITOR_STOPS), value(6, u"e", 3, ""),
                  value(7, u"d", 1, "", KZQ_FLAG_EDITOR_STOPS | KZQ_FLAG_FILE_ENDED)}},
        FileCase{"OneByteOfUtf16",
                 in_key_utf16(u"\"a\"=hex(2):61\r\n\"b\"=hex(7):\\\r\n  00\r\n\"c\"=hex(3):61\r\n"),
                 {kOpenKey, value(3, u"a", 2, "a", KZQ_FLAG_EDITOR_STOPS | KZQ_FLAG_ODD_TEXT),
                  value(4, u"b", 7, "\0"s, KZQ_FLAG_EDITOR_STOPS | KZQ_FLAG_ODD_TEXT),
                  value(6, u"c", 3, "a")}}),
    case_name<FileCase>);

// The editor checks for digits, full-width ones too, before it reads a number; the C library's
// conversion then reads the digits of several scripts, but no full-width letter, and skips any
// white space that Unicode knows.
INSTANTIATE_TEST_SUITE_P(
    NumbersBeyondAscii, EditorEntries,
    testing::Values(
        FileCase{"Dwords",
                 in_key_utf16(u"\"a\"=dword:\uFF11\uFF12\r\n\"b\"=dword:f\uFF11\r\n"
                              u"\"c\"=dword:\uFF21\uFF11\r\n\"d\"=dword:\u0661\r\n"
                              u"\"e\"=dword:\u00A01\r\n\"f\"=dword:\uFF27\r\n"),
                 {kOpenKey, value(3, u"a", 4, "\x12\0\0\0"s), value(4, u"b", 4, "\xf1\0\0\0"s),
                  value(5, u"c", 4, "\0\0\0\0"s), malformed(6), malformed(7), malformed(8)}},
        FileCase{"HexValues",
                 in_key_utf16(u"\"a\"=hex:\uFF11\uFF12,\u0661,\u3000\u0e53\r\n\"b\"=hex:\uFF21\r\n"
                              u"\"c\"=hex(\uFF12\u1810):\r\n\"d\"=hex:\u0BE7\r\n"
                              u"\"e\"=hex:\u180E01\r\n\"f\"=hex:\uFF10x1f,\u0967\r\n"),
                 {kOpenKey, value(3, u"a", 3, "\x12\x01\x03"), malformed(4),
                  value(5, u"c", 0x20, ""), malformed(6), malformed(7),
                  value(8, u"f", 3, "\x1f\x01")}},
        FileCase{"ContinuationLines",
                 in_key_utf16(u"\"a\"=hex:01,\\\r\n  \uFF10\uFF12\r\n\"b\"=hex:01,\\\r\n"
                              u"  \u0662\r\n"),
                 {kOpenKey, value(3, u"a", 3, "\x01\x02"), malformed(5)}}),
    case_name<FileCase>);

// UTF-16 text passes unit by unit, even a lone surrogate in a name. An odd last byte is dropped,
// so the trailing "]" has no effect. A zero unit ends the line: the x after it is dropped, and the
// key it cut is flagged.
INSTANTIATE_TEST_SUITE_P(
    Characters, EditorEntries,
    testing::Values(
        FileCase{"Utf16AsItStands",
                 utf16_file(u"REGEDIT4\r\n[HKEY_USERS\\\u0416\U0001F600]\r\n"
                            u"\"\u03A9\xD800\"=\"\u4E2D\"\r\n"),
                 {key(2, KZQ_ROOT_USERS, u"\u0416\U0001F600"),
                  under(KZQ_ROOT_USERS, u"\u0416\U0001F600",
                        value(3, u"\u03A9\xD800", 1, stored(u"\u4E2D")))}},
        FileCase{"OddLastByteDropped", utf16_file(u"REGEDIT4\r\n[HKEY_USERS\\a]") + "]",
                 {key(2, KZQ_ROOT_USERS, u"a")}},
        FileCase{"ZeroUnitEndsTheLine", utf16_file(u"REGEDIT4\r\n[HKEY_USERS\\a]\0x"s),
                 {key(2, KZQ_ROOT_USERS, u"a", KZQ_FLAG_ZERO_CHARACTER)}},
        // Linux's 8-bit texts are UTF-8. Each maximal part of an ill-formed sequence is one
        // U+FFFD: a sequence cut short is one, and a byte that begins nothing, or that cannot
        // follow the byte before it, is one of its own.
        FileCase{"Utf8", "REGEDIT4\r\n[HKEY_USERS\\\xD0\x96\xF0\x9F\x98\x80]\r\n"
                         "[HKEY_USERS\\\xE2\x82]\r\n[HKEY_USERS\\\xF0\x9F\x98.]\r\n"
                         "[HKEY_USERS\\\xC0\x80\xED\xA0\x80\xF4\x90\xFF]",
                 {key(2, KZQ_ROOT_USERS, u"\u0416\U0001F600"),
                  key(3, KZQ_ROOT_USERS, u"\uFFFD"), key(4, KZQ_ROOT_USERS, u"\uFFFD."),
                  key(5, KZQ_ROOT_USERS, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD")}}),
    case_name<FileCase>);

// In these old-format cases every key is under HKEY_CLASSES_ROOT.
EditorEntry classes_key(std::uint32_t line, const std::u16string &path) {
    return key(line, KZQ_ROOT_CLASSES_ROOT, path);
}

// Each old-format line also sets its key's unnamed value as text, on the same line. An empty text
// still stores its zero unit: data 00 00, not an empty string.
EditorEntry classes_default(std::uint32_t line, const std::u16string &path,
                            const std::u16string &data) {
    EditorEntry e = entry(KZQ_ENTRY_VALUE, line, KZQ_ROOT_CLASSES_ROOT, path);
    e.type = 1;
    e.data = stored(data);
    return e;
}

// After the REGEDIT header, a line names a key, with the root in upper case and no leading blank.
// Traced values: " = txtfile" gives txtfile, "  =  x" gives " x", and a tab then "y z" gives "y
// z". A bare root gives path "" and an empty text. A lower-case root, a bracketed key, a leading
// blank or an unknown root is malformed, while comment and empty lines give nothing.
INSTANTIATE_TEST_SUITE_P(
    OldFormat, EditorEntries,
    testing::Values(
        FileCase{"KeyAndDefaultValue",
                 "REGEDIT\r\nHKEY_CLASSES_ROOT\\.txt = txtfile\r\nHKEY_CLASSES_ROOT\\a\\b  =  x\r\n"
                 "HKEY_CLASSES_ROOT\\c\ty z\r\nHKEY_CLASSES_ROOT\r\n",
                 {classes_key(2, u".txt"), classes_default(2, u".txt", u"txtfile"),
                  classes_key(3, u"a\\b"), classes_default(3, u"a\\b", u" x"),
                  classes_key(4, u"c"), classes_default(4, u"c", u"y z"), classes_key(5, u""),
                  classes_default(5, u"", u"")}},
        // The key ends at any white space, but only a blank lets a value follow.
        FileCase{"KeyEndsAtWhiteSpace",
                 utf16_file(u"REGEDIT\r\nHKEY_CLASSES_ROOT\\a\u00A0x\r\n"
                            u"HKEY_CLASSES_ROOT\\b\u3000 = y\r\nHKEY_CLASSES_ROOT\\c \u00A0z\r\n"),
                 {classes_key(2, u"a"), classes_default(2, u"a", u""), classes_key(3, u"b"),
                  classes_default(3, u"b", u""), classes_key(4, u"c"),
                  classes_default(4, u"c", u"\u00A0z")}},
        FileCase{"OtherLines",
                 "REGEDIT\r\n;c\r\n\r\nhkey_classes_root\\a = x\r\n[HKEY_CLASSES_ROOT\\a]\r\n"
                 " HKEY_CLASSES_ROOT\\a\r\nHKEY_CLASSES_ROOTX\\a\r\n",
                 {malformed(4), malformed(5), malformed(6), malformed(7)}}),
    case_name<FileCase>);

} // namespace
} // namespace kzq_reference
