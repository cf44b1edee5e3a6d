#include "bench_platform.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace kzqbench {

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

unsigned process_id() { return static_cast<unsigned>(getpid()); }

bool narrow_text_is_utf8() { return true; }

std::string default_directory() { return "/tmp"; }

// The peak is the child's maximum resident set, so that neither the generator nor the other
// reader counts.
long peak_kilobytes_of_child(const char *how, const std::string &path) {
    const char self[] = "/proc/self/exe";
    pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, "--child", how, path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

} // namespace kzqbench
