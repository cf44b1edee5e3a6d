// NSIS installers built from what the 32-bit archive ships (kzqtools.nsh, import-reg.nsi) and run
// under Wine: the example installer's import of an export against the registry editor's import
// of the same file, read in both registry views; what the include's two readers hand a script for
// each entry; and svcremove through the include against the real service manager.
//
// In a 32-bit prefix both view flags read the one view that there is, and the registry editor is
// a 32-bit program; in a 64-bit prefix the 64-bit editor (C:\windows) writes the 64-bit view and
// the 32-bit one (SysWOW64) the 32-bit view, as the example does when built for each.
#include "entry_export_generator.h"
#include "entry_reader.h"
#include "export_generator.h"
#include "host_library.h"
#include "kzqtools.h"
#include "process.h"
#include "registry_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace kzq_test::registry;

const char kSc[] = "C:\\windows\\system32\\sc.exe";
const std::string kInstallers = KZQ_INSTALLERS_DIR;
const std::string kInstallerData = KZQ_INSTALLER_DATA_DIR;
// What a variable of the installers holds: NSIS_MAX_STRLEN (1024) - 1 characters, or bytes in an
// ANSI installer.
const std::size_t kVariable = 1023;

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

std::wstring widened(const std::string &text, UINT codePage) {
    std::wstring wide(text.size() + 1, L'\0');
    int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                     &wide[0], static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return wide;
}

std::string narrowed(const std::wstring &text, UINT codePage) {
    std::string narrow(text.size() * 4 + 1, '\0');
    int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                     &narrow[0], static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return narrow;
}

// Runs a program, once more where Wine did not start it (about one start in a thousand).
kzq_test::ProcessResult run(const std::vector<std::string> &line) {
    kzq_test::ProcessOptions utf8;
    utf8.utf8Arguments = true;
    kzq_test::ProcessResult result = kzq_test::run_process(line, utf8);
    if (!result.started) {
        result = kzq_test::run_process(line, utf8);
    }
    EXPECT_TRUE(result.started) << line[0];
    return result;
}

// ---- The example installer against the registry editor ----

// The registry editor that writes `view`.
std::string regedit(View view) {
    const char kWow64[] = "C:\\windows\\syswow64\\regedit.exe";
    if (view == KEY_WOW64_32KEY && GetFileAttributesA(kWow64) != INVALID_FILE_ATTRIBUTES) {
        return kWow64;
    }
    return "C:\\windows\\regedit.exe";
}

struct Import {
    Tree view64, view32; // what it added in each view
    std::uint32_t exitCode = 0;
    std::string log;
};

// Runs `line` and takes what it added to the registry, in both views, out again.
Import import_by(const std::vector<std::string> &line) {
    Snapshot before64 = snapshot(KEY_WOW64_64KEY);
    Snapshot before32 = snapshot(KEY_WOW64_32KEY);
    Import import;
    import.exitCode = run(line).exitCode;
    import.view64 = added_since(before64, false, KEY_WOW64_64KEY);
    import.view32 = added_since(before32, false, KEY_WOW64_32KEY);
    added_since(before64, true, KEY_WOW64_64KEY);
    added_since(before32, true, KEY_WOW64_32KEY);
    return import;
}

Import import_by_the_example(const std::string &file, const std::string &flavour) {
    std::string log = kzq_test::temporary_path("kzq-import-" + flavour + ".log");
    Import import = import_by({installer(flavour), "/REG=" + windows_path(file), "/LOG=" + log});
    import.log = kzq_test::read_file(log);
    DeleteFileA(log.c_str());
    return import;
}

// The example installer built for each view, and the editor it follows.
struct Flavour {
    const char *installer;
    View view;
};
const Flavour kView64{"import-reg", KEY_WOW64_64KEY};
const Flavour kView32{"import-reg-view32", KEY_WOW64_32KEY};
const Flavour kAnsi{"import-reg-ansi", KEY_WOW64_64KEY};
const Flavour kUser{"import-reg-user", KEY_WOW64_64KEY};

