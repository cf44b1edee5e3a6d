// Reads a file through the library's exports, as a host does, and holds every call against the
// reference reader: each result code and every byte of the caller's storage must agree.
#ifndef KZQ_REFERENCE_CHECK_H
#define KZQ_REFERENCE_CHECK_H

#include "host_library.h"
#include "reference_reader.h"

#include <cstddef>
#include <string>

namespace kzq_reference {

// Opens the file at `path`, whose bytes are `fileBytes`, reads it to its end and one call
// beyond, closes it, reads once more and closes again. Before each read the caller's storage is
// filled with a pattern; each buffer has the size the header names and `slack` bytes more.
// Returns an empty text when every call agrees with the reference, or else a description
// of the first disagreement. The file is closed either way. The reference reads the file's texts
// with the lead bytes `leads`, which must be those the library reads them with.
std::string compare_with_reference(const kzq_host::Exports &exports, const std::string &path,
                                   const std::string &fileBytes, std::size_t slack,
                                   const LeadSet &leads = system_lead_set());

} // namespace kzq_reference

#endif
