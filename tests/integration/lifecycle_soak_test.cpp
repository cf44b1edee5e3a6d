// A long-running host's life with the library, a thousand times over: loading it, opening
// files (two without a close), unloading it; and threads that call the exports and end. After
// it the process holds no more file handles than before and no more memory. And a host that
// opens a file ten thousand times without ever closing it, whose every stream stays open until
// the unload but costs no more than its handle.
#include "entry_reader.h"
#include "host_library.h"
#include "process.h"
#include "process_resources.h"
#include "threads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr int kRounds = 1000;
// A round's buffers (half a megabyte) and the 8 KB in which a hex value is assembled, kept once
// a round, would grow the process by 8 MB at least; the allowance is far below that and far
// above the noise of the run-time's own bookkeeping. A stream's own record, a few dozen bytes,
// is below it: the unit tests hold every block's release against its allocation.
constexpr std::uint64_t kMemoryAllowance = 1024 * 1024;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZQ_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// The address sanitizer holds freed blocks back in quarantine, so the process's memory says
// nothing about leaks there; its leak checker reports them at exit instead.
#ifdef KZQ_UNDER_ADDRESS_SANITIZER
constexpr bool kMemoryIsMeaningful = false;
#else
constexpr bool kMemoryIsMeaningful = true;
#endif

struct Usage {
    std::uint64_t handles = 0;
    std::uint64_t memory = 0;
};

Usage usage_now() {
    Usage u;
    u.handles = kzq_test::open_handles();
    u.memory = kzq_test::allocated_bytes();
    return u;
}

#ifdef _WIN32
// A copy that the test may delete, to show that the library no longer holds it.
std::string deletable_copy(const std::string &fixture) {
    std::string path = kzq_test::temporary_path("kzq-soak-" +
                                                std::to_string(GetCurrentProcessId()) + "-" +
                                                fixture);
    EXPECT_TRUE(CopyFileA(kzq_test::data_file(fixture).c_str(), path.c_str(), FALSE)) << path;
    return path;
}

bool delete_file(const std::string &path) { return DeleteFileA(path.c_str()) != 0; }
#endif

using kzq_host::Exports;
using kzq_host::Library;

// Reads at most `most` entries; returns the result that ended the read.
kzq_result_t read_entries(const Exports &library, int most) {
    kzq_host::EntryReader reader(library);
    int entries = 0;
    return kzq_host::read_entries(reader,
                                  [&](const kzq_host::Entry &) { return ++entries < most; });
}

// One round: load, open a file and read into it, open a second one without closing the first
// and read it to its end (hex values included), then unload with both still open.
void load_open_twice_and_unload(const std::string &first, const std::string &second) {
    Library library;
    ASSERT_TRUE(library.loaded()) << library.problem();
    ASSERT_EQ(library->open(first.c_str()), KZQ_SUCCESS);
    ASSERT_EQ(read_entries(library.exports(), 1), KZQ_SUCCESS);
    ASSERT_EQ(library->open(second.c_str()), KZQ_SUCCESS);
    ASSERT_EQ(read_entries(library.exports(), 1000), KZQ_END_OF_FILE);
}

TEST(LifecycleSoak, LoadOpenTwiceAndUnloadLeavesNothingBehind) {
#ifdef _WIN32
    std::string first = deletable_copy("example.reg");
    std::string second = deletable_copy("hex_continuation.reg");
#else
    std::string first = kzq_test::data_file("example.reg");
    std::string second = kzq_test::data_file("hex_continuation.reg");
#endif
    // The first round lets the loader and the run-time make what they keep for good.
    load_open_twice_and_unload(first, second);
    Usage before = usage_now();
    for (int round = 0; round < kRounds; ++round) {
        load_open_twice_and_unload(first, second);
        if (HasFatalFailure()) {
            FAIL() << "round " << round;
        }
#ifdef _WIN32
        // Only the unload can have closed them: the library holds them without delete sharing.
        ASSERT_TRUE(delete_file(first)) << "round " << round << ": " << first;
        ASSERT_TRUE(delete_file(second)) << "round " << round << ": " << second;
        first = deletable_copy("example.reg");
        second = deletable_copy("hex_continuation.reg");
#endif
    }
    Usage after = usage_now();
    EXPECT_EQ(after.handles, before.handles) << "handles left open";
    if (kMemoryIsMeaningful) {
        EXPECT_LE(after.memory, before.memory + kMemoryAllowance) << "memory grew";
    }
#ifdef _WIN32
    delete_file(first);
    delete_file(second);
#endif
}

