// The entry API from several threads at once, each with handles of its own, against the library
// as a host links it: every thread reads its files whole and gets what one thread alone gets,
// while the others open, read and close theirs.
#include "export_generator.h"
#include "process.h"
#include "threads.h"

#include "kzqtools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every entry of the file, each field, as one text.
std::string read_whole(const std::string &path) {
    KZQRegFile *file = nullptr;
    kzq_result_t result = KZQRegFileOpenUtf8(path.c_str(), &file);
    if (result != KZQ_SUCCESS) {
        return "open: " + std::to_string(result);
    }
    KZQRegEntry entry{};
    entry.size = sizeof entry;
    std::string all;
    while ((result = KZQRegFileNext(file, &entry)) == KZQ_SUCCESS) {
        all += std::to_string(entry.kind) + " " + std::to_string(entry.root) + " " +
               std::to_string(entry.line) + " " + std::to_string(entry.type) + " " +
               std::to_string(entry.flags) + "\n";
        all.append(reinterpret_cast<const char *>(entry.path), entry.pathLength * 2);
        all.append(reinterpret_cast<const char *>(entry.name), entry.nameLength * 2);
        all.append(reinterpret_cast<const char *>(entry.data), entry.dataBytes);
    }
    all += "end " + std::to_string(result) + " close " + std::to_string(KZQRegFileClose(file));
    return all;
}

TEST(EntryThreads, EachThreadReadsItsOwnFilesWhole) {
    const std::size_t kThreads = 6;
    const std::size_t kFilesEach = 4;
    std::vector<std::string> paths;
    std::vector<std::string> alone;
    for (std::size_t i = 0; i < kThreads * kFilesEach; ++i) {
        kzq_reference::GeneratedExport e = kzq_reference::generate_export(
            kzq_reference::Shape::WellFormed, 39, i);
        std::string path = kzq_test::temporary_path("kzq-entry-thread-" + std::to_string(i) + ".reg");
        FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(e.bytes.data(), 1, e.bytes.size(), out);
        std::fclose(out);
        paths.push_back(path);
        alone.push_back(read_whole(path));
    }
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::function<void()>> work;
    for (std::size_t t = 0; t < kThreads; ++t) {
        work.push_back([&, t] {
            // Each thread reads its files several times over, so that opens and closes of the
            // others fall between its calls.
            for (int round = 0; round < 5; ++round) {
                for (std::size_t f = 0; f < kFilesEach; ++f) {
                    got[t].push_back(read_whole(paths[t * kFilesEach + f]));
                }
            }
        });
    }
    ASSERT_TRUE(kzq_test::run_on_threads_at_once(work));
    for (std::size_t t = 0; t < kThreads; ++t) {
        ASSERT_EQ(got[t].size(), 5 * kFilesEach);
        for (std::size_t k = 0; k < got[t].size(); ++k) {
            EXPECT_TRUE(got[t][k] == alone[t * kFilesEach + k % kFilesEach])
                << "thread " << t << ", read " << k;
        }
    }
    for (const std::string &path : paths) {
        std::remove(path.c_str());
    }
}

} // namespace
