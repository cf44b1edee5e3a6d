// The entry API of the library, loaded by name as a host loads it, against the plain reference of
// the registry editor's rules: every generated export and every fixture is read to its end
// through KZQRegFileOpenUtf8 and KZQRegFileNext and by the reference, and every entry must agree
// in every field. Files of the forms that both ways of reading share are also read through the
// four 8-bit exports, whose entries must be the entry API's narrowed.
//
// How many files, from which seed and index, are settings, so that a long run is one command:
//   entry_differential_test --files=200000 --seed=7   (or KZQ_ENTRY_DIFF_FILES, _SEED)
//   --first=N (KZQ_ENTRY_DIFF_FIRST) starts at index N; --save=DIR (KZQ_ENTRY_DIFF_SAVE) keeps
//   each file that disagrees in DIR. A disagreement names the seed and index that make its file
//   again, and the first entry on which the two readings part.
#include "entry_check.h"
#include "entry_export_generator.h"
#include "entry_reader.h"
#include "host_library.h"
#include "process.h"
#include "reference_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

struct Settings {
    std::uint64_t seed = 20261213;
    std::uint64_t first = 0;
    std::uint64_t files = KZQ_ENTRY_DIFF_DEFAULT_FILES;
    std::string save;
};

Settings settings;

// The most disagreements reported one by one; the run goes on and counts the rest.
constexpr std::uint64_t kReportedDisagreements = 10;

