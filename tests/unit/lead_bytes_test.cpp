// What the reader takes of the lead-byte ranges that the system reports for its code page: the
// ranges of a double-byte code page as they are, and nothing of an answer that names a lead byte
// below 0x80, which the reader's rule of characters cannot follow.
#include "lead_bytes.h"

#include "case_name.h"
#include "fake_code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kzq_test {
namespace {

struct RangesCase {
    const char *name;
    std::vector<LeadRange> reported;
    std::vector<LeadRange> taken; // the lead bytes that the reader then knows
};

std::ostream &operator<<(std::ostream &os, const RangesCase &c) { return os << c.name; }

class ReportedRanges : public testing::TestWithParam<RangesCase> {};

// Every byte is asked, and the text of a lead byte followed by a backslash tells whether the
// reader takes the two as one character.
TEST_P(ReportedRanges, AreTakenWholeOrNotAtAll) {
    const RangesCase &c = GetParam();
    kzq::LeadBytes leads;
    for (LeadRange range : c.reported) {
        leads.add_range(range.first, range.last);
    }
    std::string wrong;
    for (unsigned byte = 0; byte < 256; ++byte) {
        bool expected = false;
        for (LeadRange range : c.taken) {
            expected = expected || (byte >= range.first && byte <= range.last);
        }
        const char pair[] = {static_cast<char>(byte), '\\'};
        if (leads.is_lead(static_cast<char>(byte)) != expected ||
            leads.char_length(pair, 0, sizeof pair) != (expected ? 2u : 1u)) {
            wrong += " " + std::to_string(byte);
        }
    }
    EXPECT_EQ(wrong, "") << "bytes taken wrongly for lead bytes";
    EXPECT_EQ(leads.any(), !c.taken.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportedRanges,
    testing::Values(
        RangesCase{"None", {}, {}},
        RangesCase{"Japanese932", {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x81, 0x9F}, {0xE0, 0xFC}}},
        RangesCase{"Chinese936", {{0x81, 0xFE}}, {{0x81, 0xFE}}},
        RangesCase{"FromTheHighestByte", {{0xFF, 0xFF}}, {{0xFF, 0xFF}}},
        RangesCase{"FromTheLowestHighByte", {{0x80, 0x80}}, {{0x80, 0x80}}},
        RangesCase{"AnEmptyRangeIsNothing", {{0x9F, 0x81}}, {}},
        RangesCase{"ALowRangeAlone", {{0x41, 0x5A}}, {}},
        RangesCase{"ALowRangeForgetsTheRangesBefore", {{0x81, 0x9F}, {0x41, 0x5A}}, {}},
        RangesCase{"ALowRangeRefusesTheRangesAfter", {{0x41, 0x5A}, {0x81, 0x9F}}, {}},
        RangesCase{"ARangeFromBelow0x80Up", {{0x7F, 0xFE}}, {}},
        RangesCase{"TheLowestByte", {{0x00, 0x00}}, {}},
        RangesCase{"TheFakePageOfTheTests", lead_ranges(kLeadBytesBelow0x80), {}}),
    case_name<RangesCase>);

} // namespace
} // namespace kzq_test
