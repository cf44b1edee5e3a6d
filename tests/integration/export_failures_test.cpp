// Every way in which a call of an export can fail, through the library loaded by name as a host
// loads it: the call returns a code that its export may return, and the caller's buffers and
// integers, filled with a pattern first, keep every byte of it. The host address list fails on
// no machine that runs these tests, so its failures are made over the fake sockets layer, in
// host_addresses_test.
#include "checked_caller.h"
#include "entry_reader.h"
#include "host_library.h"
#include "process.h"
#include "result_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using kzq_host::Exports;
using kzq_host::Library;
using kzq_test::kPattern;
using kzq_test::pattern_difference;

// Reads to the first result that is not KZQ_SUCCESS, which the case's failing call follows.
void read_to_the_end(const Exports &library) {
    kzq_host::EntryReader reader(library);
    int entries = 0;
    auto fewer_than_100000 = [&entries](const kzq_host::Entry &) { return ++entries < 100000; };
    if (kzq_host::read_entries(reader, fewer_than_100000) == KZQ_SUCCESS) {
        ADD_FAILURE() << "the file did not end";
    }
}

struct NextFailure {
    const char *name;
    // Brings the library into the state in which the next call of KZQGetNextRegFileLine fails.
    std::function<void(const Exports &)> setUp;
    std::vector<kzq_result_t> results; // what that call may return
};

std::ostream &operator<<(std::ostream &os, const NextFailure &c) { return os << c.name; }

class FailedNext : public testing::TestWithParam<NextFailure> {};

TEST_P(FailedNext, WritesNothing) {
    const NextFailure &c = GetParam();
    Library library;
    ASSERT_TRUE(library.loaded()) << library.problem();
    c.setUp(library.exports());
    // Each buffer is a little longer than the most that a call writes into it.
    kzq_test::CheckedCaller caller(64);
    for (int call = 0; call < 2; ++call) {
        kzq_result_t result = caller.call(library->next);
        EXPECT_NE(std::find(c.results.begin(), c.results.end(), result), c.results.end())
            << "call " << call << " returned " << kzq::result_name(result);
        EXPECT_EQ(caller.difference(kzq_test::Written{}), "") << "call " << call;
    }
    library->close();
}

INSTANTIATE_TEST_SUITE_P(
    States, FailedNext,
    testing::Values(
        NextFailure{"AtTheEndOfTheFile",
                    [](const Exports &l) {
                        ASSERT_EQ(l.open(kzq_test::data_file("example.reg").c_str()), KZQ_SUCCESS);
                        read_to_the_end(l);
                    },
                    {KZQ_END_OF_FILE}},
        NextFailure{"InAFileWithoutEntries",
                    [](const Exports &l) {
                        ASSERT_EQ(l.open(kzq_test::data_file("no_entries.reg").c_str()),
                                  KZQ_SUCCESS);
                    },
                    {KZQ_END_OF_FILE}},
        NextFailure{"AfterTheClose",
                    [](const Exports &l) {
                        ASSERT_EQ(l.open(kzq_test::data_file("example.reg").c_str()), KZQ_SUCCESS);
                        ASSERT_EQ(l.close(), KZQ_SUCCESS);
                    },
                    {KZQ_ERR_FILE_READ}},
        // A host must not read with no file open; if it does, it gets the failure that the
        // header promises for it, never the end of a file that was not read.
        NextFailure{"BeforeAnyOpen", [](const Exports &) {}, {KZQ_ERR_FILE_READ}},
        NextFailure{"AfterAFailedOpen",
                    [](const Exports &l) {
                        ASSERT_EQ(l.open(kzq_test::data_file("no-such-file.reg").c_str()),
                                  KZQ_ERR_FILE_OPEN);
                    },
                    {KZQ_ERR_FILE_READ}}
#ifndef _WIN32
        // A directory opens for reading here, and then every read of it fails.
        ,
        NextFailure{"WhenTheReadFails",
                    [](const Exports &l) {
                        ASSERT_EQ(l.open(kzq_test::program_directory().c_str()), KZQ_SUCCESS);
                    },
                    {KZQ_ERR_FILE_READ}}
#endif
        ),
    [](const testing::TestParamInfo<NextFailure> &info) { return std::string(info.param.name); });

TEST(FailedOpen, LeavesTheFileNameAsItWas) {
    Library library;
    ASSERT_TRUE(library.loaded());
    std::string missing = kzq_test::data_file("no-such-file.reg");
    std::vector<char> name(missing.begin(), missing.end());
    name.push_back('\0');
    name.resize(name.size() + 64, kPattern);
    EXPECT_EQ(library->open(name.data()), KZQ_ERR_FILE_OPEN);
    EXPECT_EQ(pattern_difference("fileName", name.data(), name.size(), missing.c_str(),
                                 missing.size() + 1),
              "");

    std::vector<char> empty(64, kPattern);
    empty[0] = '\0';
    EXPECT_EQ(library->open(empty.data()), KZQ_ERR_NO_FILE_NAME);
    EXPECT_EQ(pattern_difference("fileName", empty.data(), empty.size(), "", 1), "");
    EXPECT_EQ(library->open(nullptr), KZQ_ERR_NO_FILE_NAME);
}

TEST(FailedClose, ReturnsOnlyItsOwnCode) {
    Library library;
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(library->close(), KZQ_ERR_FILE_CLOSE) << "nothing was opened";
    ASSERT_EQ(library->open(kzq_test::data_file("example.reg").c_str()), KZQ_SUCCESS);
    EXPECT_EQ(library->close(), KZQ_SUCCESS);
    EXPECT_EQ(library->close(), KZQ_ERR_FILE_CLOSE) << "a second close";
}

} // namespace
