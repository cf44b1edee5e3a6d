// Turns one line's raw bytes into UTF-16 units, apart from cutting the lines: a UTF-16LE line's
// units as they are, an 8-bit line's characters from the system's 8-bit code page.
#ifndef KZQ_TEXT_DECODING_H
#define KZQ_TEXT_DECODING_H

#include <cstddef>

namespace kzq {

// Copies `count` little-endian UTF-16 units from `raw` into `out`.
void copy_utf16le(const unsigned char *raw, std::size_t count, char16_t *out);

// Decodes a line of 8-bit text into `out`, which has room for `length` units, and returns the
// units written. Runs of ASCII, which every 8-bit code page and UTF-8 keep as they are, are
// widened here; each other run goes to the system's conversion whole, from its first byte from
// 0x80 up to the first ASCII byte that follows an ASCII byte. That byte begins a character in
// every code page, as the second byte of a double-byte character (which may be ASCII) always
// follows a lead byte from 0x81 up; so each run begins and ends at a character's bounds, as the
// conversion needs, and a line gives the same units as a conversion of the whole line would.
std::size_t widen_line(const char *text, std::size_t length, char16_t *out);

} // namespace kzq

#endif
