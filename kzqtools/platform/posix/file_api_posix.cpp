#include "platform/file_api.h"

#include "utf8.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace kzq {
namespace {

class PosixFileApi final : public FileApi {
public:
    FileHandle open_read(const char *path) override {
        int fd;
        do {
            fd = ::open(path, O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        return fd < 0 ? kNoFile : static_cast<FileHandle>(fd);
    }

    FileHandle open_read_utf16(const char16_t *path) override {
        std::size_t count = 0;
        while (path[count] != 0) {
            ++count;
        }
        if (count > (static_cast<std::size_t>(-1) - 1) / kMaxUtf8BytesPerUnit) {
            return kNoFile;
        }
        auto *utf8 = static_cast<char *>(std::malloc(count * kMaxUtf8BytesPerUnit + 1));
        if (utf8 == nullptr) {
            return kNoFile;
        }
        std::ptrdiff_t length = utf8_from_utf16(path, count, utf8);
        FileHandle file = kNoFile;
        if (length >= 0) {
            utf8[length] = '\0';
            file = open_read(utf8);
        }
        std::free(utf8);
        return file;
    }

    // The system's paths are bytes, UTF-8 by convention: they are taken as they are.
    FileHandle open_read_utf8(const char *path) override { return open_read(path); }

    std::ptrdiff_t read(FileHandle file, void *buffer, std::size_t capacity) override {
        ssize_t got;
        do {
            got = ::read(static_cast<int>(file), buffer, capacity);
        } while (got < 0 && errno == EINTR);
        return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
    }

    bool close(FileHandle file) override { return ::close(static_cast<int>(file)) == 0; }
};

PosixFileApi api;

} // namespace

FileApi &system_file_api() { return api; }

} // namespace kzq