// A host that polls a file once a minute and never closes it opens it this often in a week.
constexpr std::uint64_t kOpensWithoutClose = 10000;
// What a stream that the next open pushed out may keep: its handle and its share of the
// bookkeeping of the heap, the run-time and the system. The buffers of the stream being read,
// half a megabyte, must not stay behind with it.
constexpr std::uint64_t kBytesPerAbandonedStream = 4096;

TEST(LifecycleSoak, FilesOpenedWithoutACloseKeepOnlyTheirHandlesUntilTheUnload) {
    if (!kzq_test::allow_handles(kOpensWithoutClose + 1000)) {
        GTEST_SKIP() << "the system lets this process hold fewer than "
                     << kOpensWithoutClose + 1000 << " handles";
    }
#ifdef _WIN32
    std::string file = deletable_copy("example.reg");
#else
    std::string file = kzq_test::data_file("example.reg");
#endif
    {
        Library library;
        ASSERT_TRUE(library.loaded()) << library.problem();
        // The first open and read let the run-time and the heap make what they keep for good.
        ASSERT_EQ(library->open(file.c_str()), KZQ_SUCCESS);
        ASSERT_EQ(read_entries(library.exports(), 1000), KZQ_END_OF_FILE);
        std::uint64_t handlesBefore = kzq_test::open_handles();
        std::uint64_t spaceBefore = kzq_test::address_space_bytes();
        for (std::uint64_t i = 0; i < kOpensWithoutClose; ++i) {
            ASSERT_EQ(library->open(file.c_str()), KZQ_SUCCESS) << "open " << i;
            ASSERT_EQ(read_entries(library.exports(), 1000), KZQ_END_OF_FILE) << "open " << i;
        }
        std::uint64_t handles = kzq_test::open_handles() - handlesBefore;
        std::int64_t space =
            static_cast<std::int64_t>(kzq_test::address_space_bytes() - spaceBefore);
        library.unload();
        // Counted before anything is printed, which may open handles of its own.
        std::uint64_t handlesAfterUnload = kzq_test::open_handles();
        std::cout << kOpensWithoutClose << " opens without a close: " << handles
                  << " more handles, " << space / 1024 << " KiB more address space ("
                  << space / static_cast<std::int64_t>(kOpensWithoutClose)
                  << " bytes a stream)\n";
        EXPECT_EQ(handles, kOpensWithoutClose) << "every stream stays open";
        if (kMemoryIsMeaningful) {
            EXPECT_LE(space, static_cast<std::int64_t>(kOpensWithoutClose *
                                                       kBytesPerAbandonedStream))
                << "an abandoned stream kept more than its handle";
        }
        EXPECT_EQ(handlesAfterUnload, handlesBefore - 1) << "the unload closes them all";
    }
#ifdef _WIN32
    EXPECT_TRUE(delete_file(file)) << "the unload left " << file << " open";
#endif
}

struct ThreadWork {
    const Exports *library;
    std::string file;
    int failures = 0;
};

// What each thread does: a whole read of a file, then the host list, into its own buffers.
void read_and_list(ThreadWork *work) {
    const Exports &library = *work->library;
    bool ok = library.open(work->file.c_str()) == KZQ_SUCCESS &&
              read_entries(library, 1000) == KZQ_END_OF_FILE &&
              library.close() == KZQ_SUCCESS;
    std::vector<char> list(kzq_host::kHostListBytes);
    switch (library.hostList(list.data())) {
    case KZQ_SUCCESS:
    case KZQ_ERR_WINSOCK_STARTUP:
    case KZQ_ERR_WINSOCK_VERSION:
    case KZQ_ERR_HOST_NAME:
    case KZQ_ERR_HOST_LOOKUP:
        break;
    default:
        ok = false;
    }
    if (!ok) {
        ++work->failures;
    }
}

TEST(ThreadSoak, ThreadsThatCallTheExportsAndEndLeaveNothingBehind) {
    Library library;
    ASSERT_TRUE(library.loaded()) << library.problem();
#ifdef _WIN32
    ThreadWork work{&library.exports(), deletable_copy("hex_continuation.reg")};
#else
    ThreadWork work{&library.exports(), kzq_test::data_file("hex_continuation.reg")};
#endif
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(kzq_test::run_on_threads_at_once({[&work] { read_and_list(&work); }}));
    }
    Usage before = usage_now();
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(kzq_test::run_on_threads_at_once({[&work] { read_and_list(&work); }}));
    }
    Usage after = usage_now();
    EXPECT_EQ(work.failures, 0);
    EXPECT_EQ(after.handles, before.handles) << "handles left open";
    if (kMemoryIsMeaningful) {
        EXPECT_LE(after.memory, before.memory + kMemoryAllowance) << "memory grew";
    }
#ifdef _WIN32
    EXPECT_TRUE(delete_file(work.file)) << "a thread left the file open";
#endif
}

} // namespace
