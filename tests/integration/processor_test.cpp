// Which path the library's searches take in this build, and on this processor: those of SSE2 on
// every x86-64 build and on a 32-bit one where the processor has SSE2, the plain loops where it
// has none and in a build that takes it to have none (KZQ_FORCE_SCALAR). Every processor that
// runs these tests has SSE2: x86-64 processors, and the one that qemu-i386 emulates by default.
// A run on an emulated processor without it names the path it expects in KZQ_EXPECTED_PATH.
#include "processor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace kzq_test {
namespace {

#ifdef KZQ_X86
TEST(Processor, TheSearchesTakeThePathOfThisBuildAndProcessor) {
#if defined(KZQ_FORCE_SCALAR)
    std::string expected = "plain";
#else
    const char *named = std::getenv("KZQ_EXPECTED_PATH");
    std::string expected = named != nullptr ? named : "SSE2";
#endif
    std::string taken = kzq::has_sse2() ? "SSE2" : "plain";
    std::cout << "the searches take the " << taken << " path\n";
    EXPECT_EQ(taken, expected);
}
#endif

} // namespace
} // namespace kzq_test