// "K keys, V values" of a tree.
std::string size_of(const Tree &tree) {
    std::size_t values = 0;
    for (const auto &key : tree) {
        values += key.second.size();
    }
    return std::to_string(tree.size()) + " keys, " + std::to_string(values) + " values";
}

// Imports `file` with the registry editor of the flavour's view and with the example installer,
// one after the other, each into a registry without the other's keys, and compares what each
// added in both views. The installer ends with 0 or 1 (some lines not imported), never with 2.
void expect_same_import(const std::string &file, const Flavour &flavour = kView64) {
    SCOPED_TRACE(file + " (" + flavour.installer + ")");
    Import editor = import_by({regedit(flavour.view), "/s", windows_path(file)});
    EXPECT_EQ(editor.exitCode, 0u);
    Import example = import_by_the_example(file, flavour.installer);
    // 2 only for a file that is no export, of which the editor imports nothing either.
    if (example.log.find("result 0x10000012") == std::string::npos) {
        EXPECT_LE(example.exitCode, 1u) << "the installer's log:\n" << example.log;
    }
    accept_odd_text_values(example.view64, editor.view64);
    accept_odd_text_values(example.view32, editor.view32);
    EXPECT_EQ(differences(editor.view64, example.view64, "the editor's", "the installer's"), "")
        << "64-bit view; the installer's log:\n" << example.log.substr(0, 2000);
    EXPECT_EQ(differences(editor.view32, example.view32, "the editor's", "the installer's"), "")
        << "32-bit view; the installer's log:\n" << example.log.substr(0, 2000);
    // What was compared, for the record of a run.
    std::printf("%s (%s): the editor's import, 64-bit view %s; 32-bit view %s\n", file.c_str(),
                flavour.installer, size_of(editor.view64).c_str(), size_of(editor.view32).c_str());
}

