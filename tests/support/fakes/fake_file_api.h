// Files held in memory, read in chunks of a chosen size, with reads and closes that fail on
// demand. Records which handles are open.
#ifndef KZQ_TESTS_FAKE_FILE_API_H
#define KZQ_TESTS_FAKE_FILE_API_H

#include "platform/file_api.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace kzq_test {

class FakeFileApi final : public kzq::FileApi {
public:
    std::map<std::string, std::string> files;
    std::size_t chunk = 7;        // the most bytes one read returns
    int failReadNumber = 0;       // the n-th read (counted from 1) fails; 0: none fails
    // Every read from this byte of a file on fails, and reads before it stop short of it, as at
    // a part of a disk that cannot be read.
    std::size_t failFromByte = static_cast<std::size_t>(-1);
    bool failCloses = false;

    kzq::FileHandle open_read(const char *path) override {
        auto it = files.find(path);
        if (it == files.end()) {
            return kzq::kNoFile;
        }
        kzq::FileHandle handle = nextHandle++;
        open[handle] = Open{&it->second, 0};
        return handle;
    }

    // Paths in UTF-16 are looked up by their UTF-8 form; one with a lone surrogate has none.
    kzq::FileHandle open_read_utf16(const char16_t *path) override {
        std::u16string units(path);
        std::string utf8(units.size() * kzq::kMaxUtf8BytesPerUnit, '\0');
        std::ptrdiff_t length = kzq::utf8_from_utf16(units.data(), units.size(), &utf8[0]);
        if (length < 0) {
            return kzq::kNoFile;
        }
        utf8.resize(static_cast<std::size_t>(length));
        return open_read(utf8.c_str());
    }

    kzq::FileHandle open_read_utf8(const char *path) override { return open_read(path); }

    std::ptrdiff_t read(kzq::FileHandle file, void *buffer, std::size_t capacity) override {
        ++reads;
        if (reads == failReadNumber) {
            return -1;
        }
        Open &f = open.at(file);
        if (f.position >= failFromByte) {
            return -1;
        }
        std::size_t n =
            std::min({capacity, chunk, f.content->size() - f.position, failFromByte - f.position});
        std::memcpy(buffer, f.content->data() + f.position, n);
        f.position += n;
        return static_cast<std::ptrdiff_t>(n);
    }

    bool close(kzq::FileHandle file) override {
        closed.insert(file);
        open.erase(file);
        return !failCloses;
    }

    struct Open {
        const std::string *content;
        std::size_t position;
    };
    std::map<kzq::FileHandle, Open> open;
    std::multiset<kzq::FileHandle> closed;
    int reads = 0;

private:
    kzq::FileHandle nextHandle = 100;
};

} // namespace kzq_test

#endif
