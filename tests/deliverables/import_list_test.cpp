// Each shipped image's imports against the reviewed list in shipped_imports.txt: every DLL and
// function that an image of this build imports is listed for it, nothing listed for it has gone,
// none needs a newer Windows than the README promises, and every DLL is one that Windows maps
// itself. A new import (a function that a newer Windows added, a DLL that is not the system's or
// that a copy beside a program could stand in for) thus never slips in unseen.
#include "pe_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const kImages[] = {"kzqtools.dll", "kzqdump.exe", "svcremove.exe"};
const char *const kBuilds[] = {"win32", "win64"};
// Windows versions as the list names them, oldest first.
const char *const kVersions[] = {"2000", "XP", "Vista", "7", "8", "8.1", "10"};

// The DLLs of those that Windows maps itself, its "known DLLs", that our images may import. Any
// other DLL named in an import table is looked for in the program's own folder first, where a
// planted copy would run with the program's rights; VERSION and WSOCK32 are such DLLs. The list
// grows only with a DLL that Windows lists among its known DLLs in every version we support.
const std::set<std::string> kKnownDlls = {"ADVAPI32.DLL", "KERNEL32.DLL", "MSVCRT.DLL"};

int version_rank(const std::string &version) {
    auto found = std::find(std::begin(kVersions), std::end(kVersions), version);
    return found == std::end(kVersions) ? -1 : static_cast<int>(found - std::begin(kVersions));
}

struct ListedImport {
    std::string function; // "KERNEL32.DLL CloseHandle"
    std::string oldest;
    int line = 0;
};

// The list's entries for one build, by image; `problems` collects the lines it cannot read.
std::map<std::string, std::vector<ListedImport>> read_list(const std::string &path,
                                                           const std::string &build,
                                                           std::vector<std::string> &problems) {
    std::map<std::string, std::vector<ListedImport>> byImage;
    std::ifstream in(path);
    if (!in) {
        problems.push_back("cannot read " + path);
        return byImage;
    }
    auto buildAt = std::find(std::begin(kBuilds), std::end(kBuilds), build);
    if (buildAt == std::end(kBuilds)) {
        problems.push_back("the list has no columns for the build " + build);
        return byImage;
    }
    const std::size_t buildColumn =
        static_cast<std::size_t>(buildAt - std::begin(kBuilds)) * std::size(kImages);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string dll, function, oldest, mark;
        std::vector<std::string> marks;
        fields >> dll >> function >> oldest;
        while (fields >> mark) {
            marks.push_back(mark);
        }
        bool marksRead = marks.size() == std::size(kImages) * std::size(kBuilds) &&
                         std::all_of(marks.begin(), marks.end(),
                                     [](const std::string &m) { return m == "x" || m == "-"; });
        if (function.empty() || version_rank(oldest) < 0 || !marksRead) {
            problems.push_back("line " + std::to_string(number) + ": " + line);
            continue;
        }
        for (std::size_t i = 0; i < std::size(kImages); ++i) {
            if (marks[buildColumn + i] == "x") {
                byImage[kImages[i]].push_back({dll + " " + function, oldest, number});
            }
        }
    }
    return byImage;
}

class ImportList : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        list = read_list(KZQ_IMPORT_LIST, KZQ_BUILD_NAME, problems);
        ASSERT_EQ(problems, std::vector<std::string>{}) << "unreadable lines in " KZQ_IMPORT_LIST;
        std::ifstream in(std::string(KZQ_BIN_DIR) + "/" + GetParam(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_EQ(kzq_test::read_pe_image(bytes, image), "") << GetParam();
    }

    std::map<std::string, std::vector<ListedImport>> list;
    std::vector<std::string> problems;
    kzq_test::PeImage image;
};

TEST_P(ImportList, NamesEveryImportOfTheImageAndNoOther) {
    std::set<std::string> imported, listed;
    for (const auto &[dll, functions] : image.imports) {
        for (const std::string &function : functions) {
            imported.insert(dll + " " + function);
        }
    }
    for (const ListedImport &entry : list[GetParam()]) {
        listed.insert(entry.function);
    }
    for (const std::string &function : imported) {
        EXPECT_EQ(listed.count(function), 1u)
            << KZQ_BUILD_NAME " " << GetParam() << " imports " << function
            << ", which the list does not name for it";
    }
    for (const std::string &function : listed) {
        EXPECT_EQ(imported.count(function), 1u)
            << KZQ_BUILD_NAME " " << GetParam() << " no longer imports " << function
            << ", which the list names for it";
    }
}

TEST_P(ImportList, NeedsNoNewerWindowsThanPromised) {
    ASSERT_FALSE(list[GetParam()].empty()) << "the list names no import of " << GetParam();
    for (const ListedImport &entry : list[GetParam()]) {
        EXPECT_LE(version_rank(entry.oldest), version_rank(KZQ_OLDEST_WINDOWS))
            << KZQ_BUILD_NAME " " << GetParam() << ": " << entry.function << " needs Windows "
            << entry.oldest << " (line " << entry.line << "); the README promises "
            << KZQ_OLDEST_WINDOWS;
    }
}

TEST_P(ImportList, ImportsOnlyKnownDlls) {
    for (const auto &[dll, functions] : image.imports) {
        EXPECT_EQ(kKnownDlls.count(dll), 1u)
            << KZQ_BUILD_NAME " " << GetParam() << " imports " << dll
            << ", which Windows does not map itself: load it from the system folder instead";
    }
    for (const ListedImport &entry : list[GetParam()]) {
        const std::string dll = entry.function.substr(0, entry.function.find(' '));
        EXPECT_EQ(kKnownDlls.count(dll), 1u)
            << "line " << entry.line << " lists " << entry.function << " for " << GetParam()
            << ", from a DLL that Windows does not map itself";
    }
}

INSTANTIATE_TEST_SUITE_P(Images, ImportList, testing::ValuesIn(kImages),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             name[name.find('.')] = '_';
                             return name;
                         });

} // namespace
