// Reads the next key or value of a registry export and splits it into what a host receives.
#ifndef KZQ_REG_READER_H
#define KZQ_REG_READER_H

#include "kzqtools.h"
#include "lead_bytes.h"
#include "line_source.h"
#include "platform/memory.h"
#include "value_decoding.h"

#include <cstddef>
#include <cstdint>

namespace kzq {

// The caller's storage for one entry, of the sizes the header promises: KZQ_TEXT_BYTES for the
// name and the type, KZQ_DATA_BYTES for the data.
struct EntryOutput {
    std::int32_t *isKey;
    char *keyOrName;
    char *data;
    char *type;
    std::uint32_t *byteCount;
};

// A line holds at most kLineLimit characters and a hex value at most kHexByteLimit bytes; each
// fills its buffer with the zero byte after it.
static_assert(kLineLimit + 1 == KZQ_TEXT_BYTES, "names and types fill KZQ_TEXT_BYTES");
static_assert(kHexByteLimit + 1 == KZQ_DATA_BYTES, "data fills KZQ_DATA_BYTES");

// Reads lines until one holds an entry and writes it into `out`, only on KZQ_SUCCESS; a byte
// that `leads` names and the byte after it are one character, whose second byte is never a
// delimiter. Returns KZQ_SUCCESS, KZQ_END_OF_FILE, KZQ_ERR_FILE_READ, or KZQ_ERR_NO_MEMORY when
// `memory` refuses the block a hex value is assembled in (the lines of that value after its first
// stay unread).
kzq_result_t read_entry(LineSource &lines, Memory &memory, const LeadBytes &leads,
                        const EntryOutput &out);

} // namespace kzq

#endif