// The ".reg" files of a folder.
std::vector<std::string> reg_files(const std::string &folder) {
    std::vector<std::string> paths;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.reg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return paths;
    }
    do {
        paths.push_back(folder + "\\" + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return paths;
}

// Every fixture of the installers and of the entry API's rules (tests/data/entries), and the
// reader's fixtures of long lines, big values and UTF-16LE: the editor's irregular forms, the
// lines where it ends its import or reads past a line's end, deletions, every hex type, keys of
// HKEY_LOCAL_MACHINE\Software and HKEY_CLASSES_ROOT\CLSID. Files that hold a zero character are
// left out: the editor drops the text after one up to the end of the block it read the file in.
TEST(ExampleImport, EqualsTheRegistryEditorsOnEveryFixture) {
    std::vector<std::string> files = reg_files(windows_path(kInstallerData));
    std::vector<std::string> entries = reg_files(kzq_test::data_file("entries"));
    ASSERT_GT(files.size(), 3u);
    ASSERT_GT(entries.size(), 10u);
    files.insert(files.end(), entries.begin(), entries.end());
    for (const char *name : {"example.reg", "import_values.reg", "import_values_ansi.reg",
                             "hex_wrapped_3000.reg", "hex_6000_bytes.reg", "utf16le.reg",
                             "no_final_line_feed.reg"}) {
        files.push_back(kzq_test::data_file(name));
    }
    for (const std::string &file : files) {
        if (holds_zero_character(kzq_test::read_file(file))) {
            std::printf("%s: left out, it holds a zero character\n", file.c_str());
            continue;
        }
        expect_same_import(file);
    }
}

// The 32-bit view: the example built with IMPORT_VIEW=32 against the 32-bit registry editor, on
// the fixtures of both roots and views, and on those where the 64-bit editor ends its import and
// the 32-bit one reads on.
TEST(ExampleImport, EqualsThe32BitRegistryEditorsInThe32BitView) {
    for (const std::string &file :
         {kInstallerData + "/machine_and_classes.reg", kInstallerData + "/deletions_and_types.reg",
          kzq_test::data_file("entries\\string_trailing_backslash_stops_import.reg"),
          kzq_test::data_file("entries\\deletion_unknown_root_stops_import.reg")}) {
        expect_same_import(file, kView32);
    }
}

// Each build of the example writes its own view: on 64-bit Windows the other one stays as it was.
TEST(ExampleImport, WritesTheRegistryViewOfItsBuild) {
    const std::wstring kKey = L"BASE\\SOFTWARE\\KzqInstallerMachine";
    bool twoViews = GetFileAttributesA("C:\\windows\\syswow64\\regedit.exe") != INVALID_FILE_ATTRIBUTES;
    for (const Flavour &flavour : {kView64, kView32}) {
        SCOPED_TRACE(flavour.installer);
        Import example =
            import_by_the_example(kInstallerData + "/machine_and_classes.reg", flavour.installer);
        EXPECT_EQ(example.exitCode, 0u) << example.log;
        const Tree &own = flavour.view == KEY_WOW64_64KEY ? example.view64 : example.view32;
        const Tree &other = flavour.view == KEY_WOW64_64KEY ? example.view32 : example.view64;
        EXPECT_EQ(own.count(kKey), 1u);
        EXPECT_EQ(other.count(kKey), twoViews ? 0u : 1u);
    }
}

// The example as an ANSI installer writes the same: what it writes comes from the library's
// memory, never from its 8-bit variables.
TEST(ExampleImport, AsAnAnsiInstallerEqualsTheRegistryEditors) {
    expect_same_import(kzq_test::data_file("entries\\wide_characters_utf16le.reg"), kAnsi);
    expect_same_import(kInstallerData + "/long_texts.reg", kAnsi);
}

std::string write_temporary(const std::string &name, const std::string &bytes) {
    std::string path = kzq_test::temporary_path(name);
    FILE *out = std::fopen(path.c_str(), "wb");
    if (out != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    return path;
}

// Generated exports, well-formed and mangled, 8-bit and UTF-16LE: the reader's (its irregular
// spacing, escapes, every value type) and the entry API's (characters outside the ANSI code page,
// lines past 4094 characters, hex values past 4096 bytes wrapped and unwrapped, the editor's
// irregular forms, deletions, also of roots, where the editor stops).
TEST(ExampleImport, EqualsTheRegistryEditorsOnGeneratedExports) {
    using kzq_reference::EntryShape;
    using kzq_reference::Shape;
    std::vector<std::pair<std::string, std::string>> files; // description, bytes
    for (Shape shape : {Shape::WellFormed, Shape::Mangled}) {
        bool eightBit = false, utf16 = false;
        for (std::uint64_t index = 0; index < 40 && !(eightBit && utf16); ++index) {
            kzq_reference::GeneratedExport e = kzq_reference::generate_export(shape, 5, index);
            bool isUtf16 = e.description.rfind("UTF-16LE", 0) == 0;
            if (holds_zero_character(e.bytes) || (isUtf16 ? utf16 : eightBit)) {
                continue;
            }
            (isUtf16 ? utf16 : eightBit) = true;
            files.emplace_back("generated 5/" + std::to_string(index) + ": " + e.description, e.bytes);
        }
    }
    for (EntryShape shape : {EntryShape::Edited, EntryShape::Mangled}) {
        int taken = 0;
        for (std::uint64_t index = 0; index < 20 && taken < 3; ++index) {
            kzq_reference::GeneratedEntryExport e = kzq_reference::generate_entry_export(
                shape, 5, index, kzq_reference::EightBitText::Ascii);
            if (holds_zero_character(e.bytes)) {
                continue;
            }
            ++taken;
            files.emplace_back("generated entry export 5/" + std::to_string(index) + ": " +
                                   e.description,
                               e.bytes);
        }
    }
    EXPECT_GE(files.size(), 8u);
    for (const auto &[description, bytes] : files) {
        SCOPED_TRACE(description);
        std::string path = write_temporary("kzq-installer-generated.reg", bytes);
        expect_same_import(path);
        DeleteFileA(path.c_str());
    }
}

// A UTF-16LE export whose line is longer than 4094 characters, whose values hold more than 4096
// bytes, and whose texts hold characters outside every ANSI code page.
std::string long_export() {
    std::wstring name(5000, L'n');
    for (std::size_t i = 0; i < name.size(); i += 7) {
        name[i] = L'\u0416'; // Cyrillic
    }
    std::wstring text;
    while (text.size() < 6000) {
        text += L"\u540d\u524d \U0001F600 \u00e4 ";
    }
    std::wstring hex = L"hex:";
    for (int i = 0; i < 9000; ++i) {
        wchar_t pair[4];
        std::swprintf(pair, 4, L"%02x", i % 251);
        hex += std::wstring(i == 0 ? L"" : L",") + pair;
    }
    std::wstring file = L"Windows Registry Editor Version 5.00\r\n\r\n"
                        L"[HKEY_CURRENT_USER\\Software\\KzqInstallerLong\\\u0424\u0430\u0439\u043b]\r\n"
                        L"\"" + name + L"\"=\"" + text + L"\"\r\n"
                        L"\"blob\"=" + hex + L"\r\n"
                        L"\"wide \U0001F600\"=hex(2):41,00,3d,d8,00,de,00,00\r\n";
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char *>(file.data()), file.size() * 2);
    return bytes;
}

TEST(ExampleImport, EqualsTheRegistryEditorsOnLongLinesBigValuesAndEveryCharacter) {
    std::string path = write_temporary("kzq-installer-long.reg", long_export());
    expect_same_import(path);
    DeleteFileA(path.c_str());
}

// The export named in Cyrillic in a folder named in Cyrillic and Japanese, with a blank. The
// command line quotes the option whole, "/REG=...", as programs quote an argument that holds a blank.
TEST(ExampleImport, EqualsTheRegistryEditorsFromAFolderNamedOutsideTheCodePage) {
    CopyOutsideCodePage copy("entries\\wide_characters_utf16le.reg");
    ASSERT_FALSE(copy.file.empty()) << "error " << GetLastError();
    std::string path = copy.utf8();
    Import editor = import_by({regedit(KEY_WOW64_64KEY), "/s", path});
    Import example = import_by_the_example(path, "import-reg");
    EXPECT_EQ(example.exitCode, 0u) << example.log;
    EXPECT_FALSE(editor.view64.empty());
    EXPECT_EQ(differences(editor.view64, example.view64, "the editor's", "the installer's"), "");
    EXPECT_EQ(differences(editor.view32, example.view32, "the editor's", "the installer's"), "");
}

// A line that the editor does not act on is named by its number, and nothing of it is written;
// the rest is, and the status says that some lines were not imported.
TEST(ExampleImport, NamesEachMalformedLineByItsNumberAndWritesNothingOfIt) {
    Import example = import_by_the_example(kInstallerData + "/malformed_lines.reg", "import-reg");
    EXPECT_EQ(example.exitCode, 1u);
    for (const char *line : {"line 5: ", "line 6: ", "line 8: ", "line 9: "}) {
        EXPECT_NE(example.log.find(line), std::string::npos) << line << "in\n" << example.log;
    }
    for (const char *line : {"line 4: ", "line 7: "}) {
        EXPECT_EQ(example.log.find(line), std::string::npos) << line << "in\n" << example.log;
    }
    const auto &values = example.view64[L"HKEY_CURRENT_USER\\Software\\KzqMalformed"];
    EXPECT_EQ(values.size(), 2u) << "\"good\" and \"also good\" only";
}

// Built for HKEY_CURRENT_USER only, the example names every line of another root and writes
// nothing of it, and writes the lines of HKEY_CURRENT_USER.
TEST(ExampleImport, ForTheCurrentUserOnlyWritesNothingElsewhere) {
    Import machine = import_by_the_example(kInstallerData + "/machine_and_classes.reg", "import-reg-user");
    EXPECT_EQ(machine.exitCode, 1u);
    EXPECT_TRUE(machine.view64.empty() && machine.view32.empty())
        << differences({}, machine.view64, "nothing", "the installer's");
    EXPECT_NE(machine.log.find("line 3: not imported: this installer imports HKEY_CURRENT_USER only"),
              std::string::npos)
        << machine.log;
    expect_same_import(kInstallerData + "/malformed_lines.reg", kUser);
}

// An export that cannot be opened, or is none, creates nothing and ends with 2.
TEST(ExampleImport, CreatesNothingWhereTheExportCannotBeRead) {
    std::string notAnExport = write_temporary("kzq-not-an-export.reg", "[HKEY_CURRENT_USER\\x]\r\n");
    for (const std::string &file : {kInstallerData + "/missing.reg", notAnExport}) {
        Import example = import_by_the_example(file, "import-reg");
        EXPECT_EQ(example.exitCode, 2u) << example.log;
        EXPECT_TRUE(example.view64.empty() && example.view32.empty())
            << differences({}, example.view64, "nothing", "the installer's");
    }
    DeleteFileA(notAnExport.c_str());
}

// ---- What the include's readers hand a script ----

// The code page that this run's locale picks (KZQ_CODE_PAGE), or 0 for the default run.
int code_page() {
    const char *set = std::getenv("KZQ_CODE_PAGE");
    return set != nullptr ? std::atoi(set) : 0;
}

// The longest start of an 8-bit text (ANSI code page) of at most `bytes` bytes that ends
// between two characters.
std::string cut_bytes(const std::string &text, std::size_t bytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + (IsDBCSLeadByte(static_cast<BYTE>(text[end])) ? 2 : 1);
        if (next > bytes) {
            break;
        }
        end = next;
    }
    return text.substr(0, end);
}

