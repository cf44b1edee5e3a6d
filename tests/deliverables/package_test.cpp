// The release archives of a Windows build, checked as a user receives them: unpacked into a
// fresh folder, with their checksums, stripped binaries whose debug links name the debug files
// of the second archive, no link time stamps and no trace of the build folders, and an import
// library for the Microsoft toolchain.
#include "shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kzq_test::command_output;
using kzq_test::command_status;

struct WindowsBuild {
    const char *name;
    const char *binDir;
    const char *binutils;     // the prefix of its mingw-w64 binutils
    const char *cSymbolStart; // what the Microsoft toolchain puts before a C function's name
};

void PrintTo(const WindowsBuild &build, std::ostream *out) { *out << build.name; }

// The Windows build whose archives are checked: the one that built this program.
const WindowsBuild kBuilds[] = {
    {KZQ_BUILD_NAME, KZQ_BIN_DIR, KZQ_BINUTILS, KZQ_C_SYMBOL_START},
};

const char *const kBinaries[] = {"kzqdump.exe", "kzqtools.dll", "svcremove.exe"};
const char *const kExports[] = {"KZQCloseRegFile",      "KZQGetHostIPList", "KZQGetNextRegFileLine",
                                "KZQOpenRegFileRead",   "KZQRegFileClose",  "KZQRegFileNext",
                                "KZQRegFileOpenUtf8",   "KZQRegFileOpenW"};

