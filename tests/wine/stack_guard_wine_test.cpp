// Our stack protection on Windows, from outside a protected program: each process gets a guard
// of its own, and an overrun ends the process at once, with the status by which the system
// reports an overrun of a stack buffer, and with nothing of the process run after it.
#include "process.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

constexpr std::uint32_t kStackBufferOverrun = 0xC0000409u;

kzq_test::ProcessResult probe(const char *mode) {
    return kzq_test::run_process({kzq_test::program_path("kzq_stack_guard_probe"), mode});
}

TEST(StackGuard, IsSetAtLoadAndDiffersFromOneProcessToTheNext) {
    kzq_test::ProcessResult first = probe("guard");
    kzq_test::ProcessResult second = probe("guard");
    ASSERT_TRUE(first.started && second.started);
    ASSERT_EQ(first.exitCode, 0u) << first.err;
    ASSERT_EQ(second.exitCode, 0u) << second.err;
    EXPECT_NE(first.out, "0\n") << "the guard was never set";
    EXPECT_NE(first.out, second.out);
}

TEST(StackGuard, AnOverrunEndsTheProcessAtOnceAndRunsNothingOfIt) {
    kzq_test::ProcessResult run = probe("overrun");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, kStackBufferOverrun) << std::hex << run.exitCode;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

} // namespace