// The longest start of a UTF-16 text of at most `units` units that does not end between the two
// halves of a surrogate pair.
std::wstring cut_units(const std::wstring &text, std::size_t units) {
    if (text.size() <= units) {
        return text;
    }
    std::size_t end = units;
    if ((text[end - 1] & 0xFC00) == 0xD800) {
        --end;
    }
    return text.substr(0, end);
}

// A text of the four exports as it reaches a variable, and whether it was cut: a Unicode
// installer's variable holds kVariable characters, an ANSI installer's kVariable bytes.
std::wstring unicode_variable(const std::string &text, bool &cut) {
    std::wstring wide = widened(text, CP_ACP);
    std::wstring kept = cut_units(wide, kVariable);
    cut = kept.size() < wide.size();
    return kept;
}

std::string ansi_variable(const std::string &text, bool &cut) {
    std::string kept = cut_bytes(text, kVariable);
    cut = kept.size() < text.size();
    return kept;
}

std::string utf16(const std::string &ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string utf16(const std::wstring &text) {
    return std::string(reinterpret_cast<const char *>(text.data()), text.size() * 2);
}

// What read_entries.nsi writes for the file, made from the library's own delivery: a Unicode
// installer's lines in UTF-16LE, an ANSI installer's in its code page, hex bytes as they are.
std::string expected_entries(const std::string &path, bool unicode) {
    kzq_host::Library library;
    EXPECT_TRUE(library.loaded()) << library.problem();
    EXPECT_EQ(library->open(path.c_str()), KZQ_SUCCESS);
    kzq_host::EntryReader reader(library.exports());
    auto line = [unicode](const std::string &ascii) { return unicode ? utf16(ascii) : ascii; };
    std::string out;
    kzq_result_t end = kzq_host::read_entries(reader, [&](const kzq_host::Entry &entry) {
        std::string texts[3] = {entry.keyOrName, entry.type,
                                entry.hasBytes ? std::string() : std::string(entry.data)};
        const char *words[3] = {"name", "type", "data"};
        std::string cut, written;
        for (int i = 0; i < 3; ++i) {
            bool wasCut = false;
            written += unicode ? utf16(unicode_variable(texts[i], wasCut))
                               : ansi_variable(texts[i], wasCut);
            written += line("\r\n");
            if (wasCut) {
                cut += cut.empty() ? words[i] : std::string(" ") + words[i];
            }
        }
        std::string count = entry.isKey ? "0" : entry.hasBytes ? std::to_string(entry.byteCount) : "-1";
        out += line("entry " + std::string(entry.isKey ? "1" : "0") + " " + count + " " + cut + "\r\n");
        out += written;
        if (entry.hasBytes) {
            out += std::string(entry.data, entry.byteCount) + line("\r\n");
        }
    });
    library->close();
    char last[32];
    std::snprintf(last, sizeof last, "end %08lX\r\n", static_cast<unsigned long>(end));
    return out + line(last);
}

std::string bytes_of(const kzq_char16_t *text, std::size_t units) {
    return std::string(reinterpret_cast<const char *>(text), units * 2);
}

// A text of the entry API as an ANSI installer's variable holds it: at most a variable's worth
// of units converted to the ANSI code page, then cut to kVariable bytes between characters.
std::string ansi_variable(const std::wstring &text, bool &cut) {
    std::wstring units = cut_units(text, kVariable);
    std::string bytes = narrowed(units, CP_ACP);
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string kept = cut_bytes(bytes, kVariable);
    cut = kept.size() < bytes.size() ||
          (units.size() < text.size() && units.find(L'\0') == std::wstring::npos);
    return kept;
}

// What read_file_entries.nsi writes for the file, made from the entry API's own delivery: each
// text cut to a variable's kVariable units (Unicode, in UTF-16LE) or bytes (ANSI, in the ANSI
// code page), the cut named, then the texts whole.
std::string expected_file_entries(const std::string &path, bool unicode) {
    static const char *const kRootKeys[] = {"0",          "0x80000002", "0x80000001", "0x80000000",
                                            "0x80000003", "0x80000005", "0x80000006"};
    KZQRegFile *file = nullptr;
    std::wstring wide = widened(path, CP_UTF8);
    EXPECT_EQ(KZQRegFileOpenW(reinterpret_cast<const kzq_char16_t *>(wide.c_str()), &file),
              KZQ_SUCCESS);
    KZQRegEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.size = sizeof entry;
    auto line = [unicode](const std::string &ascii) { return unicode ? utf16(ascii) : ascii; };
    std::string out;
    kzq_result_t result;
    while ((result = KZQRegFileNext(file, &entry)) == KZQ_SUCCESS) {
        std::wstring texts[3] = {
            std::wstring(reinterpret_cast<const wchar_t *>(entry.path), entry.pathLength),
            std::wstring(reinterpret_cast<const wchar_t *>(entry.name), entry.nameLength), L""};
        if (entry.kind == KZQ_ENTRY_VALUE && (entry.type == REG_SZ || entry.type == REG_EXPAND_SZ)) {
            std::wstring data(reinterpret_cast<const wchar_t *>(entry.data), entry.dataBytes / 2);
            texts[2] = data.substr(0, data.find(L'\0'));
        } else if (entry.kind == KZQ_ENTRY_VALUE && entry.type == REG_DWORD && entry.dataBytes == 4) {
            std::int32_t number;
            std::memcpy(&number, entry.data, 4);
            texts[2] = std::to_wstring(number);
        }
        const char *words[3] = {"path", "name", "data"};
        std::string cut, written;
        for (int i = 0; i < 3; ++i) {
            bool wasCut = false;
            if (unicode) {
                std::wstring kept = cut_units(texts[i], kVariable);
                wasCut = kept.size() < texts[i].size();
                written += utf16(kept);
            } else {
                written += ansi_variable(texts[i], wasCut);
            }
            written += line("\r\n");
            if (wasCut) {
                cut += cut.empty() ? words[i] : std::string(" ") + words[i];
            }
        }
        char head[160];
        std::snprintf(head, sizeof head, "entry %lu %lu %s %lu %lu %lu %s",
                      static_cast<unsigned long>(entry.kind), static_cast<unsigned long>(entry.root),
                      kRootKeys[entry.root < 7 ? entry.root : 0], static_cast<unsigned long>(entry.type),
                      static_cast<unsigned long>(entry.line), static_cast<unsigned long>(entry.flags),
                      cut.c_str());
        out += line(std::string(head) + "\r\n") + written;
        out += bytes_of(entry.path, entry.pathLength) + line("\r\n");
        out += bytes_of(entry.name, entry.nameLength) + line("\r\n");
        out += std::string(reinterpret_cast<const char *>(entry.data), entry.dataBytes) + line("\r\n");
    }
    KZQRegFileClose(file);
    char last[32];
    std::snprintf(last, sizeof last, "end %08lX\r\n", static_cast<unsigned long>(result));
    return out + line(last);
}

// Runs a reader installer on `file` and gives what it wrote.
std::string read_with(const std::string &flavour, const std::string &file) {
    std::string out = kzq_test::temporary_path("kzq-entries-" + flavour + ".txt");
    kzq_test::ProcessResult result =
        run({installer(flavour), "/REG=" + windows_path(file), "/OUT=" + out});
    EXPECT_EQ(result.exitCode, 0u);
    std::string written = kzq_test::read_file(out);
    DeleteFileA(out.c_str());
    return written;
}

void expect_four_exports_entries(const std::string &file) {
    for (const char *flavour : {"read-entries", "read-entries-ansi"}) {
        SCOPED_TRACE(file + " (" + flavour + ")");
        std::string written = read_with(flavour, file);
        std::string expected = expected_entries(file, std::string(flavour) == "read-entries");
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected) << "the installer wrote:\n" << written.substr(0, 2000);
    }
}

