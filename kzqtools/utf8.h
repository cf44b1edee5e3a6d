// UTF-8, the 8-bit text of POSIX systems and of the entry API's UTF-8 paths, to and from UTF-16.
#ifndef KZQ_UTF8_H
#define KZQ_UTF8_H

#include <cstddef>

namespace kzq {

// The most UTF-8 bytes that one UTF-16 unit becomes (a surrogate pair, two units, becomes four).
constexpr std::size_t kMaxUtf8BytesPerUnit = 3;

// Converts `count` UTF-16 units into `out`, which has room for kMaxUtf8BytesPerUnit bytes per
// unit. Returns the bytes written, or -1 when a surrogate has no partner: such a text has no
// UTF-8 form.
std::ptrdiff_t utf8_from_utf16(const char16_t *units, std::size_t count, char *out);

// Converts `length` bytes of UTF-8 into `out`, which has room for `length` units. Each maximal
// part of an ill-formed sequence (a byte that begins nothing, a sequence cut short, an overlong
// form, a surrogate's or a code point's beyond U+10FFFF) becomes one U+FFFD, as Unicode
// recommends. Returns the units written; `*wellFormed`, if given, tells whether any U+FFFD was
// made for an ill-formed part.
std::size_t utf16_from_utf8(const char *text, std::size_t length, char16_t *out,
                            bool *wellFormed = nullptr);

} // namespace kzq

#endif
