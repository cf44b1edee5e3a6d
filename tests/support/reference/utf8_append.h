// UTF-8 for the tests' own use: the generator writes UTF-8 exports with it, and the reference
// makes UTF-8 of UTF-16 text with it on Linux.
#ifndef KZQ_REFERENCE_UTF8_APPEND_H
#define KZQ_REFERENCE_UTF8_APPEND_H

#include <string>

namespace kzq_reference {

inline void append_utf8(std::string &out, char32_t c) {
    auto byte = [&](char32_t b) { out += static_cast<char>(static_cast<unsigned char>(b)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | c >> 6);
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | c >> 12);
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | c >> 18);
        byte(0x80 | (c >> 12 & 0x3F));
        byte(0x80 | (c >> 6 & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

} // namespace kzq_reference

#endif
