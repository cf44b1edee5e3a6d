// Reads a file through the library's exports, as a host does, and holds every call against the
// reference reader: each result code and every byte of the caller's storage must agree.
#ifndef KZQ_REFERENCE_CHECK_H
#define KZQ_REFERENCE_CHECK_H

#include "kzqtools.h"

#include <cstddef>
#include <string>

namespace kzq_reference {

// The three reading exports, however the host reached them.
struct ReaderExports {
    kzq_result_t(KZQ_CALL *open)(const char *);
    kzq_result_t(KZQ_CALL *next)(int32_t *, char *, char *, char *, uint32_t *);
    kzq_result_t(KZQ_CALL *close)(void);
};

// Opens the file at `path`, whose bytes are `fileBytes`, reads it to its end and one call
// beyond, closes it, reads once more and closes again. Before each read the caller's storage is
// filled with a pattern; keyOrName and type are 4095 bytes, data 4097, each with `slack` bytes
// more. Returns an empty text when every call agrees with the reference, or else a description
// of the first disagreement. The file is closed either way.
std::string compare_with_reference(const ReaderExports &exports, const std::string &path,
                                   const std::string &fileBytes, std::size_t slack);

} // namespace kzq_reference

#endif
