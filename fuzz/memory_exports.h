// The four exports' calls answered by a reading slot of the fuzz target's own, over files held in
// memory: the library's core as the exports drive it, without a system call per input.
#ifndef KZQ_FUZZ_MEMORY_EXPORTS_H
#define KZQ_FUZZ_MEMORY_EXPORTS_H

#include <cstddef>
#include <string>

namespace kzq_fuzz {

// Holds a read of `fileBytes` through a fresh reading slot against the reference, as
// compare_with_reference does for the exports; the file hands out at most `chunk` bytes a read.
// Both readers take the lead bytes of `codePage` (932, 936 or 950; any other has none) for
// the system's. Afterwards every file must be closed and every block given back. Returns an
// empty text, or a description of the first disagreement.
std::string compare_in_memory(const std::string &fileBytes, std::size_t chunk, int codePage);

} // namespace kzq_fuzz

#endif
