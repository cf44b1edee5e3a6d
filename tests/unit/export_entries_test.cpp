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
const char kKey[] = "[HKEY_CURRENT_USER\\Software\\A]\r\n";

// UTF-8 text as a UTF-16LE file with its byte order mark.
std::string utf16le(const std::string &utf8) {
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (n > 1) {
            c = b & (0x7F >> n);
            for (std::size_t k = 1; k < n; ++k) {
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            }
        }
        i += n;
        auto unit = [&out](char32_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

struct Read {
    std::vector<std::string> entries;
    kzq_result_t end = KZQ_SUCCESS;
};

class Reader {
public:
    FakeFileApi files;
    FakeMemory memory;
    kzq::EntryFiles api{files, memory};

    Read read(const std::string &content, std::size_t chunk = 7) {
        files.chunk = chunk;
        files.files["a.reg"] = content;
        Read out;
        KZQRegFile *file = nullptr;
        out.end = api.open_utf8("a.reg", &file);
        if (out.end != KZQ_SUCCESS) {
            return out;
        }
        KZQRegEntry entry{};
        entry.size = sizeof entry;
        while ((out.end = api.next(file, &entry)) == KZQ_SUCCESS) {
            out.entries.push_back(entry_text(entry));
        }
        EXPECT_EQ(api.close(file), KZQ_SUCCESS);
        return out;
    }
};

Read read(const std::string &content, std::size_t chunk = 7) {
    Reader reader;
    Read out = reader.read(content, chunk);
    EXPECT_LE(reader.memory.outstanding.size(), 1u)
        << "the close gives back every block of the file; only the table of handles stays";
    return out;
}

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
    EXPECT_EQ(got.end, KZQ_END_OF_FILE);
}

const Case kCases[] = {
    {"Strings", "\"a\"=\"x\"\r\n@=\"d\"\r\n\"\"=\"e\"\r\n",
     {"4 value HKCU\\Software\\A \"a\" 1 \"x\\0\"", "5 value HKCU\\Software\\A \"\" 1 \"d\\0\"",
      "6 value HKCU\\Software\\A \"\" 1 \"e\\0\""}},
    {"Escapes", "\"q\\\"\\\\\"=\"a\\\\b\\\"c\\nd\\re\\tf\"\r\n",
     {"4 value HKCU\\Software\\A \"q\"\\\" 1 \"a\\b\"c\\nd\\re" "tf\\0\""}},
    {"EscapeOfZeroOrAtTheEnd", "\"a\"=\"x\\0\"\r\n\"b\"=\"x\\\r\n\"c\\",
     {"4 malformed", "5 malformed", "6 malformed"}},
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
     "\"e\"=\"x\"\r\n",
     {"4 malformed", "6 malformed", "7 malformed", "9 value HKCU\\Software\\A \"e\" 1 \"x\\0\""}},
    {"HexContinuedToTheEnd", "\"a\"=hex:01,\\\r\n  02,\\\r\n",
     {"4 value HKCU\\Software\\A \"a\" 3 01 02 file-ended"}},
    {"TextTypesOfAnEightBitFile", "\"a\"=hex(2):61,62\r\n\"b\"=hex(7):61,00,00\r\n\"c\"=hex(1):\r\n",
     {"4 value HKCU\\Software\\A \"a\" 2 \"ab\\0\"", "5 value HKCU\\Software\\A \"b\" 7 \"a\\0\\0\"",
      "6 value HKCU\\Software\\A \"c\" 1 \"\""}},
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

TEST(Utf16le, KeepsEveryCharacterWhole) {
    Read got = read(utf16le("Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_CURRENT_USER\\Папка\\名前]\r\n"
                            "\"名前\"=\"Ελληνικά 😀\"\r\n"
                            "\"t\"=hex(7):61,00,00,d8\r\n"
                            "\"u\"=hex(2):61,00,62\r\n"
                            "\"v\"=hex(1):61,00,00,00\r\n"),
                    5);
    EXPECT_EQ(got.entries,
              (std::vector<std::string>{
                  "3 key HKCU\\Папка\\名前",
                  "4 value HKCU\\Папка\\名前 \"名前\" 1 \"Ελληνικά 😀\\0\"",
                  "5 value HKCU\\Папка\\名前 \"t\" 7 \"a\\ud800\\0\"",
                  "6 value HKCU\\Папка\\名前 \"u\" 2 61 00 62 odd-text",
                  "7 value HKCU\\Папка\\名前 \"v\" 1 \"a\\0\""}));
    EXPECT_EQ(got.end, KZQ_END_OF_FILE);
}

} // namespace
} // namespace kzq_test
