// kzqdump as a user meets it on the command line: the usage when asked for or after a wrong
// command line, "--" before a file whose name starts with '-', and the system's reason when the
// library cannot open or read a file, each with its exit status; the entry API's dump of every
// character, by any path, and of the lines that are no entry; natively also that it loads the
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

// A file name of characters that no ANSI code page holds all of, so that only a program that
// takes its command line in UTF-16 on Windows finds the file.
const char kUnicodeName[] = "Ключ 日本語 😀.reg";

// A folder with the files of the cases, the current folder while each case runs: "--json" (a
// copy of the example fixture), "folder", and the UTF-16LE fixture of the entry API under
// kUnicodeName.
class KzqdumpInAFolder : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = kzq_test::temporary_path("kzqdump-command-line-" + process_id());
        fs::remove_all(folder_);
        fs::create_directories(fs::path(folder_) / "folder");
        fs::copy_file(kzq_test::data_file("example.reg"), fs::path(folder_) / "--json");
        fs::copy_file(kzq_test::data_file("entries/dump_utf16le_characters.reg"),
                      fs::path(folder_) / fs::u8path(kUnicodeName));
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
        kzq_test::ProcessOptions options;
        options.utf8Arguments = true;
        kzq_test::ProcessResult result = kzq_test::run_process(args, options);
        result.err = without_carriage_returns(result.err);
        return result;
    }

    static std::string folder_, example_, usage_;

private:
    fs::path previous_;
};

std::string KzqdumpInAFolder::folder_, KzqdumpInAFolder::example_, KzqdumpInAFolder::usage_;

