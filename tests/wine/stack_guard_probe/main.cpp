// A program with our stack protection, for stack_guard_wine_test:
//   kzq_stack_guard_probe guard     prints the guard that this process was given, in hex
//   kzq_stack_guard_probe overrun   overruns a buffer on the stack, past the guard
// Before it overruns, it sets up everything that an ending process could still run: an exit
// routine, a destructor, an unhandled-exception filter and a vectored exception handler, each of
// which would print a line. A protected process ends at the failed check, silently.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

void say(const char *what) {
    std::fputs(what, stdout);
    std::fflush(stdout);
}

struct Destructor {
    ~Destructor() { say("destructor ran\n"); }
} destructor;

LONG WINAPI unhandled(EXCEPTION_POINTERS *) {
    say("unhandled-exception filter ran\n");
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI vectored(EXCEPTION_POINTERS *) {
    say("vectored handler ran\n");
    return EXCEPTION_CONTINUE_SEARCH;
}

// Writes `count` bytes into a buffer of 16; the count comes from outside, so the compiler
// cannot see the overrun coming.
__attribute__((noinline)) void fill(std::size_t count) {
    char buffer[16];
    std::memset(buffer, 'A', count);
    say(buffer[0] == 'A' ? "" : "?");
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
        std::printf("%llx\n", static_cast<unsigned long long>(__stack_chk_guard));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "overrun") == 0) {
        std::atexit([] { say("exit routine ran\n"); });
        SetUnhandledExceptionFilter(unhandled);
        AddVectoredExceptionHandler(1, vectored);
        fill(static_cast<std::size_t>(std::strlen(argv[1]) * 16));
        say("returned past the overrun\n");
        return 0;
    }
    std::fputs("usage: kzq_stack_guard_probe guard|overrun\n", stderr);
    return 2;
}
