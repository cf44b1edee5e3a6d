// The entry API's calls answered by the library's core over a file held in memory, held against
// the plain reference of the registry editor's rules, without a system call per input.
#ifndef KZQ_FUZZ_MEMORY_ENTRIES_H
#define KZQ_FUZZ_MEMORY_ENTRIES_H

#include <cstddef>
#include <string>

namespace kzq_fuzz {

// Reads `fileBytes` through a fresh table of entry files, as compare_entries_with_reference does
// for the exports; the file hands out at most `chunk` bytes a read. Afterwards every file must be
// closed and every block given back. Returns an empty text, or a description of the first
// disagreement.
std::string compare_entries_in_memory(const std::string &fileBytes, std::size_t chunk);

} // namespace kzq_fuzz

#endif
