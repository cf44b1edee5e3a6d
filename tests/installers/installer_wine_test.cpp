// NSIS installers built from what the 32-bit archive ships (kzqtools.nsh, import-reg.nsi) and run
// under Wine: the example installer's import of an export against the registry editor's import
// of the same file, what the include hands a script for each entry, and svcremove through the
// include against the real service manager.
#include "entry_reader.h"
#include "export_generator.h"
#include "host_library.h"
#include "process.h"
#include "registry_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace kzq_test::registry;

const char kRegedit[] = "C:\\windows\\regedit.exe";
const char kSc[] = "C:\\windows\\system32\\sc.exe";
const std::string kInstallers = KZQ_INSTALLERS_DIR;
const std::string kInstallerData = KZQ_INSTALLER_DATA_DIR;
// Where the example installer puts what an export says of HKEY_LOCAL_MACHINE (its IMPORT_KEY
// under HKCU, as the build defines it).
const wchar_t kImportKey[] = L"Software\\KzqInstallerImport";
// The most bytes of a hex value that the library delivers.
const std::size_t kMostBytes = KZQ_DATA_BYTES - 1;

std::string installer(const std::string &name) { return kInstallers + "/" + name + ".exe"; }

// A path as a Windows program's command line takes it: an installer's options begin with "/",
// so a path must not hold one.
std::string windows_path(std::string path) {
    for (char &c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// The example installer's import key, read as BASE. It and its SOFTWARE key stand for roots of
// the registry editor's import: only their values count.
void add_import_key(Tree &tree) {
    Tree base;
    read_tree(HKEY_CURRENT_USER, kImportKey, L"BASE", base);
    for (auto &[path, values] : base) {
        bool root = path == L"BASE" || _wcsicmp(path.c_str(), L"BASE\\SOFTWARE") == 0;
        if (root && values.empty()) {
            continue;
        }
        tree[path].insert(values.begin(), values.end());
    }
    delete_tree(HKEY_CURRENT_USER, kImportKey);
}

// The library delivers a hex value's first KZQ_DATA_BYTES - 1 bytes: a longer value of a type
// that is not text is expected cut there. (The generated files used here hold none.)
Tree as_delivered(Tree tree) {
    for (auto &key : tree) {
        for (auto &value : key.second) {
            Stored &v = value.second;
            bool text = v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ;
            if (!text && v.bytes.size() > kMostBytes) {
                v.bytes.resize(kMostBytes);
            }
        }
    }
    return tree;
}

std::string read_text(const std::string &path) {
    std::string text = kzq_test::read_file(path);
    return text.empty() ? "(nothing)" : text;
}

// Imports `file` with the registry editor and with the example installer `flavour`, one after the
// other, each into a registry without the other's keys, and compares what each added.
void expect_same_import(const std::string &file, const std::string &flavour) {
    delete_tree(HKEY_CURRENT_USER, kImportKey);

    Snapshot before = snapshot();
    kzq_test::ProcessResult editor = kzq_test::run_process({kRegedit, "/s", file});
    ASSERT_TRUE(editor.started);
    ASSERT_EQ(editor.exitCode, 0u) << editor.out << editor.err;
    Tree byEditor = as_delivered(added_since(before, true));
    ASSERT_FALSE(byEditor.empty()) << "the registry editor imported nothing from " << file;

    before = snapshot();
    std::string log = kzq_test::temporary_path("kzq-import-" + flavour + ".log");
    kzq_test::ProcessResult run =
        kzq_test::run_process({installer(flavour), "/REG=" + windows_path(file), "/LOG=" + log});
    ASSERT_TRUE(run.started);
    // The import key first: it lies below a root of the comparison, which would take it for
    // keys of the export's own.
    Tree byInstaller;
    add_import_key(byInstaller);
    for (auto &key : added_since(before, true)) {
        byInstaller[key.first].insert(key.second.begin(), key.second.end());
    }
    EXPECT_EQ(run.exitCode, 0u) << "the installer's log:\n" << read_text(log);
    DeleteFileA(log.c_str());

    EXPECT_EQ(differences(byEditor, byInstaller, "the editor's", "the installer's"), "") << file;
    EXPECT_EQ(byEditor.size(), byInstaller.size());
}

struct ImportCase {
    const char *name;
    std::string file;
};

class FixtureImports
    : public testing::TestWithParam<std::tuple<ImportCase, const char *>> {};

TEST_P(FixtureImports, EqualTheRegistryEditors) {
    const auto &[fixture, flavour] = GetParam();
    expect_same_import(fixture.file, flavour);
}

// The well-formed fixtures: keys, defaults, strings with escapes, dwords, hex values of every
// kind wrapped over lines, 8-bit and UTF-16LE; deletions of keys and values; and
// texts longer than an installer's variable holds. The other fixtures hold lines that no registry
// editor writes, which it and the library read differently: a lone carriage return inside a
// string (the line end fixtures), which the library keeps and the editor takes for the end of the
// line, dropping the value; blanks around "=" or after a value, a line without "=" (escapes), an
// indented key line or one without its "]" (key paths).
const ImportCase kFixtures[] = {
    {"Example", kzq_test::data_file("example.reg")},
    {"ImportValues", kzq_test::data_file("import_values.reg")},
    {"ImportValuesAnsi", kzq_test::data_file("import_values_ansi.reg")},
    {"HexWrapped3000", kzq_test::data_file("hex_wrapped_3000.reg")},
    {"Hex6000Bytes", kzq_test::data_file("hex_6000_bytes.reg")},
    {"NoFinalLineFeed", kzq_test::data_file("no_final_line_feed.reg")},
    {"Utf16le", kzq_test::data_file("utf16le.reg")},
    {"DeletionsAndTypes", kInstallerData + "/deletions_and_types.reg"},
    {"DeletionsAndTypesUtf16le", kInstallerData + "/deletions_and_types_utf16le.reg"},
    {"LongTexts", kInstallerData + "/long_texts.reg"},
};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureImports,
    testing::Combine(testing::ValuesIn(kFixtures), testing::Values("import-reg", "import-reg-ansi")),
    [](const testing::TestParamInfo<FixtureImports::ParamType> &row) {
        std::string flavour = std::get<1>(row.param);
        return std::string(std::get<0>(row.param).name) +
               (flavour == "import-reg" ? "Unicode" : "Ansi");
    });

// ---- Generated exports ----

// Whether every character of a UTF-16LE file (after its byte order mark) is one of the ANSI
// code page's, so that the library's 8-bit texts hold all of it.
bool fits_the_code_page(const std::string &bytes) {
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    std::memcpy(&text[0], bytes.data() + 2, text.size() * 2);
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        nullptr, 0, nullptr, &usedDefault);
    return !usedDefault;
}

