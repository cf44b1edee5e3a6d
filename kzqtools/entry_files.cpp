#include "entry_files.h"

#include "export_entries.h"
#include "line_source.h"

#include <new>

namespace kzq {

// One open file and its reading.
struct EntryFile final : ByteSource {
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
constexpr std::size_t kMostSlots = 0xFFFF;

KZQRegFile *make_handle(std::size_t index, std::uint16_t generation) {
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
    for (std::size_t i = 0; i < slotCount_; ++i) {
        if (slots_.data()[i].file != nullptr) {
            files_.close(slots_.data()[i].file->handle);
            destroy(slots_.data()[i].file);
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
    auto *opened = new (block) EntryFile(files_, handle, memory_);
    kzq_result_t result = opened->entries.start();
    if (result == KZQ_SUCCESS) {
        Locked locked(lock_);
        std::size_t index = 0;
        while (index < slotCount_ && slots_.data()[index].file != nullptr) {
            ++index;
        }
        if (index == slotCount_) {
            if (slotCount_ == kMostSlots || !slots_.reserve(slotCount_ + 1, slotCount_)) {
                result = KZQ_ERR_NO_MEMORY;
            } else {
                slots_.data()[slotCount_++] = Slot{nullptr, 0};
            }
        }
        if (result == KZQ_SUCCESS) {
            Slot &slot = slots_.data()[index];
            slot.file = opened;
            ++slot.generation;
            *file = make_handle(index, slot.generation);
            return KZQ_SUCCESS;
        }
    }
    files_.close(handle);
    destroy(opened);
    return result;
}

// The file behind a handle, or null. Called with the lock held.
EntryFile *EntryFiles::find(KZQRegFile *file, std::size_t *index) {
    auto value = reinterpret_cast<std::uintptr_t>(file);
    std::size_t slot = value & 0xFFFF;
    if (slot == 0 || slot > slotCount_ || (value >> 16) > 0xFFFF) {
        return nullptr;
    }
    const Slot &s = slots_.data()[slot - 1];
    if (s.file == nullptr || s.generation != (value >> 16)) {
        return nullptr;
    }
    *index = slot - 1;
    return s.file;
}

kzq_result_t EntryFiles::next(KZQRegFile *file, KZQRegEntry *entry) {
    EntryFile *opened = nullptr;
    {
        Locked locked(lock_);
        std::size_t index = 0;
        opened = find(file, &index);
    }
    if (opened == nullptr) {
        return KZQ_ERR_INVALID_HANDLE;
    }
    if (entry == nullptr || entry->size < sizeof(KZQRegEntry)) {
        return KZQ_ERR_INVALID_ARGUMENT;
    }
    // The handle is this thread's alone while the call runs, so the file is read unlocked.
    ExportEntry e;
    kzq_result_t result = opened->entries.next(e);
    if (result != KZQ_SUCCESS) {
        return result;
    }
    if (!fits(e.pathLength) || !fits(e.nameLength) || !fits(e.dataBytes)) {
        return KZQ_ERR_NO_MEMORY;
    }
    entry->kind = e.kind;
    entry->root = e.root;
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
        std::size_t index = 0;
        opened = find(file, &index);
        if (opened != nullptr) {
            slots_.data()[index].file = nullptr;
        }
    }
    if (opened == nullptr) {
        return KZQ_ERR_INVALID_HANDLE;
    }
    bool closed = files_.close(opened->handle);
    destroy(opened);
    return closed ? KZQ_SUCCESS : KZQ_ERR_FILE_CLOSE;
}

std::size_t EntryFiles::open_files() {
    Locked locked(lock_);
    std::size_t count = 0;
    for (std::size_t i = 0; i < slotCount_; ++i) {
        count += slots_.data()[i].file != nullptr ? 1u : 0u;
    }
    return count;
}

} // namespace kzq
