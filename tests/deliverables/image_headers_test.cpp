// The headers of each shipped image of a Windows build against the rules of a security review:
// a base chosen at random at each load with the relocations for it, data that cannot run, on
// 64-bit the whole address space for the base, on 32-bit no exception handler on the stack, a
// program aware of Terminal Services, no section both writable and executable or shared and
// writable, an image the oldest promised Windows loads, a program's application manifest, and
// stack protection in every file of ours that was compiled into it. Each test names the image; each failure names the rule.
#include "pe_image.h"
#include "shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kzq_test::PeImage;
namespace pe = kzq_test::pe;

const char *const kImages[] = {"kzqdump.exe", "kzqtools.dll", "svcremove.exe"};

// The subsystem version that Windows XP loads (5.1), and XP x64 and Server 2003 (5.2); a
// higher one makes the loader refuse the image before it runs.
constexpr unsigned kNewestSubsystem32 = 501;
constexpr unsigned kNewestSubsystem64 = 502;

std::string read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string objdump(const std::string &arguments) {
    return kzq_test::command_output(std::string(KZQ_BINUTILS) + "objdump " + arguments);
}

class ShippedImage : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        path = std::string(KZQ_BIN_DIR) + "/" + GetParam();
        std::string problem = kzq_test::read_pe_image(read_bytes(path), image);
        ASSERT_EQ(problem, "") << path;
    }

    bool is_program() const { return (image.fileCharacteristics & pe::kFileDll) == 0; }

    std::string path;
    PeImage image;
};

TEST_P(ShippedImage, LoadsAtARandomBaseWithItsRelocations) {
    EXPECT_NE(image.dllCharacteristics & pe::kDynamicBase, 0)
        << GetParam() << ": ASLR: DYNAMIC_BASE is not set";
    EXPECT_EQ(image.fileCharacteristics & pe::kFileRelocsStripped, 0)
        << GetParam() << ": ASLR: the relocations are stripped";
    EXPECT_GT(image.relocationsSize, 0u) << GetParam() << ": ASLR: no base relocation directory";
}

TEST_P(ShippedImage, KeepsDataFromRunningAsCode) {
    EXPECT_NE(image.dllCharacteristics & pe::kNxCompat, 0)
        << GetParam() << ": DEP: NX_COMPAT is not set";
}

TEST_P(ShippedImage, TakesItsBaseFromTheWhole64BitAddressSpace) {
    if (!image.is64Bit) {
        GTEST_SKIP() << "a 32-bit image has no high-entropy base";
    }
    EXPECT_NE(image.dllCharacteristics & pe::kHighEntropyVa, 0)
        << GetParam() << ": high-entropy ASLR: HIGH_ENTROPY_VA is not set";
}

// A 32-bit image either lists its exception handlers for the system to check (SafeSEH) or says
// it has none (NO_SEH). The mark must be true: the system refuses to call a handler of a NO_SEH
// image, so no code of it, start-up code included, may register one, which on 32-bit Windows
// means storing a frame's address at %fs:0, the head of the thread's handler chain.
TEST_P(ShippedImage, RegistersNoExceptionHandlerOnTheStack) {
    if (image.is64Bit) {
        GTEST_SKIP() << "64-bit Windows finds handlers in the image's tables, not on the stack";
    }
    bool noSeh = (image.dllCharacteristics & pe::kNoSeh) != 0;
    bool safeSeh = image.hasLoadConfig && image.safeSehTable != 0;
    EXPECT_TRUE(noSeh || safeSeh)
        << GetParam() << ": SafeSEH: neither a safe handler table nor NO_SEH";
    if (!noSeh) {
        return;
    }
    std::string code = objdump("-d --no-show-raw-insn '" + path + "'");
    ASSERT_NE(code.find("Disassembly of section .text"), std::string::npos) << path;
    std::istringstream lines(code);
    const std::regex writesHandlerChain(",\\s*%fs:0x0\\s*$");
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(std::regex_search(line, writesHandlerChain))
            << GetParam() << ": NO_SEH, yet it registers a handler: " << line;
    }
}

TEST_P(ShippedImage, IsAwareOfTerminalServicesIfAProgram) {
    if (!is_program()) {
        GTEST_SKIP() << "the mark counts for programs only";
    }
    EXPECT_NE(image.dllCharacteristics & pe::kTerminalServerAware, 0)
        << GetParam() << ": TERMINAL_SERVICE_AWARE is not set";
}

