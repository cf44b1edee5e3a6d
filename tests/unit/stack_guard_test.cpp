#include "stack_guard.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>

namespace kzq {
namespace {

// Sources as a process start might see them.
StackGuardSources typical_sources() {
    StackGuardSources s;
    s.systemTime = 0x01DB4C7E12345678u;
    s.processId = 0x1A2C;
    s.threadId = 0x1A30;
    s.tickCount = 0x0CA1B2C3;
    s.performanceCounter = 0x00000123456789ABu;
    s.guardAddress = 0x00007FF6ABCD3010u;
    return s;
}

struct SourceChange {
    const char *name;
    void (*change)(StackGuardSources &);
};

std::ostream &operator<<(std::ostream &os, const SourceChange &c) { return os << c.name; }

class GuardSources : public testing::TestWithParam<SourceChange> {};

// A guard that ignores a source, or a part of one, is easier to guess; the high halves matter
// for the 32-bit guard too, and values that equal or mirror each other must not cancel out.
TEST_P(GuardSources, EveryChangeOfASourceChangesTheGuardOfEitherWidth) {
    StackGuardSources changed = typical_sources();
    GetParam().change(changed);
    for (unsigned bits : {32u, 64u}) {
        EXPECT_NE(stack_guard(changed, bits), stack_guard(typical_sources(), bits))
            << bits << "-bit guard";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, GuardSources,
    testing::Values(
        SourceChange{"SystemTimeLowBit", [](StackGuardSources &s) { s.systemTime ^= 1; }},
        SourceChange{"SystemTimeHighHalf",
                     [](StackGuardSources &s) { s.systemTime ^= std::uint64_t{1} << 40; }},
        SourceChange{"ProcessId", [](StackGuardSources &s) { s.processId += 4; }},
        SourceChange{"ThreadId", [](StackGuardSources &s) { s.threadId += 4; }},
        SourceChange{"ProcessAndThreadIdSwapped",
                     [](StackGuardSources &s) { std::swap(s.processId, s.threadId); }},
        SourceChange{"EqualIdsTimeAndCounter",
                     [](StackGuardSources &s) {
                         s.threadId = s.processId;
                         s.performanceCounter = s.systemTime;
                     }},
        SourceChange{"TickCount", [](StackGuardSources &s) { s.tickCount += 16; }},
        SourceChange{"PerformanceCounterLowBit",
                     [](StackGuardSources &s) { s.performanceCounter ^= 1; }},
        SourceChange{"PerformanceCounterHighHalf",
                     [](StackGuardSources &s) {
                         s.performanceCounter ^= std::uint64_t{1} << 63;
                     }},
        SourceChange{"GuardAddressPage",
                     [](StackGuardSources &s) { s.guardAddress += 0x10000; }},
        SourceChange{"GuardAddressHighHalf",
                     [](StackGuardSources &s) { s.guardAddress ^= std::uint64_t{1} << 44; }}),
    case_name<SourceChange>);

TEST(StackGuard, FitsAThirtyTwoBitWordWhenAskedFor) {
    EXPECT_LE(stack_guard(typical_sources(), 32), 0xFFFFFFFFu);
    EXPECT_GT(stack_guard(typical_sources(), 64), 0xFFFFFFFFu);
}

TEST(StackGuard, IsNotZeroWhenEverySourceIs) {
    EXPECT_NE(stack_guard(StackGuardSources{}, 32), 0u);
    EXPECT_NE(stack_guard(StackGuardSources{}, 64), 0u);
}

} // namespace
} // namespace kzq
