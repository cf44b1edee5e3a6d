#include "gtest/internal/custom/gtest-port.h"

#include <windows.h>

#include <cstdlib>

namespace testing {
namespace internal {

Notification::Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    // A test run cannot go on without it; googletest ends the process likewise when it cannot
    // make one of its own locks.
    if (event_ == nullptr) {
        std::abort();
    }
}

Notification::~Notification() { CloseHandle(event_); }

void Notification::Notify() { SetEvent(event_); }

void Notification::WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

} // namespace internal
} // namespace testing
