// A second, independent reading of registry exports, for the tests only. It is written for
// plainness, not speed: the whole file is held in memory and each rule of the reader is one pass
// over it. It shares no code with the library, only the public header's result codes, so that a
// fault in one is not copied into the other.
#ifndef KZQ_REFERENCE_READER_H
#define KZQ_REFERENCE_READER_H

#include "kzqtools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kzq_reference {

// What one successful call of KZQGetNextRegFileLine writes into the caller's storage.
struct Entry {
    bool isKey = false;
    std::string name; // keyOrName, without its zero byte
    std::string type; // without its zero byte
    std::string data; // a text, or a hex value's bytes; without the zero byte that follows
    bool writesByteCount = false;
    std::uint32_t byteCount = 0;
};

// Every entry of a file, in the order in which the calls deliver them. The call after the last
// entry, and every one after it, returns KZQ_END_OF_FILE.
std::vector<Entry> read_entries(const std::string &fileBytes);

// Well-formed UTF-16 (every surrogate paired) in the platform's 8-bit texts: UTF-8 on Linux, the
// ANSI code page on Windows, where a character that the code page lacks becomes '?'.
std::string narrow_text(const std::u16string &units);

} // namespace kzq_reference

#endif
