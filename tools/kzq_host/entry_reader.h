// The caller's side of KZQGetNextRegFileLine, written once for every host of our own: storage
// of the sizes the header names, the rule that tells a hex value's bytes from a text, and the
// loop that reads a file to its end.
#ifndef KZQ_HOST_ENTRY_READER_H
#define KZQ_HOST_ENTRY_READER_H

#include "host_library.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace kzq_host {

// The caller's storage for one call: each buffer the most that the header allows it.
struct EntryStorage {
    EntryStorage();

    std::int32_t isKey = 0;
    std::uint32_t byteCount = KZQ_NO_BYTES;
    std::vector<char> keyOrName, type, data;
};

// What one successful call delivered; the texts point into the reader's storage.
struct Entry {
    bool isKey = false;
    const char *keyOrName = nullptr;
    const char *type = nullptr;
    const char *data = nullptr;
    bool hasBytes = false;        // a hex value: data holds byteCount bytes, then a zero byte
    std::uint32_t byteCount = 0;  // valid when hasBytes
};

class EntryReader {
public:
    explicit EntryReader(const Exports &exports);
    // The entry points into the reader's own storage.
    EntryReader(const EntryReader &) = delete;
    EntryReader &operator=(const EntryReader &) = delete;

    // One call of KZQGetNextRegFileLine. byteCount is preset to KZQ_NO_BYTES, so after a value
    // data holds bytes exactly when the call changed it. On KZQ_SUCCESS entry() describes what
    // arrived; on any other result the storage is as the call left it. Inline, because the
    // benchmark counts every instruction of a host's loop against a bare line loop.
    kzq_result_t next() {
        storage_.isKey = 0;
        storage_.byteCount = KZQ_NO_BYTES;
        kzq_result_t result =
            exports_.next(&storage_.isKey, storage_.keyOrName.data(), storage_.data.data(),
                          storage_.type.data(), &storage_.byteCount);
        if (result == KZQ_SUCCESS) {
            // Keys write byteCount too (0), so the rule tells bytes from text for values only.
            entry_.isKey = storage_.isKey != 0;
            entry_.hasBytes = !entry_.isKey && storage_.byteCount != KZQ_NO_BYTES;
            entry_.byteCount = entry_.hasBytes ? storage_.byteCount : 0;
        }
        return result;
    }
    const Entry &entry() const { return entry_; }

private:
    const Exports &exports_;
    EntryStorage storage_;
    Entry entry_;
};

// Reads entries until a result other than KZQ_SUCCESS and returns it, handing each entry to
// `visit`. A visit that returns false ends the read early, and KZQ_SUCCESS is returned.
template <typename Visit> kzq_result_t read_entries(EntryReader &reader, Visit &&visit) {
    for (;;) {
        kzq_result_t result = reader.next();
        if (result != KZQ_SUCCESS) {
            return result;
        }
        if constexpr (std::is_void_v<decltype(visit(reader.entry()))>) {
            visit(reader.entry());
        } else if (!visit(reader.entry())) {
            return KZQ_SUCCESS;
        }
    }
}

} // namespace kzq_host

#endif
