// kzqdump as a user meets it on the command line: the usage when asked for or after a wrong
// command line, "--" before a file whose name starts with '-', and the system's reason when the
// library cannot open or read a file, each with its exit status; natively also that it loads the
// library from its own folder only. kzqdump runs in a folder of the test's own, so that files are
// named as a user in that folder would name them.
#include "process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The system's message for an error, as kzqdump quotes it: without its line end.
std::string reason(DWORD error) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

std::string process_id() { return std::to_string(GetCurrentProcessId()); }

const std::string kNoFile = reason(ERROR_FILE_NOT_FOUND);
const std::string kNoFolder = reason(ERROR_PATH_NOT_FOUND);
// Windows does not open a folder as a file, and gives the error of a file without rights.
const std::string kFolderOut = "";
const std::string kFolderFailure =
    "KZQ_ERR_FILE_OPEN: " + reason(ERROR_ACCESS_DENIED) + " (a folder, not a file)";
#else
std::string reason(int error) { return std::strerror(error); }

std::string process_id() { return std::to_string(getpid()); }

const std::string kNoFile = reason(ENOENT);
const std::string kNoFolder = reason(ENOENT);
// The library opens a folder and fails at its first read.
const std::string kFolderOut = "end\tKZQ_ERR_FILE_READ\n";
const std::string kFolderFailure = "KZQ_ERR_FILE_READ: " + reason(EISDIR);
#endif

// Standard error is in text mode on Windows; the lines count, not their ends.
std::string without_carriage_returns(std::string text) {
    std::string::size_type at;
    while ((at = text.find("\r\n")) != std::string::npos) {
        text.erase(at, 1);
    }
    return text;
}

// A folder with the files of the cases, the current folder while each case runs: "--json" (a
// copy of the example fixture) and "folder".
class KzqdumpInAFolder : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = kzq_test::temporary_path("kzqdump-command-line-" + process_id());
        fs::remove_all(folder_);
        fs::create_directories(fs::path(folder_) / "folder");
        fs::copy_file(kzq_test::data_file("example.reg"), fs::path(folder_) / "--json");
        example_ = kzq_test::read_file(kzq_test::data_file("example.expected"));
        usage_ = kzq_test::run_process({kzq_test::program_path("kzqdump"), "--help"}).out;
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    void SetUp() override {
        ASSERT_FALSE(example_.empty());
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override { fs::current_path(previous_); }

    static kzq_test::ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), kzq_test::program_path("kzqdump"));
        kzq_test::ProcessResult result = kzq_test::run_process(args);
        result.err = without_carriage_returns(result.err);
        return result;
    }

    static std::string folder_, example_, usage_;

private:
    fs::path previous_;
};

std::string KzqdumpInAFolder::folder_, KzqdumpInAFolder::example_, KzqdumpInAFolder::usage_;

TEST_F(KzqdumpInAFolder, UsageNamesEveryFormAndTheExitStatuses) {
    EXPECT_EQ(usage_.rfind("usage: kzqdump [--json] [--] FILE\n"
                           "       kzqdump --ip\n"
                           "       kzqdump --version\n"
                           "       kzqdump -h | --help\n",
                           0),
              0u)
        << usage_;
    EXPECT_NE(usage_.find("Exit status: 0 when the file was read to its end"), std::string::npos);
    EXPECT_NE(usage_.find("1 when the library reported a failure; 2 for a wrong command line"),
              std::string::npos);
}

struct CommandLineCase {
    std::string name;
    std::vector<std::string> args;
    std::uint32_t exitCode;
    std::string out; // "{usage}" and "{example}" stand for the usage and the example's dump
    std::string err;
};

void PrintTo(const CommandLineCase &c, std::ostream *os) { *os << c.name; }

class KzqdumpCommandLine : public KzqdumpInAFolder,
                           public testing::WithParamInterface<CommandLineCase> {
protected:
    static std::string expand(std::string text) {
        return kzq_test::fill_in_marks(std::move(text),
                                       {{"{usage}", usage_}, {"{example}", example_}});
    }
};

