// A DLL planted under the name of a system DLL beside our programs, beside a host of the library
// or in the folder a program is started from never runs, and the programs still do their work.
// Windows looks for a DLL named without a path in the program's folder first, except for the
// DLLs it maps itself; Wine does the same for the DLLs whose load order is "native, then
// builtin", which each run here sets for every planted name. The planted DLL leaves NAME.loaded
// beside itself when it is loaded, so a case fails on any such file; a control case shows that
// a host which loads a DLL by its name alone does take the planted copy under these settings.
#include "process.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The system DLLs planted: those that the shipped images imported before they imported known
// DLLs only (VERSION, WSOCK32), and those that Wine's WSOCK32 imports itself (WS2_32, IPHLPAPI).
const char *const kSystemDlls[] = {"version.dll", "wsock32.dll", "ws2_32.dll", "iphlpapi.dll"};

// The load order that Wine gives a program's DLLs: for each DLL named (without ".dll"), "n,b"
// takes a DLL found in the search before Wine's own, the order that Windows uses for every DLL
// it does not map itself; "" has none at all.
struct LoadOrder {
    std::vector<std::string> dlls;
    std::string order;
};

const LoadOrder kPreferPlanted{{"version", "wsock32", "ws2_32", "iphlpapi"}, "n,b"};

// Wine reads a program's own load order from this key of the program's file name. The
// environment's WINEDLLOVERRIDES cannot serve: Wine hands a program it starts the value that
// it was started with itself, whatever the program's environment says.
std::string program_key(const std::string &program) {
    return "Software\\Wine\\AppDefaults\\" + program;
}

std::string load_order_key(const std::string &program) {
    return program_key(program) + "\\DllOverrides";
}

void set_load_order(const std::string &program, const LoadOrder &loadOrder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, load_order_key(program).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const std::string &dll : loadOrder.dlls) {
        EXPECT_EQ(RegSetValueExA(key, dll.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE *>(loadOrder.order.c_str()),
                                 static_cast<DWORD>(loadOrder.order.size() + 1)),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

void remove_load_order(const std::string &program) {
    RegDeleteKeyA(HKEY_CURRENT_USER, load_order_key(program).c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, program_key(program).c_str());
}

const char *const kPrograms[] = {"kzqdump.exe", "kzq_planting_host.exe"};

std::string without_carriage_returns(std::string text) {
    std::string::size_type at;
    while ((at = text.find("\r\n")) != std::string::npos) {
        text.erase(at, 1);
    }
    return text;
}

// The planted DLL leaves a marker beside each copy that a process loaded: the files of `folder`
// whose names end in ".loaded".
std::vector<fs::path> markers_in(const fs::path &folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".loaded") {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Three folders under the temporary folder, made once:
//   programs  kzqdump.exe, kzqtools.dll and the planting host, with the planted DLL under each
//             system DLL's name
//   alone     kzqdump.exe without its library
//   current   the planted DLL under each system DLL's name and as kzqtools.dll: the current
//             folder of each run
class PlantedDlls : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char *program : kPrograms) {
            remove_load_order(program); // left by a run that ended early
        }
        root_ = kzq_test::temporary_path("kzq-planting-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        const fs::path bin = kzq_test::program_directory();
        const fs::path planted = bin.parent_path() / "planted" / "kzq_planted_dll.dll";
        for (const char *folder : {"programs", "alone", "current"}) {
            fs::create_directories(root_ / folder);
        }
        for (const char *file : {"kzqdump.exe", "kzqtools.dll", "kzq_planting_host.exe"}) {
            fs::copy_file(bin / file, root_ / "programs" / file);
        }
        fs::copy_file(bin / "kzqdump.exe", root_ / "alone" / "kzqdump.exe");
        for (const char *name : kSystemDlls) {
            fs::copy_file(planted, root_ / "programs" / name);
            fs::copy_file(planted, root_ / "current" / name);
        }
        fs::copy_file(planted, root_ / "current" / "kzqtools.dll");
        // The addresses as kzqdump prints them from the build's folder, with nothing planted.
        kzq_test::ProcessResult reference =
            kzq_test::run_process({kzq_test::program_path("kzqdump"), "--ip"});
        addresses_ = reference.exitCode == 0 ? reference.out : "";
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    void SetUp() override {
        ASSERT_FALSE(addresses_.empty()) << "kzqdump --ip lists no address from the build's folder";
        previous_ = fs::current_path();
        fs::current_path(root_ / "current");
    }
    void TearDown() override { fs::current_path(previous_); }

    // Runs a program of `folder` with `loadOrder`, from the current folder.
    static kzq_test::ProcessResult run(const char *folder, std::vector<std::string> args,
                                       const LoadOrder &loadOrder) {
        const std::string program = args[0] + ".exe";
        set_load_order(program, loadOrder);
        args[0] = (root_ / folder / program).string();
        kzq_test::ProcessResult result = kzq_test::run_process(args);
        remove_load_order(program);
        result.err = without_carriage_returns(result.err);
        return result;
    }

    // The markers in the three folders as "folder/name.dll.loaded", in lower case (the loader
    // may spell a name as the import did), removed, so that each case sees only its own.
    static std::vector<std::string> take_markers() {
        std::vector<std::string> found;
        for (const char *folder : {"programs", "alone", "current"}) {
            for (const fs::path &marker : markers_in(root_ / folder)) {
                std::string name = std::string(folder) + "/" + marker.filename().string();
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                found.push_back(name);
                fs::remove(marker);
            }
        }
        return found;
    }

    static fs::path root_;
    static std::string addresses_;

private:
    fs::path previous_;
};

fs::path PlantedDlls::root_;
std::string PlantedDlls::addresses_;

// The control: a host that loads a DLL by its name alone takes the copy beside it, for each name
// that is planted there, so the cases below would see a planted DLL that any of our images took.
TEST_F(PlantedDlls, AHostThatLoadsByNameAloneTakesThePlantedCopy) {
    for (const std::string name : kSystemDlls) {
        kzq_test::ProcessResult run =
            PlantedDlls::run("programs", {"kzq_planting_host", "--load", name}, kPreferPlanted);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, 0u) << name;
        EXPECT_EQ(take_markers(), std::vector<std::string>{"programs/" + name + ".loaded"});
    }
}

struct PlantingCase {
    std::string name;
    const char *folder;
    std::vector<std::string> args; // args[0] names the program, without ".exe"
    LoadOrder loadOrder;
    std::uint32_t exitCode;
    std::string out; // "{addresses}" and "{programs}" stand for the address list and the folder
    std::string err;
};

void PrintTo(const PlantingCase &c, std::ostream *os) { *os << c.name; }

class PlantedDllsNeverRun : public PlantedDlls, public testing::WithParamInterface<PlantingCase> {
protected:
    static std::string expand(std::string text) {
        const std::string programs = (root_ / "programs").string();
        return kzq_test::fill_in_marks(std::move(text),
                                       {{"{addresses}", addresses_}, {"{programs}", programs}});
    }
};

TEST_P(PlantedDllsNeverRun, ProgramWorksAndNoPlantedDllLoads) {
    const PlantingCase &c = GetParam();
    kzq_test::ProcessResult run = PlantedDlls::run(c.folder, c.args, c.loadOrder);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.out, expand(c.out));
    EXPECT_EQ(run.err, expand(c.err));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(take_markers(), std::vector<std::string>{});
}

