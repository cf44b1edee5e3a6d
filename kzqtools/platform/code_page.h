// The platform's 8-bit texts: the ANSI code page on Windows, UTF-8 elsewhere. What the system
// answers of them: which bytes begin a two-byte character (what those mean for a line is the
// reader's rule, lead_bytes.h), and the conversion of UTF-16 text.
#ifndef KZQ_PLATFORM_CODE_PAGE_H
#define KZQ_PLATFORM_CODE_PAGE_H

#include "lead_bytes.h"

#include <cstddef>

namespace kzq {

// The lead bytes of the platform's 8-bit texts: on Windows those of the ANSI code page, asked of
// the system at each call; elsewhere none. The reading slot asks once, as the library is loaded,
// and keeps them: a copy of its own needs no other object of the library made before it.
LeadBytes system_lead_bytes();

// The most bytes that one UTF-16 code unit can become.
constexpr std::size_t kMaxBytesPerUtf16Unit = 3;

// Converts `count` well-formed UTF-16 code units (every surrogate paired; a surrogate pair is
// never split) into `out`, which has room for kMaxBytesPerUtf16Unit bytes per unit. A character
// that the code page lacks becomes its replacement character. Returns the bytes written.
std::size_t narrow_from_utf16(const char16_t *units, std::size_t count, char *out);

// Converts `length` bytes of 8-bit text that begin and end at a character's bounds into UTF-16
// as the system reads its 8-bit texts: from the ANSI code page on Windows, where a byte that
// the code page does not define becomes the code page's own default; from UTF-8 elsewhere,
// where each byte that begins no well-formed character becomes U+FFFD. `out` has room for
// `length` units, which is always enough. Returns the units written.
std::size_t widen_to_utf16(const char *text, std::size_t length, char16_t *out);

} // namespace kzq

#endif
