// The entry API's reading of exports, by the registry editor's rules, through the core with
// files and a heap that fail on demand: a table of small files and the entries they give, then
// the encodings, the lengths, the handles and the failures.
#include "case_name.h"
#include "entry_files.h"
#include "entry_text.h"
#include "fake_file_api.h"
#include "fake_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kzq_test {
namespace {

const char kHeader4[] = "REGEDIT4\r\n\r\n";
// The key that every EditorRules case follows. Its entry is always the first one expected, "3 key
// HKCU\\Software\\A".
const char kKey[] = "[HKEY_CURRENT_USER\\Software\\A]\r\n";

// UTF-8 text as a UTF-16LE file with its byte order mark.
std::string utf16le(const std::string &utf8) {
    // FF FE is the little-endian byte order mark, so the reader takes the rest as UTF-16LE.
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        // The sequence length comes from the lead byte alone: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, otherwise four.
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (n > 1) {
            // Keeps only the lead byte's payload bits. 0x7F >> n is 0x1F for two bytes, 0x0F for
            // three and 0x07 for four.
            c = b & (0x7F >> n);
            for (std::size_t k = 1; k < n; ++k) {
                // Each continuation byte adds its low six bits. For example, C3 A9 gives (0x03 <<
                // 6) | 0x29 = 0xE9.
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            }
        }
        i += n;
        auto unit = [&out](char32_t u) {
            // Each UTF-16 unit goes out low byte first, as little-endian order requires.
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        // Code points past 0xFFFF become a surrogate pair. For example, 0x1F600 - 0x10000 = 0xF600
        // gives 0xD800 + 0x3D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// Holds the entries as entry_text lines, and the result that ended the reading: either the open's
// failure or the first result of next that was not success.
struct Read {
    std::vector<std::string> entries;
    kzq_result_t end = KZQ_SUCCESS;
};

// Owns the fake files and the fake heap and builds the core over them. Members start in
// declaration order, so files and memory exist before api is built from them.
class Reader {
public:
    FakeFileApi files;
    FakeMemory memory;
    kzq::EntryFiles api{files, memory};

    // The default read size of 7 bytes makes the fake file hand out short reads, so most entries
    // cross the edge of a read.
    Read read(const std::string &content, std::size_t chunk = 7) {
        files.chunk = chunk;
        files.files["a.reg"] = content;
        Read out;
        KZQRegFile *file = nullptr;
        // After a failed open it returns at once: no entries, the open's result as end, and no
        // close.
        out.end = api.open_utf8("a.reg", &file);
        if (out.end != KZQ_SUCCESS) {
            return out;
        }
        KZQRegEntry entry{};
        // next checks this size field; a size one byte short is refused (see
        // MisuseGetsAResultNeverACrash). The same entry is reused for every call.
        entry.size = sizeof entry;
        // Stops at the first result that is not success, normally KZQ_END_OF_FILE, and keeps that
        // result in end.
        while ((out.end = api.next(file, &entry)) == KZQ_SUCCESS) {
            out.entries.push_back(entry_text(entry));
        }
        // The close must succeed even when reading ended with an error.
        EXPECT_EQ(api.close(file), KZQ_SUCCESS);
        return out;
    }
};

// Uses a fresh Reader for each call, so the heap check below sees only this file's blocks.
Read read(const std::string &content, std::size_t chunk = 7) {
    Reader reader;
    Read out = reader.read(content, chunk);
    EXPECT_LE(reader.memory.outstanding.size(), 1u)
        << "the close gives back every block of the file; only the table of handles stays";
    return out;
}

// One row of the editor-rules table; name also names the test instance.
struct Case {
    const char *name;
    std::string lines; // after the REGEDIT4 header and a key line of line 3
    std::vector<std::string> entries;
};

class EditorRules : public testing::TestWithParam<Case> {};

TEST_P(EditorRules, GiveTheEditorsEntries) {
    const Case &c = GetParam();
    Read got = read(std::string(kHeader4) + kKey + c.lines);
    std::vector<std::string> expected{"3 key HKCU\\Software\\A"};
    expected.insert(expected.end(), c.entries.begin(), c.entries.end());
    EXPECT_EQ(got.entries, expected);
    // Every row must read to the end of the file; an error would show up here.
    EXPECT_EQ(got.end, KZQ_END_OF_FILE);
}

// In ZeroCharacterEndsItsLine, the std::string is built with an explicit length of 27. Built from
// the pointer alone, it would stop at the first zero byte and lose the rest of the text. In
// HexContinuedToTheEnd, a value still being continued when the file ends is delivered, flagged
// file-ended. In ValueDeletions, "-x" is malformed while "- ;gone" is a deletion.
const Case kCases[] = {
    {"Strings", "\"a\"=\"x\"\r\n@=\"d\"\r\n\"\"=\"e\"\r\n",
     {"4 value HKCU\\Software\\A \"a\" 1 \"x\\0\"", "5 value HKCU\\Software\\A \"\" 1 \"d\\0\"",
      "6 value HKCU\\Software\\A \"\" 1 \"e\\0\""}},
    {"Escapes", "\"q\\\"\\\\\"=\"a\\\\b\\\"c\\nd\\re\\tf\"\r\n",
     {"4 value HKCU\\Software\\A \"q\"\\\" 1 \"a\\b\"c\\nd\\re" "tf\\0\""}},
    {"EscapeOfZeroOrAtTheEnd",
     "\"a\"=\"x\\0\"\r\n\"b\"=\"x\\\r\n\"c\\0\"=\"1\"\r\n\"d\\",
     {"4 malformed editor-overruns", "5 malformed editor-overruns", "6 malformed", "7 malformed"}},
    {"BlanksAroundEqualsAndAfterTheValue", "\"a\" = \"x\" \r\n\t@\t=\t\"y\"\t;note\r\n",
     {"4 value HKCU\\Software\\A \"a\" 1 \"x\\0\"", "5 value HKCU\\Software\\A \"\" 1 \"y\\0\""}},
    {"TextAfterAValue", "\"a\"=\"x\" y\r\n\"b\"=\"x\r\n\"c\"x=\"1\"\r\n@x=\"1\"\r\n",
     {"4 malformed", "5 malformed", "6 malformed", "7 malformed"}},
    {"ValueDeletions", "\"a\"=-\r\n\"b\" = - ;gone\r\n\"c\"=-x\r\n",
     {"4 value-deletion HKCU\\Software\\A \"a\"", "5 value-deletion HKCU\\Software\\A \"b\"",
      "6 malformed"}},
    {"Dwords",
     "\"a\"=dword:1\r\n\"b\"=dword: 0000ff10 \r\n\"c\"=dword:ffffffff;c\r\n\"d\"=dword:;c\r\n",
     {"4 value HKCU\\Software\\A \"a\" 4 01 00 00 00",
      "5 value HKCU\\Software\\A \"b\" 4 10 ff 00 00",
      "6 value HKCU\\Software\\A \"c\" 4 ff ff ff ff",
      "7 value HKCU\\Software\\A \"d\" 4 00 00 00 00"}},
    {"DwordsTheEditorRefuses",
     "\"a\"=dword:123456789\r\n\"b\"=dword:\r\n\"c\"=dword:0x1\r\n\"d\"=dword:-1\r\n"
     "\"e\"=DWORD:1\r\n\"f\"=dword:1 x\r\n",
     {"4 malformed", "5 malformed", "6 malformed", "7 malformed", "8 malformed", "9 malformed"}},
    {"Hex",
     "\"a\"=hex:01,2,0x1f,+3, 04,\r\n\"b\"=hex:\r\n\"c\"=hex(0):01\r\n\"d\"=hex(4):01,00,00,00\r\n"
     "\"e\"=hex():7f\r\n\"f\"=hex(-1):7f\r\n\"g\"=hex(+a):7f ;c\r\n",
     {"4 value HKCU\\Software\\A \"a\" 3 01 02 1f 03 04", "5 value HKCU\\Software\\A \"b\" 3",
      "6 value HKCU\\Software\\A \"c\" 0 01", "7 value HKCU\\Software\\A \"d\" 4 01 00 00 00",
      "8 value HKCU\\Software\\A \"e\" 0 7f", "9 value HKCU\\Software\\A \"f\" 4294967295 7f",
      "10 value HKCU\\Software\\A \"g\" 10 7f"}},
    {"HexTheEditorRefuses",
     "\"a\"=hex:01,,02\r\n\"b\"=hex:100\r\n\"c\"=hex:-1\r\n\"d\"=hex(0x2):01\r\n"
     "\"e\"=hex( ):01\r\n\"f\"=HEX:01\r\n\"g\"=hex:01 x\r\n\"h\"=hex(100000000):01\r\n"
     "\"i\"=hex:01 ,02\r\n",
     {"4 malformed", "5 malformed", "6 malformed", "7 malformed", "8 malformed", "9 malformed",
      "10 malformed", "11 malformed", "12 malformed"}},
    {"HexContinued",
     "\"a\"=hex:01,\\\r\n  02,\\ ;c\r\n\r\n;c\r\n  ;c\r\n  03\r\n\"b\"=\"x\"\r\n",
     {"4 value HKCU\\Software\\A \"a\" 3 01 02 03", "10 value HKCU\\Software\\A \"b\" 1 \"x\\0\""}},
    {"HexContinuationTheEditorRefuses",
     "\"a\"=hex:01,\\\r\n  02, \r\n\"b\"=hex:01,\\ x\r\n\"c\"=hex:01,\\\r\n\"d\"=\"lost\"\r\n"
     "\"e\"=\"x\"\r\n\"f\"=hex:01,\\\r\n#c\r\n  02\r\n",
     {"4 malformed", "6 malformed", "7 malformed", "9 value HKCU\\Software\\A \"e\" 1 \"x\\0\"",
      "10 malformed", "12 malformed"}},
    {"HexContinuedToTheEnd", "\"a\"=hex:01,\\\r\n  02,\\\r\n",
     {"4 value HKCU\\Software\\A \"a\" 3 01 02 file-ended"}},
    {"TextTypesOfAnEightBitFile",
     "\"a\"=hex(2):61,62\r\n\"b\"=hex(7):61,00,00\r\n\"c\"=hex(1):\r\n\"d\"=hex(2):;c\r\n"
     "\"e\"=hex(7):\\\r\n",
     {"4 value HKCU\\Software\\A \"a\" 2 \"ab\\0\"", "5 value HKCU\\Software\\A \"b\" 7 \"a\\0\\0\"",
      "6 value HKCU\\Software\\A \"c\" 1 \"\"", "7 value HKCU\\Software\\A \"d\" 2 \"\" editor-stops",
      "8 value HKCU\\Software\\A \"e\" 7 \"\" editor-stops file-ended"}},
    {"KeysTheEditorPassesOver", "[ HKEY_CURRENT_USER\\B]\r\n[HKEY_CURRENT_USER\\C\r\n\"a\"=\"x\"\r\n",
     {"4 malformed", "5 malformed", "6 value HKCU\\Software\\A \"a\" 1 \"x\\0\""}},
    {"KeysWhoseValuesGoNowhere", "[HKLM\\B]\r\n\"a\"=\"x\"\r\n[]\r\n\"b\"=-\r\n",
     {"4 malformed", "5 malformed no-key", "6 malformed", "7 malformed no-key"}},
    {"KeyPaths",
     "[hkey_local_machine\\B] x\r\n[HKEY_USERS]\r\n[HKEY_CLASSES_ROOT\\]\r\n"
     "[HKEY_CURRENT_CONFIG\\a]b]\r\n[HKEY_DYN_DATA\\c\\\\d]\r\n",
     {"4 key HKLM\\B", "5 key HKU", "6 key HKCR", "7 key HKCC\\a]b", "8 key HKDD\\c\\\\d"}},
    {"KeyDeletions",
     "[-HKEY_CURRENT_USER\\Software\\B]\r\n\"a\"=\"x\"\r\n[-x]\r\n[-]\r\n[-hkey_users\\c]\r\n",
     {"4 key-deletion HKCU\\Software\\B", "5 malformed no-key", "6 malformed", "7 malformed",
      "8 key-deletion HKU\\c"}},
    {"DeletionsThatStopTheEditor", "[-HKEY_BOGUS\\x]\r\n[-HKEY_CURRENT_USER]\r\n[-HKEY_USERS\\]\r\n",
     {"4 malformed editor-stops", "5 malformed editor-stops", "6 malformed editor-stops"}},
    {"LinesTheEditorPassesOver", "x\r\n  \r\n  ;c\r\n  #c\r\n;c\r\n#c\r\n=\"a\"\r\n",
     {"4 malformed", "10 malformed"}},
    {"LineEnds", "\"a\"=\"x\ry\"\n\"b\"=\"z\"\r\"c\"=\"w\"",
     {"4 malformed", "5 malformed", "6 value HKCU\\Software\\A \"b\" 1 \"z\\0\"",
      "7 value HKCU\\Software\\A \"c\" 1 \"w\\0\""}},
    {"CtrlZIsACharacter", "\"a\"=\"\x1A\"\r\n\x1A\r\n\"b\"=\"y\"\r\n",
     {"4 value HKCU\\Software\\A \"a\" 1 \"\x1A\\0\"", "5 malformed",
      "6 value HKCU\\Software\\A \"b\" 1 \"y\\0\""}},
    {"ZeroCharacterEndsItsLine", std::string("\"a\"=\"x\"\0junk\r\n\"b\"=\"y\0\"\r\n\0\r\n", 27),
     {"4 value HKCU\\Software\\A \"a\" 1 \"x\\0\" zero", "5 malformed zero", "6 malformed zero"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, EditorRules, testing::ValuesIn(kCases), case_name<Case>);

// open is the result expected of the open; entries are the entries expected after it.
struct HeaderCase {
    const char *name;
    std::string file;
    kzq_result_t open;
    std::vector<std::string> entries;
};

class Headers : public testing::TestWithParam<HeaderCase> {};

// The editor's header is the file's first line, after blanks, exactly; an 8-bit file's first two
// bytes are taken as they are, whatever they are.
TEST_P(Headers, AreTheEditors) {
    const HeaderCase &c = GetParam();
    Read got = read(c.file);
    EXPECT_EQ(got.entries, c.entries);
    // When no entries are expected and the open should fail, read returns the open's result as
    // end; otherwise reading must reach the end of the file. For example, "OneByte" expects
    // KZQ_ERR_NOT_AN_EXPORT.
    EXPECT_EQ(got.end, c.entries.empty() && c.open != KZQ_SUCCESS ? c.open : KZQ_END_OF_FILE);
}

// Blanks before the header are passed over in the UTF-16 file, but a blank after it, lower case, a
// comment before it or a UTF-8 byte order mark makes the file no export. In OldFormat, "REGEDIT"
// gives a key and its default value on the same line, and the key's path keeps the "=" of
// "shell=".
const HeaderCase kHeaders[] = {
    {"Regedit4", "REGEDIT4\n[HKEY_USERS\\A]", KZQ_SUCCESS, {"2 key HKU\\A"}},
    {"Version5InAnEightBitFile", "Windows Registry Editor Version 5.00\r\n[HKEY_USERS\\A]",
     KZQ_SUCCESS, {"2 key HKU\\A"}},
    {"Regedit4InAUtf16File", utf16le("\t REGEDIT4\r\n[HKEY_USERS\\A]"), KZQ_SUCCESS,
     {"2 key HKU\\A"}},
    {"BlankAfterIt", "REGEDIT4 \n[HKEY_USERS\\A]", KZQ_ERR_NOT_AN_EXPORT, {}},
    {"LowerCase", "regedit4\n[HKEY_USERS\\A]", KZQ_ERR_NOT_AN_EXPORT, {}},
    {"CommentBeforeIt", ";c\nREGEDIT4\n[HKEY_USERS\\A]", KZQ_ERR_NOT_AN_EXPORT, {}},
    {"CommentBeforeItInAUtf16File",
     utf16le("#c\r\nWindows Registry Editor Version 5.00\r\n[HKEY_USERS\\A]"),
     KZQ_ERR_NOT_AN_EXPORT, {}},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBFREGEDIT4\n[HKEY_USERS\\A]", KZQ_ERR_NOT_AN_EXPORT, {}},
    {"OneByte", "R", KZQ_ERR_NOT_AN_EXPORT, {}},
    {"Empty", "", KZQ_ERR_NOT_AN_EXPORT, {}},
    {"OldFormat",
     "REGEDIT\r\nHKEY_CLASSES_ROOT\\.kzq = kzqfile\r\nHKEY_CLASSES_ROOT\\kzqfile\\shell=  x\r\n"
     "x\r\nhkey_classes_root\\.a = b\r\n",
     KZQ_SUCCESS,
     {"2 key HKCR\\.kzq", "2 value HKCR\\.kzq \"\" 1 \"kzqfile\\0\"", "3 key HKCR\\kzqfile\\shell=",
      "3 value HKCR\\kzqfile\\shell= \"\" 1 \"x\\0\"", "4 malformed", "5 malformed"}},
};

INSTANTIATE_TEST_SUITE_P(Files, Headers, testing::ValuesIn(kHeaders), case_name<HeaderCase>);

TEST(Utf16le, KeepsEveryCharacterWhole) {
    // Reads of 5 bytes are odd, so two-byte units and the four-byte surrogate pair of the emoji
    // are split across reads.
    Read got = read(utf16le("Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_CURRENT_USER\\Папка\\名前]\r\n"
                            "\"名前\"=\"Ελληνικά 😀\"\r\n"
                            "\"t\"=hex(7):61,00,00,d8\r\n"
                            "\"u\"=hex(2):61,00,62\r\n"
                            "\"v\"=hex(1):61,00,00,00\r\n"
                            "\"w\"=hex(2):61\r\n"),
                    5);
    EXPECT_EQ(got.entries,
              (std::vector<std::string>{
                  "3 key HKCU\\Папка\\名前",
                  "4 value HKCU\\Папка\\名前 \"名前\" 1 \"Ελληνικά 😀\\0\"",
                  "5 value HKCU\\Папка\\名前 \"t\" 7 \"a\\ud800\\0\"",
                  "6 value HKCU\\Папка\\名前 \"u\" 2 61 00 62 odd-text",
                  "7 value HKCU\\Папка\\名前 \"v\" 1 \"a\\0\"",
                  "8 value HKCU\\Папка\\名前 \"w\" 2 61 editor-stops odd-text"}));
    EXPECT_EQ(got.end, KZQ_END_OF_FILE);
}

} // namespace
} // namespace kzq_test

namespace kzq_test {
namespace {

// ---- Lengths: no line or value is cut, whatever the read sizes ----

TEST(Lengths, AMillionCharacterStringAndATenMegabyteHexValueArriveWhole) {
    std::string text(1000000, 'x');
    std::string hex = "\"h\"=hex:";
    // Ten MiB of bytes, each written as two hex digits and a comma, plus a continuation every 25
    // bytes, hence the reserve of three characters per byte plus some room.
    const std::size_t kBytes = 10 * 1024 * 1024;
    hex.reserve(kBytes * 3 + 16);
    for (std::size_t i = 0; i < kBytes; ++i) {
        static const char kDigits[] = "0123456789abcdef";
        // Writes the low eight bits of i in hex, which is why the check below compares each byte
        // with static_cast<unsigned char>(i).
        hex += kDigits[(i >> 4) & 15];
        hex += kDigits[i & 15];
        // After every 25th byte the value continues on the next line. 10485760 / 25 = 419430
        // continuations, so the hex value spans 419431 lines. The last byte is not a 25th one, so
        // the value ends with a comma before its line end.
        hex += (i + 1) % 25 == 0 ? ",\\\r\n  " : ",";
    }
    hex += "\r\n";
    Reader reader;
    reader.files.files["big.reg"] =
        std::string(kHeader4) + kKey + "\"s\"=\"" + text + "\"\r\n" + hex + "\"after\"=\"1\"\r\n";
    // Reads of 1 MiB, so the hex value's text of about 30 MiB crosses many reads.
    reader.files.chunk = 1 << 20;
    KZQRegFile *file = nullptr;
    ASSERT_EQ(reader.api.open_utf8("big.reg", &file), KZQ_SUCCESS);
    KZQRegEntry entry{};
    entry.size = sizeof entry;
    // The first next gives the key entry; the second gives the long string.
    ASSERT_EQ(reader.api.next(file, &entry), KZQ_SUCCESS);
    ASSERT_EQ(reader.api.next(file, &entry), KZQ_SUCCESS);
    // A string's data is UTF-16 with a terminating zero unit: (1000000 + 1) * 2 = 2000002 bytes.
    EXPECT_EQ(entry.dataBytes, (text.size() + 1) * 2);
    // The last 'x' is unit 999999, whose low byte sits at offset 1999998.
    EXPECT_EQ(entry.data[2 * 999999], 'x');
    ASSERT_EQ(reader.api.next(file, &entry), KZQ_SUCCESS);
    ASSERT_EQ(entry.dataBytes, kBytes);
    bool same = true;
    for (std::size_t i = 0; i < kBytes; ++i) {
        same = same && entry.data[i] == static_cast<unsigned char>(i);
    }
    EXPECT_TRUE(same);
    ASSERT_EQ(reader.api.next(file, &entry), KZQ_SUCCESS);
    EXPECT_EQ(entry_text(entry), "419436 value HKCU\\Software\\A \"after\" 1 \"1\\0\"");
    EXPECT_EQ(reader.api.close(file), KZQ_SUCCESS);
}

// Text inside a long value never becomes an entry of its own, at every read size, and every long
// line keeps its number.
TEST(Lengths, TextPastTheFourExportsLineLimitStaysInItsValue) {
    // `"Long"="` is 8 characters, so the escaped `"evil"="planted"` text starts after 4094
    // characters, where a reader that cut the line would take it for a value line of its own.
    std::string planted = "\"Long\"=\"" + std::string(4086, 'x') + "\\\"evil\\\"=\\\"planted\\\"\"\r\n";
    // Without escapes, the string ends after the x's, and what follows is text after a value, so
    // the whole line is malformed.
    std::string cut = "\"Cut\"=\"" + std::string(4086, 'x') + "\"evil\"=\"planted\"\"\r\n";
    std::string file = std::string(kHeader4) + kKey + planted + cut + "\"z\"=\"1\"\r\n";
    // Reads of 1, 7, 4095 and 65536 bytes put the edges of reads at different places in the two
    // long lines.
    for (std::size_t chunk : {1u, 7u, 4095u, 65536u}) {
        SCOPED_TRACE("reads of " + std::to_string(chunk));
        Read got = read(file, chunk);
        // Four entries are expected: the key, Long, Cut's malformed line and z.
        ASSERT_EQ(got.entries.size(), 4u);
        EXPECT_EQ(got.entries[1].substr(0, 37), "4 value HKCU\\Software\\A \"Long\" 1 \"xxx");
        // The planted text arrives unescaped inside Long's value, just before its terminating
        // zero.
        EXPECT_NE(got.entries[1].find("x\"evil\"=\"planted\"\\0\""), std::string::npos);
        EXPECT_EQ(got.entries[2], "5 malformed");
        EXPECT_EQ(got.entries[3], "6 value HKCU\\Software\\A \"z\" 1 \"1\\0\"");
    }
}

// ---- Handles ----

TEST(Handles, SeveralFilesAreReadAtOnceEachByItsOwnHandle) {
    Reader reader;
    reader.files.files["a.reg"] = std::string(kHeader4) + "[HKEY_USERS\\A]\r\n\"a\"=\"1\"\r\n";
    reader.files.files["b.reg"] = utf16le("REGEDIT4\r\n[HKEY_USERS\\B]\r\n\"b\"=\"2\"\r\n");
    KZQRegFile *a = nullptr;
    KZQRegFile *b = nullptr;
    ASSERT_EQ(reader.api.open_utf8("a.reg", &a), KZQ_SUCCESS);
    ASSERT_EQ(reader.api.open_utf16(u"b.reg", &b), KZQ_SUCCESS);
    EXPECT_NE(a, b);
    KZQRegEntry entry{};
    entry.size = sizeof entry;
    std::vector<std::string> got;
    for (KZQRegFile *f : {a, b, b, a}) {
        ASSERT_EQ(reader.api.next(f, &entry), KZQ_SUCCESS);
        got.push_back(entry_text(entry));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"3 key HKU\\A", "2 key HKU\\B",
                                             "3 value HKU\\B \"b\" 1 \"2\\0\"",
                                             "4 value HKU\\A \"a\" 1 \"1\\0\""}));
    // Counts the handles open at this point; both are open.
    EXPECT_EQ(reader.api.open_files(), 2u);
    EXPECT_EQ(reader.api.close(a), KZQ_SUCCESS);
    // b reads on after a is closed; its value was its last entry, so the next call reports the end
    // of the file.
    EXPECT_EQ(reader.api.next(b, &entry), KZQ_END_OF_FILE);
    EXPECT_EQ(reader.api.close(b), KZQ_SUCCESS);
    // Every file the fake opened was closed again.
    EXPECT_TRUE(reader.files.open.empty());
}

TEST(Handles, MisuseGetsAResultNeverACrash) {
    Reader reader;
    reader.files.files["a.reg"] = std::string(kHeader4) + kKey;
    KZQRegFile *file = nullptr;
    ASSERT_EQ(reader.api.open_utf8("a.reg", &file), KZQ_SUCCESS);
    KZQRegEntry entry{};
    // One byte short of the entry's size is refused.
    entry.size = sizeof entry - 1;
    EXPECT_EQ(reader.api.next(file, &entry), KZQ_ERR_INVALID_ARGUMENT) << "an entry too small";
    EXPECT_EQ(reader.api.next(file, nullptr), KZQ_ERR_INVALID_ARGUMENT);
    // kind is still 0 from the value-initialization, so the refused calls wrote nothing into the
    // entry.
    EXPECT_EQ(entry.kind, 0u) << "nothing written";
    EXPECT_EQ(reader.api.next(nullptr, &entry), KZQ_ERR_INVALID_HANDLE);
    EXPECT_EQ(reader.api.close(nullptr), KZQ_ERR_INVALID_HANDLE);
    // A pointer that no open ever returned must be refused as a handle.
    auto *foreign = reinterpret_cast<KZQRegFile *>(&entry);
    EXPECT_EQ(reader.api.next(foreign, &entry), KZQ_ERR_INVALID_HANDLE);
    EXPECT_EQ(reader.api.close(file), KZQ_SUCCESS);
    // Restores the full size, so the failures below can come only from the closed handle.
    entry.size = sizeof entry;
    EXPECT_EQ(reader.api.next(file, &entry), KZQ_ERR_INVALID_HANDLE) << "a closed handle";
    EXPECT_EQ(reader.api.close(file), KZQ_ERR_INVALID_HANDLE);

    KZQRegFile *again = nullptr;
    ASSERT_EQ(reader.api.open_utf8("a.reg", &again), KZQ_SUCCESS);
    // The reopen may take the freed slot, but its handle must differ, so the stale handle stays
    // refused in the next call.
    EXPECT_NE(again, file) << "a slot taken again gives a handle of its own";
    EXPECT_EQ(reader.api.next(file, &entry), KZQ_ERR_INVALID_HANDLE);
    EXPECT_EQ(reader.api.close(again), KZQ_SUCCESS);
}

TEST(Handles, OpensRefuseWhatCannotBeOpened) {
    Reader reader;
    reader.files.files["not.reg"] = "[HKEY_USERS\\A]\r\n";
    // Starts non-null, so the test can see that a failed open sets the handle to null.
    KZQRegFile *file = reinterpret_cast<KZQRegFile *>(&reader);
    EXPECT_EQ(reader.api.open_utf8("a.reg", nullptr), KZQ_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(reader.api.open_utf8(nullptr, &file), KZQ_ERR_NO_FILE_NAME);
    EXPECT_EQ(file, nullptr) << "the handle is null after any failure";
    EXPECT_EQ(reader.api.open_utf16(u"", &file), KZQ_ERR_NO_FILE_NAME);
    EXPECT_EQ(reader.api.open_utf8("missing.reg", &file), KZQ_ERR_FILE_OPEN);
    const char16_t kLoneSurrogate[] = {u'a', 0xD800, u'.', 0};
    // A UTF-16 name holding a lone surrogate fails as KZQ_ERR_FILE_OPEN, the same as a missing
    // file.
    EXPECT_EQ(reader.api.open_utf16(kLoneSurrogate, &file), KZQ_ERR_FILE_OPEN);
    // not.reg has no header; it is refused, and the check below shows it was closed again.
    EXPECT_EQ(reader.api.open_utf8("not.reg", &file), KZQ_ERR_NOT_AN_EXPORT);
    EXPECT_EQ(file, nullptr);
    EXPECT_TRUE(reader.files.open.empty()) << "a refused file is closed again";
    EXPECT_EQ(reader.api.open_files(), 0u);
}

// ---- Failures of the file and the heap ----

TEST(Failures, AReadFailureLosesTheEntryBeingReadAndEndsTheFile) {
    std::string file = std::string(kHeader4) + kKey + "\"a\"=\"1\"\r\n\"b\"=hex:01,\\\r\n  02\r\n";
    Reader reader;
    reader.files.files["a.reg"] = file;
    // Reads of one byte, so every byte before the failing offset is read successfully.
    reader.files.chunk = 1;
    // Reads fail from the offset of "02", the continuation line, which is in the middle of the hex
    // value "b".
    reader.files.failFromByte = file.find("02");
    KZQRegFile *f = nullptr;
    ASSERT_EQ(reader.api.open_utf8("a.reg", &f), KZQ_SUCCESS);
    KZQRegEntry entry{};
    entry.size = sizeof entry;
    std::vector<std::string> got;
    kzq_result_t result;
    while ((result = reader.api.next(f, &entry)) == KZQ_SUCCESS) {
        got.push_back(entry_text(entry));
    }
    EXPECT_EQ(result, KZQ_ERR_FILE_READ);
    EXPECT_EQ(got, (std::vector<std::string>{"3 key HKCU\\Software\\A",
                                             "4 value HKCU\\Software\\A \"a\" 1 \"1\\0\""}))
        << "the hex value that the failure cut is not delivered";
    // The read failure sticks; every later next returns it again.
    EXPECT_EQ(reader.api.next(f, &entry), KZQ_ERR_FILE_READ) << "and so on every later call";
    // A handle whose reads failed still closes successfully.
    EXPECT_EQ(reader.api.close(f), KZQ_SUCCESS);
}

TEST(Failures, AnEntryThatDoesNotFitInMemoryIsSkippedAndTheReadGoesOn) {
    // 300000 characters, which is more than 128 KiB of line text even before the value's data.
    std::string file = std::string(kHeader4) + kKey + "\"a\"=\"" + std::string(300000, 'y') +
                       "\"\r\n\"b\"=\"1\"\r\n";
    // The long line's room is the only request of 128 KiB or more: refuse every one.
    for (std::size_t chunk : {7u, 65536u}) {
        SCOPED_TRACE("reads of " + std::to_string(chunk));
        Reader reader;
        reader.files.files["a.reg"] = file;
        reader.files.chunk = chunk;
        KZQRegFile *f = nullptr;
        ASSERT_EQ(reader.api.open_utf8("a.reg", &f), KZQ_SUCCESS);
        KZQRegEntry entry{};
        entry.size = sizeof entry;
        // The key entry is read before any refusal, so it is not affected by the limit.
        ASSERT_EQ(reader.api.next(f, &entry), KZQ_SUCCESS);
        // From here every block of 128 KiB and more is refused.
        reader.memory.refuseAbove = 128 * 1024;
        EXPECT_EQ(reader.api.next(f, &entry), KZQ_ERR_NO_MEMORY);
        ASSERT_EQ(reader.api.next(f, &entry), KZQ_SUCCESS);
        EXPECT_EQ(entry_text(entry), "5 value HKCU\\Software\\A \"b\" 1 \"1\\0\"");
        EXPECT_EQ(reader.api.next(f, &entry), KZQ_END_OF_FILE);
        EXPECT_EQ(reader.api.close(f), KZQ_SUCCESS);
        // The same check as read: after the close, at most the table of handles stays allocated.
        EXPECT_LE(reader.memory.outstanding.size(), 1u);
    }
}

// Each block that an open asks for refused in turn: the open fails with nothing left open, or,
// where a smaller block than the one refused serves, succeeds.
TEST(Failures, AnOpenWithoutRoomLeavesNothingOpen) {
    const std::string file = std::string(kHeader4) + kKey;
    int requests = 0;
    {
        Reader counting;
        counting.files.files["a.reg"] = file;
        KZQRegFile *f = nullptr;
        ASSERT_EQ(counting.api.open_utf8("a.reg", &f), KZQ_SUCCESS);
        // Counts the heap requests that a successful open makes, so that each can be refused in
        // turn below.
        requests = counting.memory.requests;
        counting.api.close(f);
    }
    int failed = 0;
    for (int refused = 1; refused <= requests; ++refused) {
        SCOPED_TRACE("refused request " + std::to_string(refused));
        Reader reader;
        reader.files.files["a.reg"] = file;
        reader.memory.refuseNumber = refused;
        KZQRegFile *f = nullptr;
        kzq_result_t result = reader.api.open_utf8("a.reg", &f);
        if (result == KZQ_SUCCESS) {
            EXPECT_EQ(reader.api.close(f), KZQ_SUCCESS);
            continue;
        }
        ++failed;
        EXPECT_EQ(result, KZQ_ERR_NO_MEMORY);
        EXPECT_EQ(f, nullptr);
        EXPECT_TRUE(reader.files.open.empty());
        // A failed open leaves no block at all. This is stricter than the at-most-one check after
        // a close.
        EXPECT_TRUE(reader.memory.outstanding.empty());
    }
    // At least two of the open's requests are ones it cannot do without.
    EXPECT_GE(failed, 2);
}

} // namespace
} // namespace kzq_test
