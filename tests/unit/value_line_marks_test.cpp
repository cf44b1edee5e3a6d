// A value line's marks name exactly its quotation marks, backslashes and '=', bit i for
// character i, for a text of at most 63 characters, where the processor has SSE2. Any other
// text is not marked, and the reader splits it character by character.
#include "value_line_marks.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kzq_test {
namespace {

struct MarkCase {
    const char *name;
    std::string text; // a value line without its line feed
    bool marked;      // on a processor with SSE2
};

std::ostream &operator<<(std::ostream &os, const MarkCase &c) { return os << c.name; }

class MarkingAValueLine : public testing::TestWithParam<MarkCase> {};

std::uint64_t expected_marks(const std::string &text, char c) {
    std::uint64_t marks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == c) {
            marks |= std::uint64_t{1} << i;
        }
    }
    return marks;
}

// The 32-bit library asks the processor whether it has SSE2, and so does the test. A build
// that forces the paths of a processor without it marks no line.
bool processor_marks() {
#if defined(KZQ_FORCE_SCALAR) || !(defined(__x86_64__) || defined(__i386__))
    return false;
#else
    return __builtin_cpu_supports("sse2");
#endif
}

void expect_marks_of(const MarkCase &c, const kzq::ValueLineMarks &marks) {
    EXPECT_EQ(marks.marked, c.marked && processor_marks());
    if (marks.marked) {
        EXPECT_EQ(marks.quotes, expected_marks(c.text, '"'));
        EXPECT_EQ(marks.backslashes, expected_marks(c.text, '\\'));
        EXPECT_EQ(marks.equals, expected_marks(c.text, '='));
    }
}

TEST_P(MarkingAValueLine, MarksEachCharacterOfASplitInTheTextAlone) {
    const MarkCase &c = GetParam();
    // The text alone in storage of its own size: a mark that read past it would be caught by
    // the address sanitizer.
    auto storage = std::make_unique<char[]>(c.text.size());
    std::copy(c.text.begin(), c.text.end(), storage.get());
    expect_marks_of(c, kzq::mark_value_line({storage.get(), c.text.size()}, c.text.size()));
}

TEST_P(MarkingAValueLine, MarksNothingOfTheTextAtHandBeyondIt) {
    const MarkCase &c = GetParam();
    std::string atHand = c.text + "\n" + std::string(64, '"') + std::string(64, '\\');
    expect_marks_of(c, kzq::mark_value_line({atHand.data(), c.text.size()}, atHand.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MarkingAValueLine,
    testing::Values(MarkCase{"NamedString", "\"a\\\"b\"=\"c=d\xE9\"", true},
                    MarkCase{"LoneCarriageReturn", "\"a\"=dword:00000001\r", true},
                    MarkCase{"Short", "\"a\"=\"b\"", true},
                    MarkCase{"TextOf63", "\"" + std::string(61, '=') + "\"", true},
                    MarkCase{"TextOf64", "\"" + std::string(62, '=') + "\"", false}),
    case_name<MarkCase>);

} // namespace
} // namespace kzq_test
