/*
 * Gives the benchmark what it needs of Windows: the thread's kernel and user CPU time, the process
 * number, whether the ANSI code page is UTF-8, the temporary folder, and a child run on this
 * program's own image whose peak working set the parent reads through the child's handle once it
 * has exited. report_own_peak stays empty because the parent takes the figure itself.
 */
#include "bench_platform.h"

#include <windows.h>
#include <psapi.h>

#include <cstdlib>

namespace kzqbench {

double thread_cpu_seconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    auto ticks = [](const FILETIME &t) {
        return static_cast<double>(static_cast<unsigned long long>(t.dwHighDateTime) << 32 |
                                   t.dwLowDateTime);
    };
    // FILETIME counts 100-nanosecond ticks.
    return (ticks(kernel) + ticks(user)) * 1e-7;
}

unsigned process_id() { return static_cast<unsigned>(GetCurrentProcessId()); }

bool narrow_text_is_utf8() { return GetACP() == CP_UTF8; }

std::string default_directory() {
    char path[MAX_PATH];
    DWORD length = GetTempPathA(sizeof path, path);
    // GetTempPathA returns the length without the terminating null, and the path ends in a
    // backslash; length - 1 drops that backslash so export_path can append its own separator. A
    // result of zero or one not below the buffer size means failure or a path too long, and "." is
    // used instead.
    return length > 0 && length < sizeof path ? std::string(path, length - 1) : ".";
}

// The peak is the child's peak working set, so that neither the generator nor the other
// reader counts.
long peak_kilobytes_of_child(const char *how, const std::string &path) {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self) {
        return -1;
    }
    // Both paths are quoted so that spaces in them survive the child's command-line splitting.
    std::string command = "\"" + std::string(self) + "\" --child " + how + " \"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // CreateProcessA may write into the command-line buffer, so it gets the string's writable
    // storage.
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        return -1;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    bool ok = GetExitCodeProcess(child.hProcess, &status) && status == 0 &&
              GetProcessMemoryInfo(child.hProcess, &counters, sizeof counters);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // Bytes divided by 1024 give kilobytes, the unit the POSIX side reports.
    return ok ? static_cast<long>(counters.PeakWorkingSetSize / 1024) : -1;
}

void report_own_peak() {}

} // namespace kzqbench
