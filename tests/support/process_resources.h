// What the running test program holds of the system's resources, for tests that show that the
// library gives back what it takes, or how much it keeps.
#ifndef KZQ_TESTS_PROCESS_RESOURCES_H
#define KZQ_TESTS_PROCESS_RESOURCES_H

#include <cstdint>

namespace kzq_test {

// The bytes of address space that the process has reserved or committed, its images and
// mappings included: what a 32-bit process runs out of first.
std::uint64_t address_space_bytes();

// The bytes that the process's own allocations hold: the C library's heap in use natively; on
// Windows the private memory committed (heaps, large blocks, thread stacks), as the process's
// address space shows it. The system's figures for the process (PagefileUsage) would not do
// there: under an emulator Wine takes them from the emulator's process, code cache included.
std::uint64_t allocated_bytes();

// The file and other system handles that the process holds.
std::uint64_t open_handles();

// Raises the number of handles that the process may hold to at least `wanted` where the
// system sets a limit that the process may raise; false when it cannot hold that many.
bool allow_handles(std::uint64_t wanted);

} // namespace kzq_test

#endif