void apply_setting(const std::string &name, const std::string &value) {
    if (name == "seed") {
        settings.seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (name == "first") {
        settings.first = std::strtoull(value.c_str(), nullptr, 10);
    } else if (name == "files") {
        settings.files = std::strtoull(value.c_str(), nullptr, 10);
    } else if (name == "save") {
        settings.save = value;
    }
}

void read_settings(int argc, char **argv) {
    for (const char *name : {"seed", "first", "files", "save"}) {
        std::string variable = "KZQ_ENTRY_DIFF_" + std::string(name);
        for (char &c : variable) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        if (const char *value = std::getenv(variable.c_str())) {
            apply_setting(name, value);
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            apply_setting(arg.substr(2, equals - 2), arg.substr(equals + 1));
        }
    }
}

std::string process_id() {
#ifdef _WIN32
    return std::to_string(GetCurrentProcessId());
#else
    return std::to_string(getpid());
#endif
}

// Linux's 8-bit texts are UTF-8, so its 8-bit files may hold any character; on Windows only
// ASCII is sure to be in the ANSI code page.
#ifdef _WIN32
constexpr kzq_reference::EightBitText kEightBit = kzq_reference::EightBitText::Ascii;
#else
constexpr kzq_reference::EightBitText kEightBit = kzq_reference::EightBitText::Utf8;
#endif

bool write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

std::u16string utf16_units(const std::string &bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return units;
}

// A key as the four exports hand it out: the root's name and the path, HKEY_LOCAL_MACHINE cut
// off.
std::string four_export_key(const kzq_reference::EditorEntry &entry) {
    static const char *kRoots[] = {"?", "", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT",
                                   "HKEY_USERS", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
    std::string key = kRoots[entry.root < 7 ? entry.root : 0];
    return entry.path.empty() ? key : key + "\\" + kzq_reference::narrow_text(entry.path);
}

// The registry type that a type word of the four exports stands for; a string has none.
std::uint32_t type_number(const std::string &word) {
    if (word.empty()) {
        return 1;
    }
    if (word == "dword") {
        return 4;
    }
    if (word == "hex") {
        return 3;
    }
    if (word.rfind("hex(", 0) == 0 && word.back() == ')') {
        return static_cast<std::uint32_t>(std::strtoul(word.c_str() + 4, nullptr, 16));
    }
    return 0xFFFFFFFFu;
}

// What the four exports make of the bytes that the entry API hands out: a string's text without
// its zero, a dword's number as decimal text, and in an 8-bit file the texts of hex(1), hex(2)
// and hex(7) narrowed back to the bytes as written.
std::string four_export_data(const kzq_reference::EditorEntry &entry, bool hasBytes,
                             bool eightBitFile) {
    bool text = entry.type == 1 || entry.type == 2 || entry.type == 7;
    if (!hasBytes && entry.type == 1) {
        std::u16string units = utf16_units(entry.data);
        return kzq_reference::narrow_text(units.substr(0, units.size() - 1));
    }
    if (!hasBytes && entry.type == 4 && entry.data.size() == 4) {
        std::uint32_t value = 0;
        for (std::size_t i = 4; i > 0; --i) {
            value = value << 8 | static_cast<unsigned char>(entry.data[i - 1]);
        }
        return std::to_string(static_cast<std::int32_t>(value));
    }
    return eightBitFile && text ? kzq_reference::narrow_text(utf16_units(entry.data)) : entry.data;
}

// Where an entry of the four exports differs from the entry API's one narrowed; empty where not.
// The root and the type are each given as the four exports give them.
std::string four_export_difference(const kzq_reference::EditorEntry &api,
                                   const kzq_host::Entry &four, const std::string &fileBytes) {
    if (api.kind != KZQ_ENTRY_KEY && api.kind != KZQ_ENTRY_VALUE) {
        return "neither a key nor a value in a file of shared forms";
    }
    if (four.isKey != (api.kind == KZQ_ENTRY_KEY)) {
        return four.isKey ? "the four exports gave a key" : "the four exports gave a value";
    }
    if (four.isKey) {
        std::string key = four_export_key(api);
        return key == four.keyOrName ? "" : "key \"" + std::string(four.keyOrName) + "\", not \"" +
                                                key + "\"";
    }
    if (kzq_reference::narrow_text(api.name) != four.keyOrName) {
        return "name \"" + std::string(four.keyOrName) + "\"";
    }
    if (type_number(four.type) != api.type) {
        return "type \"" + std::string(four.type) + "\"";
    }
    std::string data = four.hasBytes ? std::string(four.data, four.byteCount) : four.data;
    bool eightBitFile = fileBytes.compare(0, 2, "\xFF\xFE") != 0;
    if (data != four_export_data(api, four.hasBytes, eightBitFile)) {
        return "data of " + std::to_string(data.size()) + " bytes differs";
    }
    return {};
}

class EntryDifferential : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library_.loaded()) << library_.problem(); }
    void TearDown() override { std::remove(path_.c_str()); }

    enum class Against { Reference, FourExports };

    // Reads generated files of `shape` from the settings' seed and index on; each disagreement
    // fails the test with the seed and index that make its file again.
    void compare_generated(kzq_reference::EntryShape shape, std::uint64_t files, Against against) {
        std::uint64_t bytes = 0;
        std::uint64_t disagreements = 0;
        for (std::uint64_t index = settings.first; index < settings.first + files; ++index) {
            kzq_reference::GeneratedEntryExport file =
                kzq_reference::generate_entry_export(shape, settings.seed, index, kEightBit);
            bytes += file.bytes.size();
            std::string difference = "cannot write " + path_;
            if (write_file(path_, file.bytes)) {
                difference = against == Against::Reference ? against_reference(file.bytes)
                                                           : against_four_exports(file.bytes);
            }
            if (difference.empty() || ++disagreements > kReportedDisagreements) {
                continue;
            }
            std::string kept;
            if (!settings.save.empty()) {
                kept = settings.save + "/entries-" + std::to_string(settings.seed) + "-" +
                       std::to_string(index) + ".reg";
                kept = write_file(kept, file.bytes) ? "\n  kept as " + kept
                                                    : "\n  not kept: " + kept;
            }
            ADD_FAILURE() << "seed " << settings.seed << " index " << index << " ("
                          << file.description << "): " << difference << kept
                          << "\n  make it again: entry_differential_test --seed="
                          << settings.seed << " --first=" << index
                          << " --files=1 --save=DIR";
        }
        std::cout << "seed " << settings.seed << ", indexes " << settings.first << " to "
                  << settings.first + files - 1 << ": " << files << " files, " << bytes
                  << " bytes, " << disagreements << " disagreeing\n";
        EXPECT_EQ(disagreements, 0u) << "of " << files << " files";
    }

    std::string against_reference(const std::string &bytes) {
        return kzq_reference::compare_entries_with_reference(library_.entryExports(), path_,
                                                             bytes);
    }

    std::string against_four_exports(const std::string &bytes);

    kzq_host::Library library_;
    std::string path_ = kzq_test::temporary_path("kzq-entry-differential-" + process_id() + ".reg");
};

// Edited files, and mangled ones half again as many.
TEST_F(EntryDifferential, EditedExportsAgreeWithTheReference) {
    compare_generated(kzq_reference::EntryShape::Edited, settings.files * 2 / 5,
                      Against::Reference);
}

