// The search of the entry API's line cutting: for the next CR, LF or zero character, in 8-bit
// text or in UTF-16LE units, sixteen bytes at a time with SSE2 and eight at a time without.
#ifndef KZQ_LINE_END_SEARCH_H
#define KZQ_LINE_END_SEARCH_H

#include <cstddef>

namespace kzq {

// The offset of the first byte of [p, p + n) that is a CR, an LF or a zero, or n.
std::size_t find_stop_byte(const unsigned char *p, std::size_t n);

// The offset, in bytes, of the first little-endian unit of the `n` bytes at `p` (an even number)
// that is a CR, an LF or a zero, or n.
std::size_t find_stop_unit(const unsigned char *p, std::size_t n);

} // namespace kzq

#endif
