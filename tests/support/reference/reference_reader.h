// A second, independent reading of registry exports, for the tests only. It is written for
// plainness, not speed: the whole file is held in memory and each rule of the reader is one pass
// over it. It shares no code with the library, only the public header's result codes, so that a
// fault in one is not copied into the other.
#ifndef KZQ_REFERENCE_READER_H
#define KZQ_REFERENCE_READER_H

#include "kzqtools.h"

#include <bitset>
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

// The bytes that begin a two-byte character in the 8-bit texts being read.
using LeadSet = std::bitset<256>;

// The platform's: those of the ANSI code page on Windows, none on Linux.
LeadSet system_lead_set();

// Every entry of a file, in the order in which the calls deliver them. The call after the last
// entry, and every one after it, returns KZQ_END_OF_FILE.
std::vector<Entry> read_entries(const std::string &fileBytes,
                                const LeadSet &leads = system_lead_set());

// Well-formed UTF-16 (every surrogate paired) in the platform's 8-bit texts: UTF-8 on Linux, the
// ANSI code page on Windows, where a character that the code page lacks becomes '?'.
std::string narrow_text(const std::u16string &units);

} // namespace kzq_reference

#endif
