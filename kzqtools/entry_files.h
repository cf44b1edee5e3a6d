// The entry API's open files: any number at once, each behind a handle that the host cannot
// mistake for another. A handle names a slot of a table and the slot's generation, so that a
// closed handle, or one that was never the library's, is refused rather than followed. Opens
// and closes take the table's lock; a read only looks its slot up, without the lock: the table
// grows by blocks of slots that never move, and a slot's handle is used by one thread at a time.
#ifndef KZQ_ENTRY_FILES_H
#define KZQ_ENTRY_FILES_H

#include "kzqtools.h"
#include "platform/file_api.h"
#include "platform/lock.h"
#include "platform/memory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kzq {

struct EntryFile;

class EntryFiles {
public:
    EntryFiles(FileApi &files, Memory &memory) : files_(files), memory_(memory) {}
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
        std::atomic<EntryFile *> file;
        std::atomic<std::uint16_t> generation; // how often the slot was taken; part of its handle
    };
    static constexpr std::size_t kBlockSlots = 256;
    static constexpr std::size_t kBlocks = 256; // with the last slot left out, 65535 slots

    kzq_result_t open(FileHandle handle, KZQRegFile **file);
    Slot *find(KZQRegFile *file);
    Slot &slot(std::size_t index) {
        return blocks_[index / kBlockSlots].load(std::memory_order_acquire)[index % kBlockSlots];
    }
    void destroy(EntryFile *file);

    FileApi &files_;
    Memory &memory_;
    Lock lock_;
    std::atomic<Slot *> blocks_[kBlocks] = {};
    std::atomic<std::size_t> slotCount_{0};
};

} // namespace kzq

#endif
