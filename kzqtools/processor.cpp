#include "processor.h"

#if defined(__i386__) && !defined(KZQ_FORCE_SCALAR)
#include <cpuid.h>

namespace kzq {
namespace {

bool ask_for_sse2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (d & bit_SSE2) != 0;
}

} // namespace

const bool kHasSse2 = ask_for_sse2();

} // namespace kzq
#endif
