// Reads a file through the entry API, as a host does, and holds every entry against the plain
// reference of the registry editor's rules (reference_entries.h).
#ifndef KZQ_REFERENCE_ENTRY_CHECK_H
#define KZQ_REFERENCE_ENTRY_CHECK_H

#include "host_library.h"
#include "reference_entries.h"

#include <string>
#include <vector>

namespace kzq_reference {

// An entry as KZQRegFileNext filled it, in the reference's terms; `problem` names what broke the
// entry's own contract (a text without its zero, a pointer missing), empty when none did.
EditorEntry entry_from_api(const KZQRegEntry &entry, std::string &problem);

// What the library delivered for a file: the open's result, every entry up to the end, and
// what broke the contract on the way (a failed call, an entry written by a call that failed),
// empty when nothing did.
struct ApiReading {
    kzq_result_t opened = KZQ_SUCCESS;
    std::vector<EditorEntry> entries;
    std::string problem;
};

// Opens the file at `path` by its UTF-8 path and reads it to its end and once beyond, and closes
// it. A file that gives more than `limit` entries is read no further, and that is a problem.
ApiReading read_api_entries(const kzq_host::EntryExports &exports, const std::string &path,
                            std::size_t limit);

// Opens the file at `path`, whose bytes are `fileBytes`, by its UTF-8 path, reads it to its end
// and twice beyond, and closes it; a file that the reference refuses must be refused at the
// open. Each entry must equal the reference's, and a call that fails must leave the caller's
// entry untouched. Returns an empty text when all agrees, or else the first disagreement, with
// the reference's entry and the library's. The file is closed either way.
std::string compare_entries_with_reference(const kzq_host::EntryExports &exports,
                                           const std::string &path, const std::string &fileBytes);

} // namespace kzq_reference

#endif
