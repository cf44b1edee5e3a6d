// UTF-16LE text narrowed into the platform's 8-bit code page as a file's bytes arrive, batch by
// batch: the layer under the line splitting of a UTF-16LE export, which knows nothing of lines.
#ifndef KZQ_UTF16_NARROWING_H
#define KZQ_UTF16_NARROWING_H

#include "platform/code_page.h"

#include <cstddef>

namespace kzq {

// The most bytes of text that narrowing a batch of `rawLength` bytes makes: every unit at its
// longest, and a replacement character for an odd last byte.
constexpr std::size_t narrowed_capacity(std::size_t rawLength) {
    return (rawLength / 2 + 1) * kMaxBytesPerUtf16Unit;
}

struct Narrowed {
    std::size_t consumed; // the batch's first bytes that were narrowed; the rest waits
    std::size_t written;  // the bytes of text made of them
};

// Narrows the whole code units of the `rawLength` bytes at `raw` into `out`, which has room for
// narrowed_capacity(rawLength) bytes; `units` has room for rawLength / 2 code units on their way
// to the code page. A high surrogate that ends the batch and an odd last byte are left for the
// next batch, which may bring what completes them, unless the file has ended (`atEnd`); then,
// like any surrogate without its partner, they become the replacement character.
Narrowed narrow_utf16le(const unsigned char *raw, std::size_t rawLength, bool atEnd,
                        char16_t *units, char *out);

} // namespace kzq

#endif
