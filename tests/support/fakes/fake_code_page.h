// The lead bytes that Windows reports for its double-byte ANSI code pages, so that the reader's
// rule for two-byte characters is tested on any platform: as the library's lead bytes, and as
// the reference reader's.
#ifndef KZQ_TESTS_FAKE_CODE_PAGE_H
#define KZQ_TESTS_FAKE_CODE_PAGE_H

#include "lead_bytes.h"

#include <bitset>
#include <vector>

namespace kzq_test {

struct LeadRange {
    unsigned char first;
    unsigned char last;
};

// A code page that no system has, as a faulty answer of the system would describe it: 932's lead
// bytes with the capital letters among them, below 0x80. The library reads it byte for byte.
constexpr int kLeadBytesBelow0x80 = 1;

// 932 Japanese, 936 Simplified Chinese, 949 Korean, 950 Traditional Chinese. Every other code
// page, 1252 and UTF-8 among them, has none.
inline std::vector<LeadRange> lead_ranges(int codePage) {
    switch (codePage) {
    case kLeadBytesBelow0x80:
        return {{0x81, 0x9F}, {0x41, 0x5A}, {0xE0, 0xFC}};
    case 932:
        return {{0x81, 0x9F}, {0xE0, 0xFC}};
    case 936:
    case 949:
    case 950:
        return {{0x81, 0xFE}};
    default:
        return {};
    }
}

inline kzq::LeadBytes fake_lead_bytes(int codePage) {
    kzq::LeadBytes leads;
    for (LeadRange range : lead_ranges(codePage)) {
        leads.add_range(range.first, range.last);
    }
    return leads;
}

inline std::bitset<256> fake_lead_set(int codePage) {
    std::bitset<256> leads;
    for (LeadRange range : lead_ranges(codePage)) {
        for (unsigned byte = range.first; byte <= range.last; ++byte) {
            leads[byte] = true;
        }
    }
    return leads;
}

} // namespace kzq_test

#endif
