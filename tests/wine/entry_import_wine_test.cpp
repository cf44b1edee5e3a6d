// The entry API against the registry editor, under Wine: every file is imported once by
// `regedit /s` and once by a small importer built on the API (entry_importer.c), each into a
// registry without the other's keys, and the two registries are compared key by key and value by
// value, type and bytes. The files: every fixture, generated exports well-formed and mangled,
// 8-bit and UTF-16LE, and an export with characters outside the ANSI code page read from a folder
// named with such characters.
//
// Where the two differ by design: a text value (hex(1), hex(2), hex(7)) of a UTF-16LE file whose
// bytes hold no whole number of units. The editor writes a zero over the odd last byte, then a
// terminating zero unit and one byte more that it never set; the API hands out the bytes as they
// are written (KZQ_FLAG_ODD_TEXT). Such a value is compared by that rule.
//
// Left out, and why: files that hold a zero character. The editor drops the text that follows one
// up to the end of the block it read the file in, a block of its own buffer's size, lines and
// entries with it; the API ends the zero's line there and reads on (KZQ_FLAG_ZERO_CHARACTER).
#include "entry_export_generator.h"
#include "export_generator.h"
#include "process.h"
#include "registry_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kzq_test::registry;

// The registry editor of the test's own word size, as the importer is: where a 32-bit process runs
// in a 64-bit prefix, the 32-bit editor, which writes the same registry view.
std::string regedit() {
    const char kWow64[] = "C:\\windows\\syswow64\\regedit.exe";
    if (sizeof(void *) == 4 && GetFileAttributesA(kWow64) != INVALID_FILE_ATTRIBUTES) {
        return kWow64;
    }
    return "C:\\windows\\regedit.exe";
}

struct Imports {
    Tree byEditor;
    Tree byImporter;
    std::string importerOutput;
};

// Imports `path` (UTF-8) with both, one after the other, and takes each one's keys out again.
Imports import_both(const std::string &path) {
    kzq_test::ProcessOptions utf8;
    utf8.utf8Arguments = true;
    Imports imports;
    Snapshot before = snapshot();
    kzq_test::ProcessResult editor = kzq_test::run_process({regedit(), "/s", path}, utf8);
    if (!editor.started) {
        editor = kzq_test::run_process({regedit(), "/s", path}, utf8);
    }
    EXPECT_TRUE(editor.started);
    imports.byEditor = added_since(before, true);

    before = snapshot();
    // About one start in a thousand fails under Wine without running the program: once more.
    std::vector<std::string> line{kzq_test::program_path("kzq_entry_importer"), path,
                                  sizeof(void *) == 4 ? "32" : "64"};
    kzq_test::ProcessResult importer = kzq_test::run_process(line, utf8);
    if (!importer.started) {
        importer = kzq_test::run_process(line, utf8);
    }
    EXPECT_TRUE(importer.started);
    EXPECT_EQ(importer.exitCode, 0u) << importer.err;
    imports.importerOutput = importer.out;
    imports.byImporter = added_since(before, true);
    return imports;
}

// `mangled`: a file that may hold nothing that the editor imports, which is compared all the same.
void expect_same_import(const std::string &path, bool mangled = false) {
    Imports imports = import_both(path);
    accept_odd_text_values(imports.byImporter, imports.byEditor);
    // An import that added nothing compares nothing: only a file that is no export, one of
    // comments alone, or one at whose start the editor stops, may.
    if (!mangled && imports.importerOutput.find("not an export") == std::string::npos &&
        imports.importerOutput.find("the editor stops") == std::string::npos &&
        path.find("no_entries") == std::string::npos) {
        EXPECT_FALSE(imports.byEditor.empty()) << path << ": the editor imported nothing";
    }
    EXPECT_EQ(differences(imports.byEditor, imports.byImporter, "the editor's", "the API's"), "")
        << path << "\nthe importer said:\n"
        << imports.importerOutput.substr(0, 2000);
}

