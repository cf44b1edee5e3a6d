/*
 * Opens registry export files for the entry API and hands each one out as a handle built from a
 * table slot's index and generation. The two open calls check their arguments and then pass an
 * opened file to open. It builds an EntryFile, checks the file's header with start, and only then
 * takes a slot under the lock. next looks the handle up with find, without the lock, and copies
 * the next entry into the host's KZQRegEntry. close takes the file out of its slot under the lock,
 * then closes and frees it; the destructor does the same for every file still open.
 */
#include "entry_files.h"

#include "export_entries.h"
#include "line_source.h"

#include <new>

namespace kzq {

// One open file and its reading.
struct EntryFile final : ByteSource {
    // entries reads through this object's own read(), so the file is read via files and handle.
    // Both are declared before entries, so they are set before entries is built.
    EntryFile(FileApi &api, FileHandle h, Memory &memory)
        : files(api), handle(h), entries(*this, memory) {}

    std::ptrdiff_t read(void *buffer, std::size_t capacity) override {
        return files.read(handle, buffer, capacity);
    }

    FileApi &files;
    FileHandle handle;
    ExportEntries entries;
};

namespace {

// A handle: the slot's number plus one in its low 16 bits, the slot's generation above, so
// that no handle is null and a slot taken again gives handles that differ from its old ones.

KZQRegFile *make_handle(std::size_t index, std::uint16_t generation) {
    // Slot 0 taken for the first time gives 1 << 16 | 1 = 0x10001. Because the low half is index
    // plus one, it is never zero.
    auto value = static_cast<std::uintptr_t>(generation) << 16 | (index + 1);
    return reinterpret_cast<KZQRegFile *>(value);
}

// The fields of an entry that a host of this header knows; a host whose header knows more gets
// those as they were.
bool fits(std::size_t n) { return n <= 0xFFFFFFFFu; }

const kzq_char16_t *units(const char16_t *text) {
    return reinterpret_cast<const kzq_char16_t *>(text);
}

} // namespace

EntryFiles::~EntryFiles() {
    // Only slots below slotCount_ have ever held a file, so only those need closing.
    for (std::size_t i = 0; i < slotCount_; ++i) {
        if (EntryFile *file = slot(i).file.load()) {
            files_.close(file->handle);
            destroy(file);
        }
    }
    for (std::atomic<Slot *> &block : blocks_) {
        if (Slot *slots = block.load()) {
            for (std::size_t i = 0; i < kBlockSlots; ++i) {
                slots[i].~Slot();
            }
            memory_.release(slots);
        }
    }
}

void EntryFiles::destroy(EntryFile *file) {
    file->~EntryFile();
    memory_.release(file);
}

kzq_result_t EntryFiles::open_utf16(const char16_t *path, KZQRegFile **file) {
    if (file == nullptr) {
        return KZQ_ERR_INVALID_ARGUMENT;
    }
    *file = nullptr;
    if (path == nullptr || path[0] == 0) {
        return KZQ_ERR_NO_FILE_NAME;
    }
    FileHandle handle = files_.open_read_utf16(path);
    return handle == kNoFile ? KZQ_ERR_FILE_OPEN : open(handle, file);
}

kzq_result_t EntryFiles::open_utf8(const char *path, KZQRegFile **file) {
    if (file == nullptr) {
        return KZQ_ERR_INVALID_ARGUMENT;
    }
    *file = nullptr;
    if (path == nullptr || path[0] == '\0') {
        return KZQ_ERR_NO_FILE_NAME;
    }
    FileHandle handle = files_.open_read_utf8(path);
    return handle == kNoFile ? KZQ_ERR_FILE_OPEN : open(handle, file);
}

// Reads the opened file's header, then gives it a slot. Whatever fails, the file is closed again
// and nothing of it is kept.
kzq_result_t EntryFiles::open(FileHandle handle, KZQRegFile **file) {
    void *block = memory_.allocate(sizeof(EntryFile));
    if (block == nullptr) {
        files_.close(handle);
        return KZQ_ERR_NO_MEMORY;
    }
    // From here on every failure path must run destroy as well as closing the handle.
    auto *opened = new (block) EntryFile(files_, handle, memory_);
    kzq_result_t result = opened->entries.start();
    if (result == KZQ_SUCCESS) {
        Locked locked(lock_);
        std::size_t count = slotCount_.load();
        std::size_t index = 0;
        // Free slots are reused lowest first before the table grows.
        while (index < count && slot(index).file.load() != nullptr) {
            ++index;
        }
        if (index == count) {
            // A new slot, in a new block where the last is full.
            if (count == kBlocks * kBlockSlots - 1) {
                result = KZQ_ERR_NO_MEMORY;
            } else if (count % kBlockSlots == 0) {
                // When count is a multiple of 256, for example 256, the new slot is the first of a
                // block not yet allocated. Its slots are built before the block is published with
                // release, so a lock-free slot() that acquires it sees them built.
                void *room = memory_.allocate(kBlockSlots * sizeof(Slot));
                if (room == nullptr) {
                    result = KZQ_ERR_NO_MEMORY;
                } else {
                    auto *slots = static_cast<Slot *>(room);
                    for (std::size_t i = 0; i < kBlockSlots; ++i) {
                        new (&slots[i]) Slot{{nullptr}, {0}};
                    }
                    blocks_[count / kBlockSlots].store(slots, std::memory_order_release);
                }
            }
        }
        if (result == KZQ_SUCCESS) {
            Slot &taken = slot(index);
            // The cast wraps 0xFFFF to 0.
            auto generation = static_cast<std::uint16_t>(taken.generation.load() + 1);
            taken.generation.store(generation, std::memory_order_relaxed);
            // The generation is stored before the file is published.
            taken.file.store(opened, std::memory_order_release);
            if (index == count) {
                // The count is raised only once the slot is filled, so find never accepts an index
                // past what is ready.
                slotCount_.store(count + 1, std::memory_order_release);
            }
            *file = make_handle(index, generation);
            return KZQ_SUCCESS;
        }
    }
    // Reached when start failed or no slot was found.
    files_.close(handle);
    destroy(opened);
    return result;
}

// The slot of an open file behind a handle, or null.
EntryFiles::Slot *EntryFiles::find(KZQRegFile *file) {
    auto value = reinterpret_cast<std::uintptr_t>(file);
    // The check on value >> 16 refuses any value with bits above the generation's 16.
    std::size_t index = value & 0xFFFF;
    if (index == 0 || index > slotCount_.load(std::memory_order_acquire) ||
        (value >> 16) > 0xFFFF) {
        return nullptr;
    }
    // Minus one undoes the plus one of make_handle.
    Slot &s = slot(index - 1);
    if (s.file.load(std::memory_order_acquire) == nullptr ||
        s.generation.load(std::memory_order_relaxed) != (value >> 16)) {
        return nullptr;
    }
    return &s;
}

kzq_result_t EntryFiles::next(KZQRegFile *file, KZQRegEntry *entry) {
    Slot *found = find(file);
    if (found == nullptr) {
        return KZQ_ERR_INVALID_HANDLE;
    }
    EntryFile *opened = found->file.load(std::memory_order_relaxed);
    if (entry == nullptr || entry->size < sizeof(KZQRegEntry)) {
        return KZQ_ERR_INVALID_ARGUMENT;
    }
    // The handle is this thread's alone while the call runs.
    ExportEntry e;
    kzq_result_t result = opened->entries.next(e);
    if (result != KZQ_SUCCESS) {
        return result;
    }
    // Lengths over 0xFFFFFFFF do not fit the entry's 32-bit fields, so the entry is refused rather
    // than cut short.
    if (!fits(e.pathLength) || !fits(e.nameLength) || !fits(e.dataBytes)) {
        return KZQ_ERR_NO_MEMORY;
    }
    entry->kind = e.kind;
    entry->root = e.root;
    // The host gets pointers into the reader's storage, not copies, and later calls on this handle
    // may overwrite them.
    entry->path = units(e.path);
    entry->pathLength = static_cast<kzq_uint32_t>(e.pathLength);
    entry->name = units(e.name);
    entry->nameLength = static_cast<kzq_uint32_t>(e.nameLength);
    entry->type = e.type;
    entry->data = e.data;
    entry->dataBytes = static_cast<kzq_uint32_t>(e.dataBytes);
    entry->line = e.line;
    entry->flags = e.flags;
    return KZQ_SUCCESS;
}

kzq_result_t EntryFiles::close(KZQRegFile *file) {
    EntryFile *opened = nullptr;
    {
        Locked locked(lock_);
        if (Slot *found = find(file)) {
            // exchange runs under the lock, so of two closes of the same handle only one gets the
            // file; the other gets KZQ_ERR_INVALID_HANDLE.
            opened = found->file.exchange(nullptr);
        }
    }
    if (opened == nullptr) {
        return KZQ_ERR_INVALID_HANDLE;
    }
    // The OS close happens outside the lock.
    bool closed = files_.close(opened->handle);
    destroy(opened);
    // The EntryFile is freed even when closing fails.
    return closed ? KZQ_SUCCESS : KZQ_ERR_FILE_CLOSE;
}

std::size_t EntryFiles::open_files() {
    Locked locked(lock_);
    std::size_t count = 0;
    // Runs under the lock, so no open or close changes the slots while they are counted.
    for (std::size_t i = 0; i < slotCount_; ++i) {
        count += slot(i).file.load() != nullptr ? 1u : 0u;
    }
    return count;
}

} // namespace kzq
