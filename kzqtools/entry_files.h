// The entry API's open files: any number at once, each behind a handle that the host cannot
// mistake for another. A handle names a slot of a table and the slot's generation, so that a
// closed handle, or one that was never the library's, is refused rather than followed.
#ifndef KZQ_ENTRY_FILES_H
#define KZQ_ENTRY_FILES_H

#include "growing_buffer.h"
#include "kzqtools.h"
#include "platform/file_api.h"
#include "platform/lock.h"
#include "platform/memory.h"

#include <cstddef>
#include <cstdint>

namespace kzq {

struct EntryFile;

class EntryFiles {
public:
    EntryFiles(FileApi &files, Memory &memory) : files_(files), memory_(memory), slots_(memory) {}
    // Closes every file still open: the library is being unloaded.
    ~EntryFiles();
    EntryFiles(const EntryFiles &) = delete;
    EntryFiles &operator=(const EntryFiles &) = delete;

    kzq_result_t open_utf16(const char16_t *path, KZQRegFile **file);
    kzq_result_t open_utf8(const char *path, KZQRegFile **file);
    kzq_result_t next(KZQRegFile *file, KZQRegEntry *entry);
    kzq_result_t close(KZQRegFile *file);

    // Files open now.
    std::size_t open_files();

private:
    struct Slot {
        EntryFile *file;
        std::uint16_t generation; // how often the slot was taken; part of its handle
    };

    kzq_result_t open(FileHandle handle, KZQRegFile **file);
    EntryFile *find(KZQRegFile *file, std::size_t *index);
    void destroy(EntryFile *file);

    FileApi &files_;
    Memory &memory_;
    Lock lock_;
    GrowingBuffer<Slot> slots_;
    std::size_t slotCount_ = 0;
};

} // namespace kzq

#endif
