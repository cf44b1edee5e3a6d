#include "bench_platform.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kzqbench {

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

unsigned process_id() { return static_cast<unsigned>(getpid()); }

bool narrow_text_is_utf8() { return true; }

std::string default_directory() { return "/tmp"; }

// The peak is the child's own high-water mark of resident memory since it started this program
// (see report_own_peak), so that neither the generator nor the other readers count.
long peak_kilobytes_of_child(const char *how, const std::string &path) {
    const char self[] = "/proc/self/exe";
    int report[2];
    if (pipe(report) != 0) {
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(report[1], STDOUT_FILENO);
        close(report[0]);
        close(report[1]);
        execl(self, self, "--child", how, path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(report[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got; pid > 0 && (got = read(report[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(report[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || text.empty()) {
        return -1;
    }
    return std::strtol(text.c_str(), nullptr, 10);
}

// VmHWM counts this program's image only: exec gave the process a new address space.
void report_own_peak() {
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return;
    }
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            std::printf("%ld\n", std::strtol(line + 6, nullptr, 10));
            break;
        }
    }
    std::fclose(status);
}

} // namespace kzqbench
