#include "threads.h"

#include <windows.h>

namespace kzq_test {
namespace {

struct Start {
    HANDLE go;      // a manual-reset event, set once every thread is running
    bool cancelled; // set before `go` when not every thread could be started
    const std::function<void()> *piece;
};

// A named function rather than a lambda: on 32-bit Windows a thread's start routine is stdcall,
// and a lambda converts only to a function pointer of the compiler's default convention.
DWORD WINAPI thread_start(LPVOID argument) {
    auto *start = static_cast<Start *>(argument);
    WaitForSingleObject(start->go, INFINITE);
    if (!start->cancelled) {
        (*start->piece)();
    }
    return 0;
}

} // namespace

bool run_on_threads_at_once(const std::vector<std::function<void()>> &work) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (go == nullptr) {
        return false;
    }
    std::vector<Start> starts(work.size(), Start{go, false, nullptr});
    std::vector<HANDLE> threads;
    bool cancelled = false;
    for (std::size_t i = 0; i < work.size() && !cancelled; ++i) {
        starts[i].piece = &work[i];
        HANDLE thread = CreateThread(nullptr, 0, thread_start, &starts[i], 0, nullptr);
        if (thread == nullptr) {
            cancelled = true;
        } else {
            threads.push_back(thread);
        }
    }
    for (Start &start : starts) {
        start.cancelled = cancelled;
    }
    SetEvent(go);
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(go);
    return !cancelled;
}

} // namespace kzq_test
