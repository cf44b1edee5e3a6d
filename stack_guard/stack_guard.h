// The guard value of stack protection. A function compiled with -fstack-protector-strong puts
// the guard between its buffers and its return address on entry and compares it on return; an
// overrun that reaches the return address changes it on the way. On Windows we provide the
// guard and the routine that ends the process ourselves (stack_guard_win32.cpp): the compiler's
// own takes its random guard from a DLL that the library must not bind.
#ifndef KZQ_STACK_GUARD_H
#define KZQ_STACK_GUARD_H

#include <cstdint>

namespace kzq {

// What the guard is made of: values that differ from one start of a process to the next and can
// be read before any other code of ours runs, the sources that the system's own cookie uses.
struct StackGuardSources {
    std::uint64_t systemTime = 0;          // in 100-nanosecond steps since 1601
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    std::uint32_t tickCount = 0;           // milliseconds since the system started
    std::uint64_t performanceCounter = 0;
    std::uint64_t guardAddress = 0;        // where the guard lies: address randomisation moves it
};

// The guard for a word of 32 or 64 bits. Every bit of every source reaches every bit of the
// guard, so two sources cannot cancel each other, and a 32-bit guard keeps what the sources'
// high halves add.
std::uint64_t stack_guard(const StackGuardSources &sources, unsigned wordBits);

} // namespace kzq

#endif
