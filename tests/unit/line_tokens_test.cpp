// Where a line's characters begin, as the continuation test and the key's closing bracket ask
// it: from the run of lead bytes before a byte only, against a walk over every character from
// the line's start.
#include "fake_code_page.h"
#include "line_tokens.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kzq_test {
namespace {

// The characters' starts, the slow way: every one from the first, which is the second byte of a
// character when the text before it left a lead byte open.
std::vector<bool> starts_by_walking(const std::string &text, const kzq::LeadBytes &leads,
                                    bool afterOpenLead) {
    std::vector<bool> starts(text.size(), false);
    std::size_t i = afterOpenLead && !text.empty() && kzq::LeadBytes::can_be_second(text[0]);
    while (i < text.size()) {
        starts[i] = true;
        bool pair = leads.is_lead(text[i]) && i + 1 < text.size() &&
                    kzq::LeadBytes::can_be_second(text[i + 1]);
        i += pair ? 2 : 1;
    }
    return starts;
}

// Texts dense with lead bytes, with bytes that can and cannot be their second (a backslash and a
// bracket among the first), in the lead bytes of each double-byte code page.
TEST(CharacterStarts, AreThoseOfAWalkFromTheStart) {
    const char alphabet[] = {'\x81', '\x83', '\x95', '\xE0', '\xFC', '\xFE', '\\', ']', '"',
                             ',',    'a',    '\x3F', '\x40', '\x7F', '\xA0'};
    std::mt19937 random(20261213);
    for (int codePage : {932, 936, 950}) {
        const kzq::LeadBytes leads = fake_lead_bytes(codePage);
        for (int sample = 0; sample < 2000; ++sample) {
            std::string text(1 + random() % 12, ' ');
            for (char &c : text) {
                c = alphabet[random() % sizeof alphabet];
            }
            for (bool afterOpenLead : {false, true}) {
                std::vector<bool> starts = starts_by_walking(text, leads, afterOpenLead);
                for (std::size_t j = 0; j < text.size(); ++j) {
                    ASSERT_EQ(kzq::begins_character(text, j, leads, afterOpenLead), starts[j])
                        << "code page " << codePage << ", byte " << j << " of a text of "
                        << text.size() << (afterOpenLead ? ", after an open lead byte" : "");
                }
            }
        }
    }
}

} // namespace
} // namespace kzq_test