TEST_P(KzqdumpCommandLine, PrintsWhatTheCaseExpects) {
    const CommandLineCase &c = GetParam();
    kzq_test::ProcessResult run = KzqdumpInAFolder::run(c.args);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.out, expand(c.out));
    EXPECT_EQ(run.err, expand(c.err));
    EXPECT_EQ(run.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KzqdumpCommandLine,
    testing::Values(
        CommandLineCase{"HelpLong", {"--help"}, 0, "{usage}", ""},
        CommandLineCase{"HelpShort", {"-h"}, 0, "{usage}", ""},
        CommandLineCase{"HelpAfterAnotherOption", {"--json", "-h", "missing.reg"}, 0, "{usage}",
                        ""},
        CommandLineCase{"UnknownOption", {"--no-such-option"}, 2, "",
                        "kzqdump: unknown option: --no-such-option\n{usage}"},
        CommandLineCase{"UnknownOptionBeforeHelp", {"-x", "--help"}, 2, "",
                        "kzqdump: unknown option: -x\n{usage}"},
        CommandLineCase{"NoFile", {"--json"}, 2, "", "kzqdump: no FILE given\n{usage}"},
        CommandLineCase{"OptionAfterTheFile", {"missing.reg", "--json"}, 2, "",
                        "kzqdump: one FILE at a time\n{usage}"},
        CommandLineCase{"VersionTakesNoFurtherArgument", {"--version", "extra"}, 2, "",
                        "kzqdump: --version takes no other argument\n{usage}"},
        CommandLineCase{"AddressListTakesNoJson", {"--json", "--ip"}, 2, "",
                        "kzqdump: --ip takes no other argument\n{usage}"},
        CommandLineCase{"DoubleDashEndsTheOptions", {"--", "--json"}, 0, "{example}", ""},
        CommandLineCase{"DashAloneIsAFileName", {"-"}, 1, "",
                        "kzqdump: -: KZQ_ERR_FILE_OPEN: " + kNoFile + "\n"},
        CommandLineCase{"MissingFile", {"missing.reg"}, 1, "",
                        "kzqdump: missing.reg: KZQ_ERR_FILE_OPEN: " + kNoFile + "\n"},
        CommandLineCase{"MissingFolder", {"no-such-folder/settings.reg"}, 1, "",
                        "kzqdump: no-such-folder/settings.reg: KZQ_ERR_FILE_OPEN: " + kNoFolder +
                            "\n"},
        CommandLineCase{"FolderInsteadOfAFile", {"folder"}, 1, kFolderOut,
                        "kzqdump: folder: " + kFolderFailure + "\n"}),
    [](const testing::TestParamInfo<CommandLineCase> &row) { return row.param.name; });

#ifndef _WIN32
// Root reads every file whatever its mode. Without the two capabilities that allow it in this
// program's bounding set, the programs that it starts afterwards are refused like any other
// user. Under Wine the case cannot be made here: Wine's server opens every file itself, with the
// Unix rights of its own process, and as root that reads any file.
TEST_F(KzqdumpInAFolder, NamesMissingRights) {
    fs::copy_file("--json", "locked.reg");
    fs::permissions("locked.reg", fs::perms::none);
    if (geteuid() == 0 && (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 ||
                           prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0)) {
        GTEST_SKIP() << "root may not give up reading every file here: " << reason(errno);
    }
    kzq_test::ProcessResult run = KzqdumpInAFolder::run({"locked.reg"});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kzqdump: locked.reg: KZQ_ERR_FILE_OPEN: " + reason(EACCES) + "\n");
    EXPECT_EQ(run.exitCode, 1u);
}

// kzqdump loads the library beside it and from no other folder, not even from one that
// LD_LIBRARY_PATH names, where a library of its name lies that lacks the four exports.
TEST_F(KzqdumpInAFolder, LoadsTheLibraryFromItsOwnFolderOnly) {
    const char *inherited = std::getenv("LD_LIBRARY_PATH");
    const std::string previous = inherited == nullptr ? "" : inherited;
    setenv("LD_LIBRARY_PATH", KZQ_PLANTED_LIBRARY_DIR, 1);
    kzq_test::ProcessResult run = KzqdumpInAFolder::run({"--", "--json"});
    if (inherited == nullptr) {
        unsetenv("LD_LIBRARY_PATH");
    } else {
        setenv("LD_LIBRARY_PATH", previous.c_str(), 1);
    }
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.out, example_);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0u);
}
#endif

} // namespace