void expect_api_entries(const std::string &file) {
    for (const char *flavour : {"read-file-entries", "read-file-entries-ansi"}) {
        SCOPED_TRACE(file + " (" + flavour + ")");
        std::string written = read_with(flavour, file);
        std::string expected =
            expected_file_entries(file, std::string(flavour) == "read-file-entries");
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected) << "the installer wrote " << written.size() << " bytes";
    }
}

// The four exports' macros: texts longer than a variable, cut where a variable ends, the cut
// named, and hex values' bytes whole from the library's buffer; in a Unicode and an ANSI
// installer.
TEST(IncludeEntries, OfTheFourExportsAreTheLibrarysCutToAVariableWithTheCutNamed) {
    expect_four_exports_entries(kInstallerData + "/long_texts.reg");
    expect_four_exports_entries(kInstallerData + "/deletions_and_types_utf16le.reg");
}

// The entry API's macros: every text of any length, characters outside the code page, surrogate
// pairs at the variable's end, whole at the addresses and cut in the variables; in an ANSI
// installer the variables hold the texts in the ANSI code page, the addresses the same UTF-16.
TEST(IncludeEntries, OfTheEntryApiAreWholeInMemoryAndCutToAVariable) {
    expect_api_entries(kInstallerData + "/long_texts.reg");
    expect_api_entries(kzq_test::data_file("entries\\wide_characters_utf16le.reg"));
    // A text whose surrogate pair straddles the variable's end.
    std::wstring text(kVariable - 1, L'a');
    text += L"\U0001F600\U0001F600";
    std::wstring file = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\"
                        L"KzqPairs]\r\n\"pair\"=\"" + text + L"\"\r\n";
    std::string path = write_temporary(
        "kzq-pairs.reg", "\xFF\xFE" + std::string(reinterpret_cast<const char *>(file.data()),
                                                  file.size() * 2));
    expect_api_entries(path);
    DeleteFileA(path.c_str());
}

