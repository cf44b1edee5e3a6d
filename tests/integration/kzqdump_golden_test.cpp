// kzqdump loads the library by name, reads a fixture through the four exports and prints every
// entry; its output must match the fixture's expected file byte for byte. Every fixture under
// tests/data with an expected file is checked.
#include "process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class KzqdumpGolden : public testing::TestWithParam<std::string> {};

TEST_P(KzqdumpGolden, PrintsTheExpectedEntries) {
    const std::string &name = GetParam();
    std::string expected = kzq_test::read_file(kzq_test::data_file(name + ".expected"));
    ASSERT_FALSE(expected.empty()) << "missing " << name << ".expected";

    kzq_test::ProcessResult run = kzq_test::run_process(
        {kzq_test::program_path("kzqdump"),
         kzq_test::data_file(name + ".reg")});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected);
    bool endedCleanly = expected.find("end\tKZQ_END_OF_FILE\n") != std::string::npos;
    EXPECT_EQ(run.exitCode, endedCleanly ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KzqdumpGolden, testing::ValuesIn(kzq_test::golden_fixtures()),
                         [](const testing::TestParamInfo<std::string> &row) { return row.param; });

// --version names kzqdump's own version and, on Windows, the file version of the DLL it loaded
// and the file it came from.
TEST(KzqdumpVersion, NamesItsOwnVersionAndTheLoadedLibrarys) {
    kzq_test::ProcessResult run =
        kzq_test::run_process({kzq_test::program_path("kzqdump"), "--version"});
    ASSERT_TRUE(run.started);
    std::string expected = "kzqdump " KZQ_VERSION "\n";
#ifdef _WIN32
    expected += "kzqtools.dll " KZQ_FILE_VERSION " (" + kzq_test::program_directory() +
                "\\kzqtools.dll)\n";
#endif
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0u);
}

} // namespace