// Whether the library delivers every hex value of the file whole.
bool no_value_at_the_limit(const std::string &path) {
    kzq_host::Library library;
    bool whole = true;
    if (!library.loaded() || library->open(path.c_str()) != KZQ_SUCCESS) {
        return false;
    }
    kzq_host::EntryReader reader(library.exports());
    kzq_host::read_entries(reader, [&whole](const kzq_host::Entry &entry) {
        whole = whole && !(entry.hasBytes && entry.byteCount == kMostBytes);
    });
    library->close();
    return whole;
}

// The first `count` well-formed generated files in `encoding` ("8-bit" or "UTF-16LE") that the
// library can deliver whole into the ANSI code page: characters outside it become "?" on the
// way, where the registry editor keeps them, and a value of more than 4096 bytes arrives cut.
std::vector<std::string> generated_files(const std::string &encoding, std::size_t count) {
    std::vector<std::string> files;
    for (std::uint64_t index = 0; files.size() < count && index < 2000; ++index) {
        kzq_reference::GeneratedExport e =
            kzq_reference::generate_export(kzq_reference::Shape::WellFormed, 1, index);
        if (e.description.rfind(encoding + ",", 0) != 0 ||
            e.description.find("large values") != std::string::npos ||
            (encoding == "UTF-16LE" && !fits_the_code_page(e.bytes))) {
            continue;
        }
        std::string path = kzq_test::temporary_path("kzq-generated-" + std::to_string(index) + ".reg");
        FILE *out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            continue;
        }
        std::fwrite(e.bytes.data(), 1, e.bytes.size(), out);
        std::fclose(out);
        if (no_value_at_the_limit(path)) {
            files.push_back(path);
            std::printf("%s: generated file 1/%llu (%s)\n", path.c_str(),
                        static_cast<unsigned long long>(index), e.description.c_str());
        } else {
            DeleteFileA(path.c_str());
        }
    }
    return files;
}

class GeneratedImports : public testing::TestWithParam<const char *> {};

