#include "unreadable_reason.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kzqdump {

std::string unreadable_reason(const char *path) {
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::strerror(errno);
    }
    // A folder opens like a file and fails only at the first read.
    char byte;
    ssize_t got;
    do {
        got = ::read(fd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    int error = errno;
    ::close(fd);
    return got < 0 ? std::strerror(error) : std::string();
}

} // namespace kzqdump
