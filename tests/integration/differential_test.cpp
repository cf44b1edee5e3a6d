// The library, loaded by name as a host loads it, against the reference reader of the tests: every
// generated export and every fixture is read to its end through the exports and by the
// reference, and every result code and every byte of the caller's storage must agree.
//
// One generated file in four has names and texts in a double-byte code page (932, 936 and 950 in
// turn), read with that code page's lead bytes: through the exports where the system's ANSI code
// page is that one (Wine in that locale), else through the library's core, told the code page's
// lead bytes, in this program.
//
// How many files, from which seed and index, are settings, so that a long run is one command:
//   differential_test --files=200000 --seed=7     (or KZQ_DIFF_FILES, KZQ_DIFF_SEED)
//   --first=N (KZQ_DIFF_FIRST) starts at index N; --save=DIR (KZQ_DIFF_SAVE) keeps each file
//   that disagrees in DIR. A disagreement names the seed and index that make its file again.
#include "core_exports.h"
#include "export_generator.h"
#include "fake_code_page.h"
#include "host_library.h"
#include "process.h"
#include "reference_check.h"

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
    std::uint64_t seed = 20261212;
    std::uint64_t first = 0;
    std::uint64_t files = KZQ_DIFF_DEFAULT_FILES;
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
        std::string variable = "KZQ_DIFF_" + std::string(name);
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

// The system's ANSI code page; 0 where 8-bit texts are UTF-8.
int system_code_page() {
#ifdef _WIN32
    return static_cast<int>(GetACP());
#else
    return 0;
#endif
}

// The double-byte code page of a generated file's texts, or 0.
int code_page_of(std::uint64_t index) {
    static const int kDoubleByte[] = {932, 936, 950};
    return index % 4 == 3 ? kDoubleByte[index / 4 % 3] : 0;
}

bool write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

class Differential : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library_.loaded()) << library_.problem(); }
    void TearDown() override { std::remove(path_.c_str()); }

    // Writes the bytes to this test's file and reads them both ways, the texts in `codePage`
    // (0: the system's own); empty when all agrees.
    std::string compare(const std::string &bytes, int codePage = 0) {
        if (!write_file(path_, bytes)) {
            return "cannot write " + path_;
        }
        return compare_file(path_, bytes, codePage);
    }

    std::string compare_file(const std::string &path, const std::string &bytes, int codePage) {
        if (codePage == 0 || codePage == system_code_page()) {
            return kzq_reference::compare_with_reference(library_.exports(), path, bytes, kSlack);
        }
        kzq_test::CoreExports core(kzq_test::fake_lead_bytes(codePage));
        return kzq_reference::compare_with_reference(core.exports(), path, bytes, kSlack,
                                                     kzq_test::fake_lead_set(codePage));
    }

    // Room past the most that a call may write, where a write too many would show.
    static constexpr std::size_t kSlack = 64;

    kzq_host::Library library_;
    std::string path_ = kzq_test::temporary_path("kzq-differential-" + process_id() + ".reg");
};

TEST_F(Differential, GeneratedExportsAgreeWithTheReference) {
    std::uint64_t mangled = 0;
    std::uint64_t doubleByte = 0;
    std::uint64_t bytes = 0;
    std::uint64_t disagreements = 0;
    for (std::uint64_t index = settings.first; index < settings.first + settings.files; ++index) {
        int codePage = code_page_of(index);
        kzq_reference::GeneratedExport file =
            kzq_reference::generate_export(settings.seed, index, codePage);
        mangled += file.mangled ? 1 : 0;
        doubleByte += codePage != 0 ? 1 : 0;
        bytes += file.bytes.size();
        std::string difference = compare(file.bytes, codePage);
        if (difference.empty() || ++disagreements > kReportedDisagreements) {
            continue;
        }
        std::string kept;
        if (!settings.save.empty()) {
            kept = settings.save + "/differential-" + std::to_string(settings.seed) + "-" +
                   std::to_string(index) + ".reg";
            kept = write_file(kept, file.bytes) ? ", kept as " + kept : ", not kept: " + kept;
        }
        ADD_FAILURE() << "seed " << settings.seed << " index " << index << " ("
                      << file.description << "): " << difference << kept
                      << "\n  make it again: differential_test --seed=" << settings.seed
                      << " --first=" << index << " --files=1 --save=DIR";
    }
    std::cout << "seed " << settings.seed << ", indexes " << settings.first << " to "
              << settings.first + settings.files - 1 << ": " << settings.files << " files ("
              << mangled << " mangled, " << doubleByte << " in a double-byte code page), "
              << bytes << " bytes, " << disagreements
              << " disagreeing\n";
    EXPECT_EQ(disagreements, 0u) << "of " << settings.files << " files";
}