// Where kzqtools.dll cannot load, both open macros say so with the include's own result.
TEST(IncludeOpen, GivesItsOwnResultWhereTheLibraryDoesNotLoad) {
    std::string file = kInstallerData + "/long_texts.reg";
    EXPECT_EQ(read_with("read-entries-no-library", file), utf16("end 10010000\r\n"));
    EXPECT_EQ(read_with("read-file-entries-no-library", file), utf16("end 10010000\r\n"));
}

// Built as if a variable held 8192 characters, where a variable's worth of bytes is twice the
// library's text buffers: each copy into a variable reads the text up to its zero and no further,
// at the end of a page before one that cannot be read (copy_bounds.nsi).
TEST(IncludeCopies, ReadNoFurtherThanTheTextsZero) {
    for (const char *flavour : {"copy-bounds", "copy-bounds-ansi"}) {
        SCOPED_TRACE(flavour);
        EXPECT_EQ(read_with(flavour, kInstallerData), "abc|abc\r\n");
    }
}

TEST(IncludeOpen, GivesTheLibrarysResultForAFileThatCannotBeOpened) {
    std::string missing = kInstallerData + "/missing.reg";
    EXPECT_EQ(read_with("read-entries", missing), utf16("end 10000002\r\n"));
    EXPECT_EQ(read_with("read-file-entries", missing), utf16("end 10000002\r\n"));
}