// The fixtures' names (".reg" files) in a folder of tests/data, each beginning with `start`.
std::vector<std::string> fixtures(const std::string &start) {
    std::string folder = start.substr(0, start.rfind('\\') + 1);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(kzq_test::data_file(start + "*.reg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.push_back(folder + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The code page that this run's locale picks (KZQ_CODE_PAGE), or 0 for the default run.
int code_page() {
    const char *set = std::getenv("KZQ_CODE_PAGE");
    return set != nullptr ? std::atoi(set) : 0;
}

// The fixtures; in a double-byte code page's run, that code page's own, 8-bit and UTF-16LE,
// whose texts hold second bytes that are backslashes, brackets and quotation marks in ASCII.
TEST(EntryImport, EqualsTheEditorsOnEveryFixture) {
    std::vector<std::string> names;
    if (code_page() != 0) {
        ASSERT_EQ(static_cast<int>(GetACP()), code_page());
        names = fixtures("double_byte\\cp" + std::to_string(code_page()) + "_");
        ASSERT_EQ(names.size(), 2u);
    } else {
        names = fixtures("");
        std::vector<std::string> entries = fixtures("entries\\");
        ASSERT_GT(entries.size(), 2u);
        names.insert(names.end(), entries.begin(), entries.end());
    }
    for (const std::string &name : names) {
        std::string path = kzq_test::data_file(name);
        if (holds_zero_character(kzq_test::read_file(path))) {
            std::printf("%s: left out, it holds a zero character\n", name.c_str());
            continue;
        }
        SCOPED_TRACE(name);
        expect_same_import(path);
    }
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

TEST(EntryImport, EqualsTheEditorsOnGeneratedExports) {
    using kzq_reference::Shape;
    int compared = 0;
    for (Shape shape : {Shape::WellFormed, Shape::Mangled}) {
        for (std::uint64_t index = 0; index < 12; ++index) {
            kzq_reference::GeneratedExport e = kzq_reference::generate_export(shape, 38, index);
            if (holds_zero_character(e.bytes)) {
                continue;
            }
            SCOPED_TRACE("generated 38/" + std::to_string(index) + ": " + e.description);
            std::string path = write_temporary("kzq-entry-generated.reg", e.bytes);
            expect_same_import(path, e.mangled);
            DeleteFileA(path.c_str());
            ++compared;
        }
    }
    EXPECT_GE(compared, 12);
}

// The entry API's own generated exports: characters outside the ANSI code page (UTF-16LE
// files), lines past 4094 characters, hex values past 4096 bytes wrapped and unwrapped, the
// editor's irregular forms, deletions (also of roots, where the editor stops), and those files
// mangled.
TEST(EntryImport, EqualsTheEditorsOnTheEntryApisGeneratedExports) {
    using kzq_reference::EntryShape;
    int compared = 0;
    for (EntryShape shape : {EntryShape::Edited, EntryShape::Mangled}) {
        for (std::uint64_t index = 0; index < 10; ++index) {
            kzq_reference::GeneratedEntryExport e = kzq_reference::generate_entry_export(
                shape, 38, index, kzq_reference::EightBitText::Ascii);
            if (holds_zero_character(e.bytes)) {
                continue;
            }
            SCOPED_TRACE("generated entry export 38/" + std::to_string(index) + ": " +
                         e.description);
            std::string path = write_temporary("kzq-entry-generated.reg", e.bytes);
            expect_same_import(path, shape == EntryShape::Mangled);
            DeleteFileA(path.c_str());
            ++compared;
        }
    }
    EXPECT_GE(compared, 10);
}

// The UTF-16LE fixture with Cyrillic, Greek, Japanese and emoji in its keys, names and data, copied
// into a folder named in Cyrillic: both read it there, and both keep every character.
TEST(EntryImport, EqualsTheEditorsFromAFolderNamedOutsideTheCodePage) {
    CopyOutsideCodePage copy("entries\\wide_characters_utf16le.reg");
    ASSERT_FALSE(copy.file.empty()) << "error " << GetLastError();
    Imports imports = import_both(copy.utf8());
    EXPECT_EQ(differences(imports.byEditor, imports.byImporter, "the editor's", "the API's"), "");
    bool found = false;
    for (const auto &key : imports.byImporter) {
        found = found || key.second.count(L"\u540d\u524d") == 1;
    }
    EXPECT_TRUE(found) << "the value named in Japanese is there under its own name";
}

} // namespace
