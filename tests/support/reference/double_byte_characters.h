// Characters of the double-byte code pages for generated exports: many of them end in a byte
// that is a backslash, a bracket or an at sign in ASCII, the ones a reader could mistake for
// delimiters.
#ifndef KZQ_REFERENCE_DOUBLE_BYTE_CHARACTERS_H
#define KZQ_REFERENCE_DOUBLE_BYTE_CHARACTERS_H

#include <cstddef>

namespace kzq_reference {

struct DoubleByteCharacter {
    char32_t character;
    const char *bytes; // its two bytes in the code page
};

// The characters of code page 932, 936 or 950; none (a count of 0) for any other code page.
const DoubleByteCharacter *double_byte_characters(int codePage, std::size_t *count);

// The two bytes of `c` in `codePage`, or nullptr when it is none of that code page's characters
// above.
const char *double_byte_form(int codePage, char32_t c);

} // namespace kzq_reference

#endif