const std::string kVersionLine = "kzqdump " KZQ_VERSION "\n";
const std::string kLibraryIn = "({programs}\\kzqtools.dll)";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedDllsNeverRun,
    testing::Values(
        PlantingCase{"KzqdumpVersionReadsThroughTheSystemsVersionDll", "programs",
                     {"kzqdump", "--version"}, kPreferPlanted, 0,
                     kVersionLine + "kzqtools.dll " KZQ_FILE_VERSION " " + kLibraryIn + "\n", ""},
        PlantingCase{"KzqdumpAddressListUsesTheSystemsWsock32", "programs", {"kzqdump", "--ip"},
                     kPreferPlanted, 0, "{addresses}", ""},
        PlantingCase{"HostOfTheLibraryGetsItsAddressListFromTheSystemsWsock32", "programs",
                     {"kzq_planting_host"}, kPreferPlanted, 0, "{addresses}", ""},
        PlantingCase{"KzqdumpTakesNoLibraryFromTheCurrentFolder", "alone", {"kzqdump", "--ip"},
                     kPreferPlanted, 3, "", "kzqdump: kzqtools.dll could not be loaded\n"},
        PlantingCase{"WithoutTheSystemsVersionDllKzqdumpSaysSo", "programs",
                     {"kzqdump", "--version"}, LoadOrder{{"version"}, ""}, 0,
                     kVersionLine + "kzqtools.dll of unknown file version " + kLibraryIn +
                         ": the system's version.dll did not load\n",
                     ""},
        PlantingCase{"WithoutTheSystemsWsock32TheAddressListFailsToStart", "programs",
                     {"kzqdump", "--ip"}, LoadOrder{{"wsock32"}, ""}, 1, "",
                     "kzqdump: --ip: KZQ_ERR_WINSOCK_STARTUP\n"},
        PlantingCase{"HostWithoutTheSystemsWsock32GetsTheStartupResult", "programs",
                     {"kzq_planting_host"}, LoadOrder{{"wsock32"}, ""}, 1, "",
                     "kzq_planting_host: 0x10000007\n"}),
    [](const testing::TestParamInfo<PlantingCase> &row) { return row.param.name; });

} // namespace
