// Every shipped binary carries a version resource, read here the way installers and Explorer
// read it: GetFileVersionInfoA, then VerQueryValueA for the fixed numbers, the translation and
// the strings that the translation points at.
#include "process.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Shipped {
    const char *file;
    const char *description;
    DWORD fileType;
};

const Shipped kShipped[] = {
    {"kzqtools.dll", "Registry export reader and host address list", VFT_DLL},
    {"kzqdump.exe", "Prints the entries of a registry export through kzqtools", VFT_APP},
    {"svcremove.exe", "Stops and deletes a Windows service", VFT_APP},
};

void PrintTo(const Shipped &shipped, std::ostream *out) { *out << shipped.file; }

const unsigned kVersionNumbers[4] = {KZQ_VERSION_NUMBERS};

// The folders whose binaries are checked: this build's and, from a 64-bit build given a 32-bit
// build's binaries, those too, whose resources a 64-bit process reads just as well. That keeps
// the 32-bit binaries checked under Wine on machines that cannot start 32-bit programs.
std::vector<std::string> binary_folders() {
    std::vector<std::string> folders = {kzq_test::program_directory()};
#ifdef KZQ_WIN32_BIN_DIR
    std::string other = std::string("Z:") + KZQ_WIN32_BIN_DIR;
    for (char &c : other) {
        if (c == '/') {
            c = '\\';
        }
    }
    folders.push_back(other);
#endif
    return folders;
}

class VersionResource : public testing::TestWithParam<Shipped> {};

TEST_P(VersionResource, NamesTheProductItsVersionAndTheFile) {
    const Shipped &shipped = GetParam();
    for (const std::string &folder : binary_folders()) {
        std::string path = folder + "\\" + shipped.file;
        SCOPED_TRACE(path);
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_NE(size, 0u) << "no version resource (error " << GetLastError() << ")";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

        void *value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &value, &length));
        ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
        const auto &fixed = *static_cast<const VS_FIXEDFILEINFO *>(value);
        EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
        DWORD versionMS = MAKELONG(kVersionNumbers[1], kVersionNumbers[0]);
        DWORD versionLS = MAKELONG(kVersionNumbers[3], kVersionNumbers[2]);
        EXPECT_EQ(fixed.dwFileVersionMS, versionMS);
        EXPECT_EQ(fixed.dwFileVersionLS, versionLS);
        EXPECT_EQ(fixed.dwProductVersionMS, versionMS);
        EXPECT_EQ(fixed.dwProductVersionLS, versionLS);
        EXPECT_EQ(fixed.dwFileFlags & fixed.dwFileFlagsMask, 0u) << "no debug or pre-release flag";
        EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
        EXPECT_EQ(fixed.dwFileType, shipped.fileType);

        // The strings are found through the first translation, as Explorer finds them.
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length));
        ASSERT_GE(length, 4u);
        const auto *translation = static_cast<const WORD *>(value);
        EXPECT_EQ(translation[0], 0x0409);
        EXPECT_EQ(translation[1], 1200);
        char block[64];
        std::snprintf(block, sizeof block, "\\StringFileInfo\\%04x%04x\\", translation[0],
                      translation[1]);

        const std::pair<const char *, std::string> strings[] = {
            {"FileDescription", shipped.description},
            {"FileVersion", KZQ_VERSION},
            {"ProductVersion", KZQ_VERSION},
            {"ProductName", "kzqtools"},
            {"OriginalFilename", shipped.file},
            {"InternalName", shipped.file},
        };
        for (const auto &[name, expected] : strings) {
            std::string query = block + std::string(name);
            value = nullptr;
            EXPECT_TRUE(VerQueryValueA(info.data(), query.c_str(), &value, &length)) << name;
            EXPECT_EQ(value == nullptr ? std::string() : static_cast<const char *>(value), expected)
                << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, VersionResource, testing::ValuesIn(kShipped),
                         [](const testing::TestParamInfo<Shipped> &info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