std::string read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// The CRC-32 that a debug link stores for its debug file (the zlib polynomial).
std::uint32_t crc32(const std::string &bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::uint32_t little_endian32(const std::string &bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

class ReleasePackage : public testing::TestWithParam<WindowsBuild> {
protected:
    void SetUp() override {
        const WindowsBuild &build = GetParam();
        packageDir = std::string(build.binDir) + "/../package";
        name = std::string("kzqtools-") + KZQ_VERSION + "-" + build.name;
        char folder[] = "/tmp/kzq-package-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        scratch = folder;
        ASSERT_EQ(command_status("cd '" + scratch + "' && unzip -q '" + archive("") +
                                 "' && unzip -q '" + archive("-debug") + "'"),
                  0)
            << "this build has no " << build.name << " archives";
        unpacked = scratch + "/" + name;
    }
    void TearDown() override {
        if (!scratch.empty()) {
            command_status("rm -rf '" + scratch + "'");
        }
    }

    std::string archive(const std::string &suffix) const {
        return packageDir + "/" + name + suffix + ".zip";
    }
    std::string tool(const char *name) const { return GetParam().binutils + std::string(name); }
    std::vector<std::string> sections(const std::string &file) const {
        std::vector<std::string> names;
        std::string table = command_output(tool("objdump") + " -h '" + file + "'");
        for (const std::string &line : lines(table)) {
            std::istringstream fields(line);
            std::string index, section;
            if (fields >> index >> section && std::isdigit(static_cast<unsigned char>(index[0]))) {
                names.push_back(section);
            }
        }
        return names;
    }

    std::string packageDir, name, scratch, unpacked;
};

TEST_P(ReleasePackage, ArchivesHoldTheReleaseFilesInSortedOrder) {
    std::vector<std::string> expected;
    for (const char *file :
         {"README.txt", "SHA256SUMS", "import-reg.nsi", "kzqdump.exe", "kzqtools.cs",
          "kzqtools.def", "kzqtools.dll", "kzqtools.h", "kzqtools.lib", "kzqtools.nsh",
          "kzqtools.pas", "lib/cmake/kzqtools/kzqtoolsConfig.cmake",
          "lib/cmake/kzqtools/kzqtoolsConfigVersion.cmake", "libkzqtools.dll.a",
          "svcremove.exe"}) {
        expected.push_back(name + "/" + file);
    }
    EXPECT_EQ(lines(command_output("unzip -Z1 '" + archive("") + "'")), expected);

    std::vector<std::string> debugFiles;
    for (const char *binary : kBinaries) {
        debugFiles.push_back(name + "/" + binary + ".debug");
    }
    EXPECT_EQ(lines(command_output("unzip -Z1 '" + archive("-debug") + "'")), debugFiles);
}

TEST_P(ReleasePackage, ChecksumsMatchEveryFileAndBothArchives) {
    const std::string check = "sha256sum --check --strict --quiet SHA256SUMS";
    EXPECT_EQ(command_status("cd '" + unpacked + "' && " + check), 0);
    std::set<std::string> listed;
    for (const std::string &line : lines(read_bytes(unpacked + "/SHA256SUMS"))) {
        listed.insert(line.substr(line.find("  ") + 2));
    }
    // Every file, in the folders of the archive too, by its path inside the archive.
    std::set<std::string> files;
    for (const std::string &line :
         lines(command_output("cd '" + unpacked + "' && find . -type f | cut -c3-"))) {
        if (line != "SHA256SUMS" && line.find(".debug") == std::string::npos) {
            files.insert(line);
        }
    }
    EXPECT_EQ(listed, files);

    EXPECT_EQ(command_status("cd '" + packageDir + "' && " + check), 0);
    EXPECT_EQ(lines(command_output("cut -d' ' -f3 '" + packageDir + "/SHA256SUMS'")),
              (std::vector<std::string>{name + ".zip", name + "-debug.zip"}));
}

TEST_P(ReleasePackage, BinariesAreStrippedAndLinkTheirDebugFiles) {
    for (const char *binary : kBinaries) {
        SCOPED_TRACE(binary);
        std::string path = unpacked + "/" + binary;
        std::vector<std::string> shipped = sections(path);
        for (const std::string &section : shipped) {
            EXPECT_NE(section.rfind(".debug", 0), 0u) << section;
        }
        // The link's content: the debug file's name, zero bytes up to a multiple of four, and
        // the debug file's CRC-32.
        std::string link = scratch + "/" + binary + ".link";
        ASSERT_EQ(command_status(tool("objcopy") + " --dump-section .gnu_debuglink='" + link +
                                 "' '" + path + "' '" + link + ".copy'"),
                  0);
        std::string content = read_bytes(link);
        std::string debugName = std::string(binary) + ".debug";
        ASSERT_EQ(content.size(), (debugName.size() + 4) / 4 * 4 + 4);
        EXPECT_EQ(content.substr(0, debugName.size() + 1), debugName + '\0');
        std::string debugFile = read_bytes(unpacked + "/" + debugName);
        EXPECT_EQ(little_endian32(content, content.size() - 4), crc32(debugFile));

        std::vector<std::string> debugSections = sections(unpacked + "/" + debugName);
        for (const char *wanted : {".debug_info", ".debug_line"}) {
            EXPECT_NE(std::find(debugSections.begin(), debugSections.end(), wanted),
                      debugSections.end())
                << wanted;
        }
    }
}

// What a user does with a crash address in the library: the stripped DLL, with its debug file
// beside it, names the function and the source line.
TEST_P(ReleasePackage, AddressesInTheLibraryAreSymbolised) {
    std::string dll = unpacked + "/kzqtools.dll";
    std::vector<std::string> table = lines(command_output(tool("objdump") + " -p '" + dll + "'"));
    unsigned long long imageBase = 0;
    std::vector<unsigned long long> addresses;
    for (const std::string &line : table) {
        if (line.rfind("ImageBase", 0) == 0) {
            std::istringstream(line.substr(9)) >> std::hex >> imageBase;
        }
        // "[   3] +base[   4] 14c0 Export RVA": the entry's address, relative to the image.
        std::size_t ordinal = line.find("+base[");
        if (ordinal != std::string::npos && line.find("Export RVA") != std::string::npos) {
            unsigned long long offset = 0;
            std::istringstream(line.substr(line.find(']', ordinal) + 1)) >> std::hex >> offset;
            addresses.push_back(offset);
        }
    }
    ASSERT_NE(imageBase, 0u);
    ASSERT_EQ(addresses.size(), std::size(kExports));
    for (unsigned long long offset : addresses) {
        std::ostringstream command;
        command << tool("addr2line") << " -f -e '" << dll << "' 0x" << std::hex
                << imageBase + offset;
        std::vector<std::string> answer = lines(command_output(command.str()));
        ASSERT_EQ(answer.size(), 2u);
        EXPECT_NE(std::find(std::begin(kExports), std::end(kExports), answer[0]),
                  std::end(kExports))
            << answer[0];
        EXPECT_NE(answer[1].find("./kzqtools/exports.cpp:"), std::string::npos) << answer[1];
    }
}

TEST_P(ReleasePackage, BinariesCarryNoLinkTimeAndNoBuildFolder) {
    for (const char *binary : kBinaries) {
        SCOPED_TRACE(binary);
        std::string image = read_bytes(unpacked + "/" + binary);
        ASSERT_GT(image.size(), 0x40u);
        std::size_t header = little_endian32(image, 0x3C);
        ASSERT_EQ(image.substr(header, 4), std::string("PE\0\0", 4));
        EXPECT_EQ(little_endian32(image, header + 8), 0u) << "the COFF header's time stamp";
        for (const std::string &file : {image, read_bytes(unpacked + "/" + binary + ".debug")}) {
            EXPECT_EQ(file.find(KZQ_SOURCE_DIR), std::string::npos);
        }
    }
}

TEST_P(ReleasePackage, MicrosoftImportLibraryImportsEveryExportFromTheDll) {
    std::string symbols = command_output(KZQ_LLVM_NM " '" + unpacked + "/kzqtools.lib'");
    std::set<std::string> defined;
    for (const std::string &line : lines(symbols)) {
        std::istringstream fields(line);
        std::string address, kind, symbol;
        if (fields >> address >> kind >> symbol && kind == "T") {
            defined.insert(symbol);
        }
    }
    std::set<std::string> expected;
    for (const char *function : kExports) {
        std::string decorated = GetParam().cSymbolStart + std::string(function);
        expected.insert(decorated);
        expected.insert("__imp_" + decorated);
    }
    EXPECT_EQ(defined, expected);
    EXPECT_NE(symbols.find("kzqtools.dll:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Builds, ReleasePackage, testing::ValuesIn(kBuilds),
                         [](const testing::TestParamInfo<WindowsBuild> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