// In a double-byte code page (932, 936): an 8-bit export of 600 and 1500 katakana "so" (two bytes
// each, the second a backslash in 932). The entry API hands both whole in memory and the first
// whole in a variable; the four exports' macros give a Unicode installer 600 characters whole and
// 1023 of the 1500, and an ANSI installer 511 whole characters (1022 bytes) of each, never half a
// character.
TEST(IncludeCodePage, TextsOfDoubleByteCharactersAreCutBetweenCharacters) {
    ASSERT_EQ(static_cast<int>(GetACP()), code_page()) << "KZQ_CODE_PAGE names this run's code page";
    std::string so = narrowed(L"\u30bd", CP_ACP);
    ASSERT_EQ(so.size(), 2u);
    std::string text600, text1500;
    for (int i = 0; i < 1500; ++i) {
        (i < 600 ? text600 : text1500) += so;
    }
    text1500 = text600 + text1500;
    std::string path = write_temporary(
        "kzq-so.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\KzqSo]\r\n\"600\"=\"" +
                          text600 + "\"\r\n\"1500\"=\"" + text1500 + "\"\r\n");
    expect_four_exports_entries(path);
    expect_api_entries(path);
    // What the expectations above say, in figures.
    bool cut = false;
    EXPECT_EQ(unicode_variable(text600, cut).size(), 600u);
    EXPECT_FALSE(cut);
    EXPECT_EQ(unicode_variable(text1500, cut).size(), kVariable);
    EXPECT_EQ(ansi_variable(text600, cut).size(), 1022u);
    DeleteFileA(path.c_str());
}

// ---- The README's example ----

// The README's Unicode installer, with an export of characters outside every ANSI code page
// packed (Cyrillic, Greek, CJK, emoji): it imports the keys and values of HKEY_CURRENT_USER as the
// registry editor does, every character whole.
TEST(ReadmeExample, ImportsEveryCharacterAsTheRegistryEditorDoes) {
    std::string file = windows_path(KZQ_README_SETTINGS);
    Import editor = import_by({regedit(KEY_WOW64_64KEY), "/s", file});
    ASSERT_EQ(editor.exitCode, 0u);
    ASSERT_FALSE(editor.view64.empty());
    Import example = import_by({windows_path(KZQ_README_INSTALLER), "/S"});
    EXPECT_EQ(example.exitCode, 0u);
    EXPECT_EQ(differences(editor.view64, example.view64, "the editor's", "the example's"), "");
    EXPECT_EQ(differences(editor.view32, example.view32, "the editor's", "the example's"), "");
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
    kzq_test::ProcessResult result =
        kzq_test::run_process({installer("remove-service"), "/NAME=" + service, "/OUT=" + out});
    EXPECT_TRUE(result.started);
    Removal removal{result.exitCode, kzq_test::read_file(out)};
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
