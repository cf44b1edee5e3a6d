#include "process_resources.h"

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace kzq_test {

std::uint64_t address_space_bytes() {
    std::uint64_t kilobytes = 0;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned long long value = 0;
            if (std::sscanf(line, "VmSize: %llu kB", &value) == 1) {
                kilobytes = value;
                break;
            }
        }
        std::fclose(status);
    }
    return kilobytes * 1024;
}

std::uint64_t allocated_bytes() { return mallinfo2().uordblks; }

std::uint64_t open_handles() {
    std::uint64_t count = 0;
    if (DIR *fds = opendir("/proc/self/fd")) {
        while (dirent *entry = readdir(fds)) {
            // The listing's own descriptor is counted, as it is in every call.
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                ++count;
            }
        }
        closedir(fds);
    }
    return count;
}

bool allow_handles(std::uint64_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return false;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) {
        return true;
    }
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) {
        return false;
    }
    limit.rlim_cur = static_cast<rlim_t>(wanted);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace kzq_test
