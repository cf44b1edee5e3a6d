// Registry exports in a double-byte ANSI code page, under Wine in the locale that selects it:
// kzqdump's dumps of the fixtures in that code page, 8-bit and UTF-16LE, and the registry
// editor's own export of names and values whose characters end in a backslash byte, read back
// whole. The test command names the code page (KZQ_CODE_PAGE) and sets the locale.
#include "entry_reader.h"
#include "host_library.h"
#include "process.h"
#include "result_names.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

int wanted_code_page() {
    const char *value = std::getenv("KZQ_CODE_PAGE");
    return value != nullptr ? std::atoi(value) : 0;
}

class DoubleByteCodePage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(wanted_code_page(), 0) << "KZQ_CODE_PAGE names no code page";
        ASSERT_EQ(GetACP(), static_cast<UINT>(wanted_code_page()))
            << "the locale did not select the code page";
    }
};

TEST_F(DoubleByteCodePage, KzqdumpPrintsTheExpectedEntries) {
    std::string prefix = "double_byte/cp" + std::to_string(wanted_code_page()) + "_";
    std::size_t fixtures = 0;
    for (const std::string &name : kzq_test::golden_fixtures("double_byte/")) {
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        ++fixtures;
        kzq_test::ProcessResult run = kzq_test::run_process(
            {kzq_test::program_path("kzqdump"), kzq_test::data_file(name + ".reg")});
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.err, "") << name;
        EXPECT_EQ(run.out, kzq_test::read_file(kzq_test::data_file(name + ".expected"))) << name;
        EXPECT_EQ(run.exitCode, 0u) << name;
    }
    EXPECT_EQ(fixtures, 2u) << "an 8-bit and a UTF-16LE fixture for the code page";
}

// Names and texts with characters of the code page, most of them ending in the byte 0x5C.
struct Texts {
    std::u16string key;
    std::u16string names[3];
    std::u16string data[3];
};

Texts texts_for(int codePage) {
    switch (codePage) {
    case 932:
        return {u"\u8868\u793a", // key
                {u"\u8868", u"\u5341", u"\u30bd\"\u5f15\u7528"},
                {u"\u30bd\u30d5\u30c8", u"\u7533\u3057\u8fbc\u307f\\\u4e88\u5b9a", u"\u4e88"}};
    case 936:
        return {u"\u4e57\u6dfa",
                {u"\u4e57", u"\u6dfa", u"\u596c\"\u5f15"},
                {u"\u6dfa\u6c34", u"\u4e57\\\u64fb", u"\u5861"}};
    default: // 950
        return {u"\u529f\u80fd",
                {u"\u8a31", u"\u4e48", u"\u84cb\"\u5b50"},
                {u"\u529f\u80fd", u"\u6dda\\\u6c34", u"\u9910"}};
    }
}

std::string narrow(const std::u16string &text) {
    auto wide = reinterpret_cast<const wchar_t *>(text.c_str());
    int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

TEST_F(DoubleByteCodePage, RegistryEditorExportIsReadBackWhole) {
    Texts texts = texts_for(wanted_code_page());
    std::string sub = "Software\\KzqDoubleByte" + std::to_string(GetCurrentProcessId());
    std::u16string wideSub(sub.begin(), sub.end());
    wideSub += u"\\" + texts.key;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t *>(wideSub.c_str()),
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto set = [key](const std::u16string &name, DWORD type, const void *bytes, DWORD size) {
        EXPECT_EQ(RegSetValueExW(key, reinterpret_cast<const wchar_t *>(name.c_str()), 0, type,
                                 static_cast<const BYTE *>(bytes), size),
                  ERROR_SUCCESS);
    };
    for (int i = 0; i < 3; ++i) {
        set(texts.names[i], REG_SZ, texts.data[i].c_str(),
            static_cast<DWORD>((texts.data[i].size() + 1) * sizeof(char16_t)));
    }
    DWORD number = 26;
    set(texts.names[0] + u"D", REG_DWORD, &number, sizeof number);
    const unsigned char binary[] = {5, 6, 7};
    set(texts.names[1] + u"B", REG_BINARY, binary, sizeof binary);
    RegCloseKey(key);

    std::string file = kzq_test::temporary_path("kzq-double-byte-" +
                                                std::to_string(GetCurrentProcessId()) + ".reg");
    kzq_test::ProcessResult exported = kzq_test::run_process(
        {"C:\\windows\\regedit.exe", "/e", file, "HKEY_LOCAL_MACHINE\\" + sub});
    ASSERT_TRUE(exported.started);
    ASSERT_EQ(exported.exitCode, 0u) << exported.out << exported.err;

    kzq_host::Library library;
    ASSERT_TRUE(library.loaded()) << library.problem();
    ASSERT_EQ(library->open(file.c_str()), KZQ_SUCCESS);
    std::vector<std::string> keys;
    std::map<std::string, std::string> values; // name: type, tab, data
    kzq_host::EntryReader reader(library.exports());
    kzq_result_t end = kzq_host::read_entries(reader, [&](const kzq_host::Entry &entry) {
        if (entry.isKey) {
            keys.push_back(entry.keyOrName);
            return;
        }
        std::string data = entry.hasBytes ? std::string(entry.data, entry.byteCount) : entry.data;
        values[entry.keyOrName] = std::string(entry.type) + "\t" + data;
    });
    EXPECT_EQ(library->close(), KZQ_SUCCESS);
    DeleteFileA(file.c_str());
    kzq_test::run_process({"C:\\windows\\system32\\reg.exe", "delete",
                           "HKEY_LOCAL_MACHINE\\" + sub, "/f"});

    EXPECT_EQ(end, KZQ_END_OF_FILE) << kzq::result_name(end);
    EXPECT_EQ(keys, (std::vector<std::string>{"\\" + sub, "\\" + sub + "\\" + narrow(texts.key)}));
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 3; ++i) {
        expected[narrow(texts.names[i])] = "\t" + narrow(texts.data[i]);
    }
    expected[narrow(texts.names[0] + u"D")] = "dword\t26";
    expected[narrow(texts.names[1] + u"B")] = std::string("hex\t\x05\x06\x07", 7);
    EXPECT_EQ(values, expected);
}

} // namespace
