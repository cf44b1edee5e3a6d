// The caller's side of the entry API, written once for every host of our own: a handle that is
// closed when its reader goes, the entry's size set before each call, and the loop that reads a
// file to its end.
#ifndef KZQ_HOST_REG_FILE_READER_H
#define KZQ_HOST_REG_FILE_READER_H

#include "host_library.h"

namespace kzq_host {

class RegFileReader {
public:
    explicit RegFileReader(const EntryExports &exports) : exports_(exports) {}
    ~RegFileReader() { close(); }
    // The reader owns its handle.
    RegFileReader(const RegFileReader &) = delete;
    RegFileReader &operator=(const RegFileReader &) = delete;

    // Opens the file by its UTF-8 or its UTF-16 path, closing the file read before, if any.
    kzq_result_t open_utf8(const char *path) {
        close();
        return exports_.openUtf8(path, &file_);
    }
    kzq_result_t open_w(const kzq_char16_t *path) {
        close();
        return exports_.openW(path, &file_);
    }

    // One call of KZQRegFileNext; on KZQ_SUCCESS entry() holds what arrived, until the next
    // call. Inline, because the benchmark sets this loop against the exports' loop.
    kzq_result_t next() {
        entry_.size = sizeof entry_;
        return exports_.next(file_, &entry_);
    }
    const KZQRegEntry &entry() const { return entry_; }

    // Closes the open file; KZQ_SUCCESS when none is open.
    kzq_result_t close() {
        if (file_ == nullptr) {
            return KZQ_SUCCESS;
        }
        kzq_result_t result = exports_.close(file_);
        file_ = nullptr;
        return result;
    }

private:
    const EntryExports &exports_;
    KZQRegFile *file_ = nullptr;
    KZQRegEntry entry_{};
};

// Reads entries until a result other than KZQ_SUCCESS and returns it, handing each entry to
// `visit`.
template <typename Visit> kzq_result_t read_reg_entries(RegFileReader &reader, Visit &&visit) {
    for (;;) {
        kzq_result_t result = reader.next();
        if (result != KZQ_SUCCESS) {
            return result;
        }
        visit(reader.entry());
    }
}

} // namespace kzq_host

#endif
