#include "stack_guard.h"

#include <windows.h>

#include <cstdint>

// The names and types that the compiler's stack protection refers to in every protected
// function.
extern "C" {

// Read by every protected function on entry and on return.
std::uintptr_t __stack_chk_guard;

// Called instead of a protected function's return when its guard was overwritten. Its stack can
// no longer be trusted, so nothing of the process may run any more: no exception is raised, no
// handler, destructor or exit routine runs; the process ends at once, with the code by which
// the system reports an overrun of a stack buffer.
[[noreturn]] void __stack_chk_fail(void) {
    TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    // Ending its own process does not return; should it ever, the process stops here.
    __builtin_trap();
}

} // extern "C"

namespace {

// Sets the guard once, when the image is loaded: as the first of its constructors, before main
// or the entry routine of a DLL, and before any protected function of ours runs. It must not be
// protected itself, since it changes the guard between its entry and its return.
__attribute__((constructor(101), no_stack_protector)) void set_stack_guard() {
    kzq::StackGuardSources sources;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    sources.systemTime = std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime;
    sources.processId = GetCurrentProcessId();
    sources.threadId = GetCurrentThreadId();
    sources.tickCount = GetTickCount();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    sources.performanceCounter = static_cast<std::uint64_t>(counter.QuadPart);
    sources.guardAddress = reinterpret_cast<std::uintptr_t>(&__stack_chk_guard);
    __stack_chk_guard = static_cast<std::uintptr_t>(
        kzq::stack_guard(sources, sizeof(std::uintptr_t) * 8));
}

} // namespace