TEST_F(KzqdumpInAFolder, UsageNamesEveryFormAndTheExitStatuses) {
    EXPECT_EQ(usage_.rfind("usage: kzqdump [--entries] [--json] [--] FILE\n"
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
        CommandLineCase{"VersionTakesNoEntries", {"--entries", "--version"}, 2, "",
                        "kzqdump: --version takes no other argument\n{usage}"},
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

// The entry API's dump. The UTF-16LE fixture holds a Cyrillic, Japanese and emoji key, name and
// text, control characters in a text, a name with a surrogate that has no partner, each kind of
// data and both deletions; the 8-bit one, lines that the registry editor does not act on.

// One line of the JSON form: the kind and line, then `at` (root and path), then the rest.
std::string entry_json(const char *kind, int line, const char *at, const char *rest) {
    return R"({"kind":")" + std::string(kind) + R"(","line":)" + std::to_string(line) + at +
           rest + "}\n";
}
const char kAtKeyJson[] = R"(,"root":"HKEY_CURRENT_USER","path":"Software\\Ключ\\日本語\\😀",)";
// The fields of an entry without name, data or flags.
const char kNothing[] = R"("name":"","type":0,"data":"","flags":[])";
const std::string kEndJson = "{\"end\":\"KZQ_END_OF_FILE\"}\n";

const std::string kCharactersJson =
    entry_json("KZQ_ENTRY_KEY", 3, kAtKeyJson, kNothing) +
    entry_json("KZQ_ENTRY_VALUE", 4, kAtKeyJson,
               R"("name":"Имя 名前 😀","type":1,)"
               R"("data":"140430043d043d044b0435042000c730fc30bf3020003dd800de0000",)"
               R"("text":"Данные データ 😀","flags":[])") +
    entry_json("KZQ_ENTRY_VALUE", 5, kAtKeyJson,
               R"("name":"control","type":1,)"
               R"("data":"740061006200090061006e0064000a006e006500770020006c0069006e0065000000",)"
               R"("text":"tab\u0009and\u000anew line","flags":[])") +
    entry_json("KZQ_ENTRY_VALUE", 6, kAtKeyJson,
               R"("name":"lone\ud800","type":4,"data":"2a000000","flags":[])") +
    entry_json("KZQ_ENTRY_VALUE", 7, kAtKeyJson,
               R"("name":"bytes","type":3,"data":"deadbeef","flags":[])") +
    entry_json("KZQ_ENTRY_VALUE", 8, kAtKeyJson,
               R"("name":"expand","type":2,"data":"1f04430442044c040000","text":"Путь",)"
               R"("flags":[])") +
    entry_json("KZQ_ENTRY_VALUE", 9, kAtKeyJson,
               R"("name":"odd","type":1,"data":"410042","flags":["KZQ_FLAG_ODD_TEXT"])") +
    entry_json("KZQ_ENTRY_VALUE_DELETION", 10, kAtKeyJson,
               R"("name":"Имя 名前 😀","type":0,"data":"","flags":[])") +
    entry_json("KZQ_ENTRY_KEY_DELETION", 11,
               R"(,"root":"HKEY_CURRENT_USER","path":"Software\\Старый",)",
               kNothing) +
    kEndJson;

const std::string kAtKeyText = "\tHKEY_CURRENT_USER\tSoftware\\Ключ\\日本語\\😀\t";
const std::string kCharactersText =
    "KZQ_ENTRY_KEY\t3" + kAtKeyText + "\t0\thex:\t-\n" +
    "KZQ_ENTRY_VALUE\t4" + kAtKeyText + "Имя 名前 😀\t1\ttext:Данные データ 😀\t-\n" +
    "KZQ_ENTRY_VALUE\t5" + kAtKeyText + "control\t1\ttext:tab%09and%0anew line\t-\n" +
    "KZQ_ENTRY_VALUE\t6" + kAtKeyText + "lone%ud800\t4\thex:2a000000\t-\n" +
    "KZQ_ENTRY_VALUE\t7" + kAtKeyText + "bytes\t3\thex:deadbeef\t-\n" +
    "KZQ_ENTRY_VALUE\t8" + kAtKeyText + "expand\t2\ttext:Путь\t-\n" +
    "KZQ_ENTRY_VALUE\t9" + kAtKeyText + "odd\t1\thex:410042\tKZQ_FLAG_ODD_TEXT\n" +
    "KZQ_ENTRY_VALUE_DELETION\t10" + kAtKeyText + "Имя 名前 😀\t0\thex:\t-\n" +
    "KZQ_ENTRY_KEY_DELETION\t11\tHKEY_CURRENT_USER\tSoftware\\Старый\t\t0\thex:\t-\n" +
    "end\tKZQ_END_OF_FILE\n";

// A value before any key, a line of no kind, a dword of nine digits, a name that runs into its
// data, and the deletion of a root, which would end the registry editor's import.
const std::string kMalformed = kzq_test::data_file("entries/dump_malformed_lines.reg");
const char kNowhereJson[] = R"(,"root":null,"path":"",)";
const char kAtDumpJson[] = R"(,"root":"HKEY_LOCAL_MACHINE","path":"Software\\Dump",)";
const std::string kMalformedJson =
    entry_json("KZQ_ENTRY_MALFORMED", 3, kNowhereJson,
               R"("name":"","type":0,"data":"","flags":["KZQ_FLAG_NO_KEY"])") +
    entry_json("KZQ_ENTRY_KEY", 4, kAtDumpJson, kNothing) +
    entry_json("KZQ_ENTRY_VALUE", 5, kAtDumpJson,
               R"("name":"ok","type":1,"data":"7900650073000000","text":"yes","flags":[])") +
    entry_json("KZQ_ENTRY_MALFORMED", 6, kNowhereJson, kNothing) +
    entry_json("KZQ_ENTRY_MALFORMED", 7, kNowhereJson, kNothing) +
    entry_json("KZQ_ENTRY_MALFORMED", 8, kNowhereJson, kNothing) +
    entry_json("KZQ_ENTRY_MALFORMED", 9, kNowhereJson,
               R"("name":"","type":0,"data":"","flags":["KZQ_FLAG_EDITOR_STOPS"])") +
    kEndJson;
const std::string kNotAnExport = kzq_test::data_file("entries/dump_not_an_export.reg");

INSTANTIATE_TEST_SUITE_P(
    EntryApi, KzqdumpCommandLine,
    testing::Values(
        CommandLineCase{"EveryCharacterAsUtf8Json", {"--entries", "--json", kUnicodeName}, 0,
                        kCharactersJson, ""},
        CommandLineCase{"EveryCharacterAsText", {"--entries", kUnicodeName}, 0,
                        kCharactersText, ""},
        CommandLineCase{"MalformedLinesByTheirLineNumbers", {"--json", "--entries", kMalformed},
                        0, kMalformedJson, ""},
        CommandLineCase{"NotAnExport", {"--entries", kNotAnExport}, 1, "",
                        "kzqdump: " + kNotAnExport + ": KZQ_ERR_NOT_AN_EXPORT\n"},
        CommandLineCase{"MissingFileNamedInUtf8", {"--entries", "Нет 😀.reg"}, 1, "",
                        "kzqdump: Нет 😀.reg: KZQ_ERR_FILE_OPEN: " + kNoFile + "\n"},
        CommandLineCase{"FolderInsteadOfAnExport", {"--entries", "folder"}, 1, "",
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