// The benchmark's shapes, small: long lines and values of every kind in both encodings, and
// the real-shaped mix of entries.
TEST_F(Differential, ShapedExportsAgreeWithTheReference) {
    const kzq_reference::Shape shapes[] = {kzq_reference::Shape::RealShaped,
                                           kzq_reference::Shape::Typical,
                                           kzq_reference::Shape::HexHeavy};
    for (kzq_reference::Shape shape : shapes) {
        for (std::uint64_t index = 0; index < 20; ++index) {
            kzq_reference::GeneratedExport file =
                kzq_reference::generate_export(shape, settings.seed, index);
            EXPECT_EQ(compare(file.bytes), "")
                << "seed " << settings.seed << " index " << index << " (" << file.description
                << ")";
        }
    }
}

// The fixtures in the system's code page, and those in double_byte/ in the code page their name
// begins with (cp932_...).
TEST_F(Differential, FixturesAgreeWithTheReference) {
    std::size_t fixtures = 0;
    for (const char *folder : {"", "double_byte/"}) {
        for (const auto &item :
             std::filesystem::directory_iterator(kzq_test::data_file(folder))) {
            if (item.path().extension() != ".reg") {
                continue;
            }
            ++fixtures;
            std::string name = folder + item.path().filename().string();
            std::string path = kzq_test::data_file(name);
            int codePage = kzq_test::fixture_code_page(name);
            EXPECT_EQ(compare_file(path, kzq_test::read_file(path), codePage), "") << name;
        }
    }
    EXPECT_GT(fixtures, 0u) << "no fixture found in " << kzq_test::data_file("");
}

// A system that reported a lead byte below 0x80 for its code page would describe no code page
// that the reader's rule of characters fits: the library then reads byte for byte, as the
// reference does with no lead bytes, and not as the faulty answer would have it. Files with
// Japanese texts hold lead bytes from both of the page's high ranges.
TEST_F(Differential, ACodePageWithALeadByteBelow0x80IsReadByteForByte) {
    constexpr std::uint64_t kFiles = 100;
    std::uint64_t faultyReadings = 0;
    for (std::uint64_t index = 0; index < kFiles; ++index) {
        kzq_reference::GeneratedExport file =
            kzq_reference::generate_export(settings.seed, index, 932);
        ASSERT_TRUE(write_file(path_, file.bytes)) << path_;
        kzq_test::CoreExports core(kzq_test::fake_lead_bytes(kzq_test::kLeadBytesBelow0x80));
        EXPECT_EQ(kzq_reference::compare_with_reference(core.exports(), path_, file.bytes,
                                                        kSlack, kzq_reference::LeadSet{}),
                  "")
            << "seed " << settings.seed << " index " << index << " (" << file.description << ")";
        if (!kzq_reference::compare_with_reference(
                 core.exports(), path_, file.bytes, kSlack,
                 kzq_test::fake_lead_set(kzq_test::kLeadBytesBelow0x80))
                 .empty()) {
            ++faultyReadings;
        }
    }
    EXPECT_GT(faultyReadings, 0u) << "no file is read otherwise with the page's own lead bytes, "
                                     "so none shows which reading the library took";
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    read_settings(argc, argv);
    return RUN_ALL_TESTS();
}
