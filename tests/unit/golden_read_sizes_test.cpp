// Every fixture with a golden dump, read through the reading slot over reads of a few bytes, of
// one byte less than a line's limit, and of a whole buffer, and printed the way kzqdump prints
// it. kzqdump reads a small fixture in one read, so a fault at the edge of a read inside an
// entry shows there only in a file larger than the reader's buffer; here it shows in a small one.
#include "entry_format.h"
#include "fake_code_page.h"
#include "process.h"
#include "slot_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace kzq_test {
namespace {

struct ReadSize {
    const char *name;
    std::size_t bytes;
};

const ReadSize kReadSizes[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4095", 4095}, {"1MiB", 1 << 20}};

// What kzqdump prints for the file, from the same formatting code.
std::string dump(const std::string &content, std::size_t readSize, int codePage) {
    SlotReader reader(fake_lead_bytes(codePage));
    reader.files.chunk = readSize;
    EXPECT_EQ(reader.open(content), KZQ_SUCCESS);
    std::string out;
    for (;;) {
        Delivered d = reader.next();
        if (d.result != KZQ_SUCCESS) {
            return out + kzqdump::format_end(kzq::result_name(d.result)) + "\n";
        }
        // kzqdump tells hex bytes from text by whether the call wrote byteCount.
        kzqdump::Entry entry{d.isKey != 0,   d.name.c_str(), d.type.c_str(),
                             d.data.c_str(), d.has_bytes(),  d.byteCount};
        out += kzqdump::format_entry(entry) + "\n";
    }
}

class GoldenAtReadSizes : public testing::TestWithParam<std::string> {};

TEST_P(GoldenAtReadSizes, PrintsTheExpectedEntries) {
    const std::string &fixture = GetParam();
    std::string expected = read_file(data_file(fixture + ".expected"));
    ASSERT_FALSE(expected.empty()) << "missing " << fixture << ".expected";
    std::string content = read_file(data_file(fixture + ".reg"));
    for (const ReadSize &size : kReadSizes) {
        EXPECT_EQ(dump(content, size.bytes, fixture_code_page(fixture)), expected)
            << "reads of " << size.name;
    }
}

std::string fixture_name(const testing::TestParamInfo<std::string> &row) {
    return row.param.substr(row.param.rfind('/') + 1);
}

// The 8-bit files in double-byte code pages, read with that code page's lead bytes. Their
// UTF-16LE twins become that code page only on Windows, where the Wine tests read them.
std::vector<std::string> double_byte_8bit_fixtures() {
    std::vector<std::string> names;
    for (const std::string &name : golden_fixtures("double_byte/")) {
        if (name.find("_8bit") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenAtReadSizes, testing::ValuesIn(golden_fixtures()),
                         fixture_name);
INSTANTIATE_TEST_SUITE_P(DoubleByte, GoldenAtReadSizes,
                         testing::ValuesIn(double_byte_8bit_fixtures()), fixture_name);

} // namespace
} // namespace kzq_test