TEST_P(GeneratedImports, EqualTheRegistryEditors) {
    std::vector<std::string> files = generated_files(GetParam(), 3);
    ASSERT_EQ(files.size(), 3u);
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        expect_same_import(file, "import-reg");
        DeleteFileA(file.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, GeneratedImports, testing::Values("8-bit", "UTF-16LE"),
                         [](const testing::TestParamInfo<const char *> &row) {
                             return std::string(row.param[0] == '8' ? "EightBit" : "Utf16le");
                         });

// ---- What the include hands a script ----

// What read_entries.nsi writes for the file, made from the library's own delivery: each text cut
// to what a variable holds (NSIS_MAX_STRLEN - 1 characters), the cut named, a hex value's
// bytes whole.
std::string expected_entries(const std::string &path) {
    const std::size_t kVariable = 1023;
    kzq_host::Library library;
    EXPECT_TRUE(library.loaded()) << library.problem();
    EXPECT_EQ(library->open(path.c_str()), KZQ_SUCCESS);
    kzq_host::EntryReader reader(library.exports());
    std::string out;
    kzq_result_t end = kzq_host::read_entries(reader, [&](const kzq_host::Entry &entry) {
        std::string name = entry.keyOrName, type = entry.type;
        std::string data = entry.hasBytes ? std::string() : std::string(entry.data);
        std::string cut;
        for (auto [text, word] : {std::pair<std::string *, const char *>{&name, "name"},
                                  {&type, "type"},
                                  {&data, "data"}}) {
            if (text->size() > kVariable) {
                text->resize(kVariable);
                cut += cut.empty() ? word : std::string(" ") + word;
            }
        }
        std::string count = entry.isKey ? "0" : entry.hasBytes ? std::to_string(entry.byteCount) : "-1";
        out += "entry " + std::string(entry.isKey ? "1" : "0") + " " + count + " " + cut + "\r\n";
        out += name + "\r\n" + type + "\r\n" + data + "\r\n";
        if (entry.hasBytes) {
            out += std::string(entry.data, entry.byteCount) + "\r\n";
        }
    });
    library->close();
    char last[32];
    std::snprintf(last, sizeof last, "end %08lX\r\n", static_cast<unsigned long>(end));
    return out + last;
}

class IncludeEntries : public testing::TestWithParam<std::tuple<const char *, const char *>> {};

TEST_P(IncludeEntries, AreTheLibrarysCutToAVariableWithTheCutNamed) {
    const auto &[fixture, flavour] = GetParam();
    std::string file = kInstallerData + "/" + fixture;
    std::string out = kzq_test::temporary_path(std::string("kzq-entries-") + flavour + ".txt");
    kzq_test::ProcessResult run =
        kzq_test::run_process({installer(flavour), "/REG=" + windows_path(file), "/OUT=" + out});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    std::string written = kzq_test::read_file(out);
    DeleteFileA(out.c_str());
    std::string expected = expected_entries(file);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the installer wrote:\n" << written.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IncludeEntries,
    testing::Combine(testing::Values("long_texts.reg", "deletions_and_types_utf16le.reg"),
                     testing::Values("read-entries", "read-entries-ansi")),
    [](const testing::TestParamInfo<IncludeEntries::ParamType> &row) {
        std::string fixture = std::get<0>(row.param);
        std::string name;
        for (char c : fixture.substr(0, fixture.find('.'))) {
            if (c != '_') {
                name += c;
            }
        }
        return name + (std::string(std::get<1>(row.param)) == "read-entries" ? "Unicode" : "Ansi");
    });

TEST(IncludeOpen, GivesTheLibrarysResultForAFileThatCannotBeOpened) {
    std::string out = kzq_test::temporary_path("kzq-entries-missing.txt");
    kzq_test::ProcessResult run = kzq_test::run_process(
        {installer("read-entries"), "/REG=" + windows_path(kInstallerData + "/missing.reg"),
         "/OUT=" + out});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(kzq_test::read_file(out), "end 10000002\r\n") << "KZQ_ERR_FILE_OPEN, and no entry";
    DeleteFileA(out.c_str());
}

// ---- svcremove through the include ----

kzq_test::ProcessResult sc(const std::vector<std::string> &arguments) {
    std::vector<std::string> line{kSc};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return kzq_test::run_process(line);
}

struct Removal {
    std::uint32_t exitCode;
    std::string written; // the result and the message, a line each
};

Removal remove_with_the_include(const std::string &service) {
    std::string out = kzq_test::temporary_path("kzq-remove-service.txt");
    kzq_test::ProcessResult run =
        kzq_test::run_process({installer("remove-service"), "/NAME=" + service, "/OUT=" + out});
    EXPECT_TRUE(run.started);
    Removal removal{run.exitCode, kzq_test::read_file(out)};
    DeleteFileA(out.c_str());
    return removal;
}

TEST(ServiceRemoval, RemovesAServiceOfTheServiceManager) {
    std::string name = "kzq_nsis_" + std::to_string(GetCurrentProcessId());
    std::string binPath = "\"" + kzq_test::program_path("kzq_test_service") + "\"";
    ASSERT_EQ(sc({"create", name, "binPath=", binPath}).exitCode, 0u);
    ASSERT_EQ(sc({"query", name}).exitCode, 0u);
    Removal removal = remove_with_the_include(name);
    EXPECT_EQ(removal.written, "removed\r\n\r\n");
    EXPECT_EQ(removal.exitCode, 0u);
    EXPECT_NE(sc({"query", name}).exitCode, 0u) << "the service is still there";
    sc({"delete", name});
}

TEST(ServiceRemoval, ReportsAMissingServiceAsFailedWithSvcremovesMessage) {
    Removal removal = remove_with_the_include("kzq_nsis_never_created_" +
                                              std::to_string(GetCurrentProcessId()));
    EXPECT_EQ(removal.written,
              "failed\r\nCouldn't connect to Service in the Service Control Manager's list.\r\n");
    EXPECT_EQ(removal.exitCode, 1u);
}

} // namespace