TEST_F(EntryDifferential, MangledExportsAgreeWithTheReference) {
    compare_generated(kzq_reference::EntryShape::Mangled, settings.files * 3 / 5,
                      Against::Reference);
}

// Every fixture of the tests, in whatever code page the system's is.
TEST_F(EntryDifferential, FixturesAgreeWithTheReference) {
    std::size_t fixtures = 0;
    for (const auto &item :
         std::filesystem::recursive_directory_iterator(kzq_test::data_file(""))) {
        if (item.path().extension() != ".reg") {
            continue;
        }
        ++fixtures;
        std::string path = item.path().string();
        EXPECT_EQ(kzq_reference::compare_entries_with_reference(library_.entryExports(), path,
                                                                kzq_test::read_file(path)),
                  "")
            << path;
    }
    EXPECT_GT(fixtures, 0u) << "no fixture found in " << kzq_test::data_file("");
}

// The four exports hand out what the entry API does, in 8-bit text, where a file keeps to what
// both read alike. Which forms those are (the Shared shape of the generator holds them all):
//   - the headers REGEDIT4 and Version 5.00, either encoding, CR LF or LF line ends (the four
//     exports keep a lone CR in the text); comment lines and empty lines between entries (the
//     four exports would take a comment line between a hex value's lines for more pairs);
//   - key lines of every root in capitals (the four exports cut HKEY_LOCAL_MACHINE only in
//     capitals) without brackets in their paths (they drop every bracket from a key);
//   - names and texts whose only escapes are \\ and \" (the four exports keep \n, \r and any
//     other backslash as written), written right after '=' (they take blanks around '=' and
//     after the closing quotation mark for part of the name or the text, and a ';' comment for
//     part of any value);
//   - strings, dwords and hex values of any type; hex values of at most 4096 bytes (the four
//     exports deliver no more), wrapped as the editor wraps them or on one line; hex(1), hex(2)
//     and hex(7) ending in a zero character, so that in a UTF-16LE file the entry API adds none,
//     and in an 8-bit file its UTF-16 text narrows back to the bytes as written;
//   - characters of the code page only (ASCII on Windows, any on Linux, where 8-bit text is
//     UTF-8), and lines far below 4094 bytes, where the four exports cut lines into pieces.
// Not shared, besides: key and value deletions, which the four exports hand out as keys and
// values named with a minus sign; lines with blanks before them; roots in lower case; the old
// format; and every line that the editor does not act on.
std::string EntryDifferential::against_four_exports(const std::string &bytes) {
    kzq_reference::ApiReading api =
        kzq_reference::read_api_entries(library_.entryExports(), path_, bytes.size());
    if (api.opened != KZQ_SUCCESS || !api.problem.empty()) {
        return "entry API: open " + std::to_string(api.opened) + " " + api.problem;
    }
    std::vector<std::string> differences;
    kzq_host::EntryReader reader(library_.exports());
    if (kzq_result_t opened = library_->open(path_.c_str()); opened != KZQ_SUCCESS) {
        return "the four exports' open returned " + std::to_string(opened);
    }
    std::size_t index = 0;
    kzq_result_t end = kzq_host::read_entries(reader, [&](const kzq_host::Entry &entry) {
        if (index < api.entries.size() && differences.empty()) {
            std::string difference = four_export_difference(api.entries[index], entry, bytes);
            if (!difference.empty()) {
                differences.push_back("entry " + std::to_string(index + 1) + " (" +
                                      kzq_reference::describe_entry(api.entries[index]) +
                                      "): " + difference);
            }
        }
        ++index;
    });
    library_->close();
    if (!differences.empty()) {
        return differences.front();
    }
    if (end != KZQ_END_OF_FILE || index != api.entries.size()) {
        return "the four exports gave " + std::to_string(index) + " entries and " +
               std::to_string(end) + ", the entry API " + std::to_string(api.entries.size());
    }
    return {};
}

TEST_F(EntryDifferential, SharedFormsReadAsTheFourExportsReadThem) {
    compare_generated(kzq_reference::EntryShape::Shared, settings.files / 4,
                      Against::FourExports);
}

// The shared files are read by the reference as the editor reads them too.
TEST_F(EntryDifferential, SharedExportsAgreeWithTheReference) {
    compare_generated(kzq_reference::EntryShape::Shared, settings.files / 4,
                      Against::Reference);
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    read_settings(argc, argv);
    return RUN_ALL_TESTS();
}