TEST_P(ShippedImage, HasNoSectionWritableAndExecutableOrSharedAndWritable) {
    ASSERT_FALSE(image.sections.empty());
    for (const kzq_test::PeSection &section : image.sections) {
        bool writable = (section.characteristics & pe::kSectionWrite) != 0;
        EXPECT_FALSE(writable && (section.characteristics & pe::kSectionExecute) != 0)
            << GetParam() << ": section " << section.name << " is writable and executable";
        EXPECT_FALSE(writable && (section.characteristics & pe::kSectionShared) != 0)
            << GetParam() << ": section " << section.name << " is shared and writable";
    }
}

TEST_P(ShippedImage, AsksForNoNewerWindowsThanPromised) {
    unsigned newest = image.is64Bit ? kNewestSubsystem64 : kNewestSubsystem32;
    EXPECT_LE(image.majorSubsystemVersion * 100u + image.minorSubsystemVersion, newest)
        << GetParam() << ": subsystem version " << image.majorSubsystemVersion << "."
        << image.minorSubsystemVersion;
    EXPECT_LE(image.majorOsVersion * 100u + image.minorOsVersion, newest)
        << GetParam() << ": operating system version " << image.majorOsVersion << "."
        << image.minorOsVersion;
}

// A program carries its application manifest where the loader looks when it starts the process:
// resource 1 of RT_MANIFEST. It runs with the rights of whoever starts it, without elevation or
// virtualisation; it names each Windows from Vista to 11 as one it was tested on; and what XP
// reads of it, XP can read: the identity of this image's processor and trustInfo in the
// namespace of XP SP2, no byte order mark before the XML.
TEST_P(ShippedImage, CarriesItsManifestIfAProgram) {
    if (!is_program()) {
        GTEST_SKIP() << "a DLL takes the manifest of the program that loads it";
    }
    auto manifests = image.resources.find(pe::kResourceManifest);
    ASSERT_NE(manifests, image.resources.end()) << GetParam() << ": no RT_MANIFEST resource";
    auto found = manifests->second.find(pe::kProcessManifestId);
    ASSERT_NE(found, manifests->second.end())
        << GetParam() << ": no RT_MANIFEST resource with the id 1";
    const std::string &manifest = found->second;
    EXPECT_EQ(manifest.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u)
        << GetParam() << ": the manifest does not start with its XML declaration";
    const std::string architecture = image.is64Bit ? "amd64" : "x86";
    const std::string wanted[] = {
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">",
        "processorArchitecture=\"" + architecture + "\"",
        "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v2\">",
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        "<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10 and 11
    };
    for (const std::string &text : wanted) {
        EXPECT_NE(manifest.find(text), std::string::npos)
            << GetParam() << ": the manifest lacks " << text;
    }
    EXPECT_EQ(manifest.find("requestedExecutionLevel"),
              manifest.rfind("requestedExecutionLevel"))
        << GetParam() << ": more than one execution level";
}

// Read from the debug file, whose compile units record each file's compiler options: every
// source file of ours in the image was compiled with stack protection, among them the guard.
TEST_P(ShippedImage, ProtectsTheStackInEveryFileOfOurs) {
    std::string debugFile = path + ".debug";
    std::string units = objdump("--dwarf=info --dwarf-depth=1 '" + debugFile + "'");
    std::istringstream lines(units);
    std::vector<std::string> ours;
    std::string producer;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("DW_AT_producer") != std::string::npos) {
            producer = line;
        } else if (line.find("DW_AT_name") != std::string::npos && !producer.empty()) {
            // "(indirect line string, offset: 0x193): ./svcremove/main.cpp"
            std::string name = line.substr(line.rfind(' ') + 1);
            for (const char *folder :
                 {"./kzqtools/", "./stack_guard/", "./svcremove/", "./tools/"}) {
                if (name.rfind(folder, 0) == 0) {
                    ours.push_back(name);
                    EXPECT_NE(producer.find("-fstack-protector-strong"), std::string::npos)
                        << GetParam() << ": stack protection: " << name << " compiled without it";
                }
            }
            producer.clear();
        }
    }
    EXPECT_FALSE(ours.empty()) << GetParam() << ": no source file of ours in " << debugFile;
    EXPECT_NE(std::find(ours.begin(), ours.end(), "./stack_guard/stack_guard_win32.cpp"),
              ours.end())
        << GetParam() << ": stack protection: the image does not hold our guard";
}

INSTANTIATE_TEST_SUITE_P(Images, ShippedImage, testing::ValuesIn(kImages),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             name[name.find('.')] = '_';
                             return name;
                         });

} // namespace
