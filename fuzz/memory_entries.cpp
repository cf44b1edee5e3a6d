/*
 * Runs the reference comparison of the entry API against the core's table of entry files over a
 * fake file held in memory. It then checks that no file is still open and no heap block is still
 * held. The exports are plain functions with no context argument, so file-scope adapters forward
 * each call through a pointer to the live table. That pointer is set only while the table exists.
 */
#include "memory_entries.h"

#include "entry_check.h"
#include "entry_files.h"
#include "fake_file_api.h"
#include "fake_recycling_memory.h"

namespace kzq_fuzz {
namespace {

const char kPath[] = "input.reg";

// The table that the adapters below reach: the exports are plain functions.
kzq::EntryFiles *living = nullptr;

kzq_result_t KZQ_CALL open_utf16(const kzq_char16_t *path, KZQRegFile **file) {
    return living->open_utf16(reinterpret_cast<const char16_t *>(path), file);
}

kzq_result_t KZQ_CALL open_utf8(const char *path, KZQRegFile **file) {
    return living->open_utf8(path, file);
}

kzq_result_t KZQ_CALL next(KZQRegFile *file, KZQRegEntry *entry) {
    return living->next(file, entry);
}

kzq_result_t KZQ_CALL close(KZQRegFile *file) { return living->close(file); }

} // namespace

std::string compare_entries_in_memory(const std::string &fileBytes, std::size_t chunk) {
    // The heap is kept for the whole run: its blocks are what make it cheap.
    static kzq_test::FakeRecyclingMemory memory;
    kzq_test::FakeFileApi files;
    files.files[kPath] = fileBytes;
    files.chunk = chunk;

    std::string difference;
    {
        kzq::EntryFiles table(files, memory);
        living = &table;
        // Each adapter reaches the table through living, so living must be set before these
        // exports are called and cleared before the table's scope closes.
        const kzq_host::EntryExports exports{open_utf16, open_utf8, next, close};
        difference = kzq_reference::compare_entries_with_reference(exports, kPath, fileBytes);
        // Open files are counted while the table is still alive. Like every later check, it
        // reports only if no earlier difference was found, so the first disagreement is the one
        // returned.
        if (difference.empty() && table.open_files() != 0) {
            difference = "a file is still open after the close";
        }
        living = nullptr;
    }
    // The table's destructor has run by now, so the fake files and the heap show what its cleanup
    // left behind.
    if (difference.empty() && !files.open.empty()) {
        difference = "the table's end left a file open";
    }
    if (difference.empty() && memory.outstanding() != 0) {
        difference = "the table's end left a block unreleased";
    }
    return difference;
}

} // namespace kzq_fuzz
