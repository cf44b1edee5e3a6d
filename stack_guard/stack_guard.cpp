#include "stack_guard.h"

#include <initializer_list>

namespace kzq {
namespace {

// A bijective mix of 64 bits in which each input bit flips about half the output bits (the
// finaliser of the SplitMix64 generator).
std::uint64_t mix(std::uint64_t value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

} // namespace

std::uint64_t stack_guard(const StackGuardSources &sources, unsigned wordBits) {
    // Any start but zero: mixed from zero, sources that are all zero would give a zero guard.
    std::uint64_t guard = 0x9E3779B97F4A7C15u;
    for (std::uint64_t source :
         {sources.systemTime, std::uint64_t{sources.processId}, std::uint64_t{sources.threadId},
          std::uint64_t{sources.tickCount}, sources.performanceCounter, sources.guardAddress}) {
        guard = mix(guard ^ source);
    }
    if (wordBits == 32) {
        guard = (guard ^ (guard >> 32)) & 0xFFFFFFFFu;
    }
    return guard;
}

} // namespace kzq
