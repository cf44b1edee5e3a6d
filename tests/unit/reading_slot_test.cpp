// The reading slot's states and what every call does in each, the streams it leaves open, and
// the failures of the file system and the heap.
#include "case_name.h"
#include "fake_code_page.h"
#include "line_source.h"
#include "slot_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace kzq_test {
namespace {

const std::string kTwoValues = "\"A\"=\"1\"\n\"B\"=\"2\"\n";

TEST(EmptySlot, RefusesReadsAndCloses) {
    SlotReader reader;
    EXPECT_EQ(reader.next().result, KZQ_ERR_FILE_READ);
    EXPECT_EQ(reader.slot.close(), KZQ_ERR_FILE_CLOSE);
    EXPECT_TRUE(reader.files.closed.empty());
}

TEST(Opening, RefusesANullOrEmptyNameAndKeepsTheOpenFile) {
    SlotReader reader;
    ASSERT_EQ(reader.open(kTwoValues), KZQ_SUCCESS);
    EXPECT_EQ(reader.next().name, "A");
    EXPECT_EQ(reader.slot.open(nullptr), KZQ_ERR_NO_FILE_NAME);
    EXPECT_EQ(reader.slot.open(""), KZQ_ERR_NO_FILE_NAME);
    EXPECT_EQ(reader.next().name, "B") << "the open file reads on";
}

TEST(Opening, AMissingFileEmptiesTheSlot) {
    SlotReader reader;
    ASSERT_EQ(reader.open(kTwoValues), KZQ_SUCCESS);
    EXPECT_EQ(reader.slot.open("missing.reg"), KZQ_ERR_FILE_OPEN);
    EXPECT_EQ(reader.next().result, KZQ_ERR_FILE_READ);
    EXPECT_EQ(reader.slot.close(), KZQ_ERR_FILE_CLOSE);
    EXPECT_EQ(reader.slot.open_streams(), 1u) << "the first file stays open until the end";
}

// What a stream may keep once it is out of the slot: its handle, but none of the buffers that
// reading takes.
constexpr std::size_t kPushedOutStreamBytes = 1024;

TEST(Opening, WithoutRoomForTheStreamFailsLikeAnyOpen) {
    // An open asks for a small block for the stream and a large one for its buffers.
    for (int refused = 1; refused <= 2; ++refused) {
        SCOPED_TRACE("refused request " + std::to_string(refused) + " of the open");
        SlotReader reader;
        ASSERT_EQ(reader.open(kTwoValues, "first.reg"), KZQ_SUCCESS);
        reader.files.files["a.reg"] = kTwoValues;
        reader.memory.refuseNumber = reader.memory.requests + refused;
        EXPECT_EQ(reader.slot.open("a.reg"), KZQ_ERR_FILE_OPEN);
        EXPECT_EQ(reader.next().result, KZQ_ERR_FILE_READ) << "no file is open now";
        EXPECT_EQ(reader.files.open.size(), 1u) << "only first.reg, out of reach";
        EXPECT_LE(reader.memory.outstanding_bytes(), kPushedOutStreamBytes);
    }
}

// However the next open goes, the stream it pushes out keeps its handle but lets go of its
// buffers: a host that opens a file now and then and never closes it would otherwise lose half
// a megabyte each time.
TEST(Opening, APushedOutStreamKeepsItsHandleAndNoBuffers) {
    struct NextOpen {
        const char *file;
        kzq_result_t result;
    };
    for (const NextOpen &nextOpen :
         {NextOpen{"second.reg", KZQ_SUCCESS}, NextOpen{"missing.reg", KZQ_ERR_FILE_OPEN}}) {
        SCOPED_TRACE(nextOpen.file);
        SlotReader reader;
        reader.files.files["second.reg"] = kTwoValues;
        ASSERT_EQ(reader.open(kTwoValues, "first.reg"), KZQ_SUCCESS);
        EXPECT_EQ(reader.next().name, "A");
        EXPECT_GE(reader.memory.outstanding_bytes(), kzq::LineSource::kStorageSize)
            << "the stream being read";
        EXPECT_EQ(reader.slot.open(nextOpen.file), nextOpen.result);
        reader.slot.close(); // the second file, where it opened
        EXPECT_EQ(reader.files.open.size(), 1u) << "first.reg stays open";
        EXPECT_LE(reader.memory.outstanding_bytes(), kPushedOutStreamBytes);
    }
}

TEST(Opening, ASecondFileReplacesTheFirstWhichStaysOpen) {
    SlotReader reader;
    ASSERT_EQ(reader.open(kTwoValues, "first.reg"), KZQ_SUCCESS);
    EXPECT_EQ(reader.next().name, "A");
    ASSERT_EQ(reader.open("\"Second\"=\"x\"\n", "second.reg"), KZQ_SUCCESS);
    EXPECT_EQ(reader.next().name, "Second");
    EXPECT_EQ(reader.next().result, KZQ_END_OF_FILE);
    EXPECT_EQ(reader.slot.close(), KZQ_SUCCESS);
    EXPECT_EQ(reader.files.open.size(), 1u) << "the first file is out of reach but open";
}

TEST(Closing, ClosesOnceAndThenRefuses) {
    SlotReader reader;
    ASSERT_EQ(reader.open(kTwoValues), KZQ_SUCCESS);
    EXPECT_EQ(reader.slot.close(), KZQ_SUCCESS);
    EXPECT_EQ(reader.next().result, KZQ_ERR_FILE_READ);
    EXPECT_EQ(reader.slot.close(), KZQ_ERR_FILE_CLOSE);
    EXPECT_EQ(reader.files.closed.size(), 1u) << "no handle is closed twice";
    EXPECT_TRUE(reader.memory.outstanding.empty());
}

TEST(Closing, AFailedCloseIsReportedAndTheStreamIsGone) {
    SlotReader reader;
    ASSERT_EQ(reader.open(kTwoValues), KZQ_SUCCESS);
    reader.files.failCloses = true;
    EXPECT_EQ(reader.slot.close(), KZQ_ERR_FILE_CLOSE);
    EXPECT_EQ(reader.next().result, KZQ_ERR_FILE_READ);
    EXPECT_EQ(reader.slot.open_streams(), 0u);
    EXPECT_TRUE(reader.memory.outstanding.empty());
}

TEST(Closing, OpeningAgainAfterACloseReadsTheNewFile) {
    SlotReader reader;
    ASSERT_EQ(reader.open(kTwoValues), KZQ_SUCCESS);
    ASSERT_EQ(reader.slot.close(), KZQ_SUCCESS);
    ASSERT_EQ(reader.open("\"C\"=\"3\"\n", "other.reg"), KZQ_SUCCESS);
    EXPECT_EQ(reader.next().name, "C");
}

TEST(Ending, EveryCallAfterTheEndReportsTheEnd) {
    SlotReader reader;
    ASSERT_EQ(reader.open("REGEDIT4\n\n; nothing here\n"), KZQ_SUCCESS);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.next().result, KZQ_END_OF_FILE);
    }
}

TEST(Ending, AFailedReadIsNoEnd) {
    SlotReader reader;
    reader.files.chunk = 1 << 20;
    ASSERT_EQ(reader.open(kTwoValues), KZQ_SUCCESS);
    reader.files.failReadNumber = reader.files.reads + 1;
    EXPECT_EQ(reader.next().result, KZQ_ERR_FILE_READ);
}

TEST(Unloading, ClosesEveryStreamStillOpenOnce) {
    FakeFileApi files;
    FakeMemory memory;
    files.files["a.reg"] = kTwoValues;
    files.files["b.reg"] = kTwoValues;
    files.files["c.reg"] = kTwoValues;
    {
        kzq::ReadingSlot slot(files, memory);
        ASSERT_EQ(slot.open("a.reg"), KZQ_SUCCESS);
        ASSERT_EQ(slot.open("b.reg"), KZQ_SUCCESS); // pushes a.reg out of the slot
        ASSERT_EQ(slot.open("c.reg"), KZQ_SUCCESS);
        ASSERT_EQ(slot.close(), KZQ_SUCCESS);       // c.reg closed by the host
        EXPECT_EQ(files.open.size(), 2u);
    }
    EXPECT_TRUE(files.open.empty());
    EXPECT_EQ(files.closed.size(), 3u);
    for (kzq::FileHandle h : files.closed) {
        EXPECT_EQ(files.closed.count(h), 1u) << "handle " << h << " closed twice";
    }
    EXPECT_TRUE(memory.outstanding.empty());
}

// A 932 name that ends in a second byte 0x5C, which only the code page's lead bytes keep whole:
// without them the backslash escapes the closing quotation mark.
const std::string kNameIn932 = "\"\x95\x5C\"=\"x\"\n";

// The slot keeps the lead bytes that it is made with: what becomes of the object that gave them,
// a temporary's end included, does not reach it.
TEST(LeadBytes, StayTheSlotsOwnWhateverBecomesOfTheirSource) {
    FakeFileApi files;
    FakeMemory memory;
    files.files["932.reg"] = kNameIn932;
    kzq::LeadBytes given = fake_lead_bytes(932);
    kzq::ReadingSlot fromAnObject(files, memory, given);
    given = kzq::kNoLeadBytes;
    kzq::ReadingSlot fromATemporary(files, memory, fake_lead_bytes(932));
    for (kzq::ReadingSlot *slot : {&fromAnObject, &fromATemporary}) {
        ASSERT_EQ(slot->open("932.reg"), KZQ_SUCCESS);
        std::int32_t isKey = 0;
        std::uint32_t byteCount = 0;
        std::string name(kTextMost, '\0'), data(kDataMost, '\0'), type(kTextMost, '\0');
        ASSERT_EQ(slot->next(&isKey, name.data(), data.data(), type.data(), &byteCount),
                  KZQ_SUCCESS);
        EXPECT_STREQ(name.c_str(), "\x95\x5C");
        EXPECT_STREQ(data.c_str(), "x");
        EXPECT_EQ(slot->close(), KZQ_SUCCESS);
    }
}

TEST(NoMemory, LosesTheHexValueAndGoesOnAtTheNextEntry) {
    SlotReader reader;
    ASSERT_EQ(reader.open("\"Big\"=hex:01,02,\\\n  03,04,\\\n  05\n\"After\"=\"x\"\n"
                          "\"Small\"=hex:0a\n"),
              KZQ_SUCCESS);
    reader.memory.refuseSize = kzq::kHexBlockSize;
    EXPECT_EQ(reader.next().result, KZQ_ERR_NO_MEMORY); // checks that nothing was written
    Delivered after = reader.next();
    EXPECT_EQ(after.name, "After") << "the lost value's indented lines are skipped";
    reader.memory.refuseSize = 0;
    Delivered small = reader.next();
    EXPECT_EQ(small.data, "\x0a");
    EXPECT_EQ(reader.memory.allocations[kzq::kHexBlockSize], 2) << "one block per hex value";
}

// A hex value over several lines: which lines it takes, and where the next entry starts.
struct HexCase {
    const char *name;
    std::string text;
    std::string bytes;
    std::string nextName; // the entry after the value, "" for the end of the file
};

std::ostream &operator<<(std::ostream &os, const HexCase &c) { return os << c.name; }

class HexContinuation : public testing::TestWithParam<HexCase> {};

TEST_P(HexContinuation, TakesItsLinesAndLeavesTheNextEntry) {
    const HexCase &c = GetParam();
    SlotReader reader;
    ASSERT_EQ(reader.open(c.text), KZQ_SUCCESS);
    Delivered value = reader.next();
    ASSERT_EQ(value.result, KZQ_SUCCESS);
    EXPECT_EQ(value.data, c.bytes);
    EXPECT_EQ(value.byteCount, c.bytes.size());
    Delivered next = reader.next();
    if (c.nextName.empty()) {
        EXPECT_EQ(next.result, KZQ_END_OF_FILE);
    } else {
        EXPECT_EQ(next.name, c.nextName);
    }
}

std::string wrapped(std::size_t count, std::size_t perLine) {
    std::string text = "\"V\"=hex:";
    for (std::size_t i = 0; i < count; ++i) {
        text += "7e";
        if (i + 1 < count) {
            text += (i + 1) % perLine == 0 ? ",\\\r\n  " : ",";
        }
    }
    return text + "\r\n";
}

// A first line of exactly the limit's characters, the last a backslash, and its CR LF.
std::string limit_line_ending_in_a_backslash() {
    std::string line = "\"V\"=hex:01,";
    line.append(kzq::kLineLimit - 1 - line.size(), ' ');
    return line + "\\\r\n";
}

// A first line that the limit cuts after `head`, padded with blanks up to the cut, and `tail`
// after it; a zero byte in `head` ends the line's text.
std::string first_line_cut(const std::string &head, const std::string &tail) {
    return head + std::string(kzq::kLineLimit - head.size(), ' ') + tail;
}

INSTANTIATE_TEST_SUITE_P(
    Values, HexContinuation,
    testing::Values(
        HexCase{"ContinuesOverThreeLines", "\"Big\"=hex:01,02,\\\n  03,04,\\\n  05\n\"N\"=\"x\"\n",
                "\x01\x02\x03\x04\x05", "N"},
        HexCase{"BackslashThenSpaceDoesNotContinue", "\"Big\"=hex:01,02,\\ \n  03\n\"N\"=\"x\"\n",
                "\x01\x02", "N"},
        HexCase{"BackslashInsideALineDoesNotContinue",
                "\"Big\"=hex:01,\\\n  02,\\03\n[HKEY_LOCAL_MACHINE\\K]\n\"N\"=\"x\"\n",
                "\x01\x02\x03", "\\K"},
        HexCase{"DanglingBackslashTakesAnyNextLine",
                "\"Big\"=hex:01,\\\n[HKEY_LOCAL_MACHINE\\K]\n\"N\"=\"x\"\n",
                std::string("\x01\0\0\0\0\xca\0\0\x0c\0\x0e\0", 12), "N"},
        HexCase{"DanglingBackslashAtTheEnd", "\"Big\"=hex:01,02,\\\n", "\x01\x02", ""},
        HexCase{"DanglingBackslashWithoutLineFeedAtTheEnd", "\"Big\"=hex:01,02,\\", "\x01\x02",
                ""},
        HexCase{"ContinuationWithoutLineFeedAtTheEnd", "\"Big\"=hex:01,\\\n  02", "\x01\x02", ""},
        HexCase{"ContinuesOverCrLfLines", "\"Big\"=hex:01,\\\r\n  02\r\n\"N\"=\"x\"\r\n", "\x01\x02", "N"},
        HexCase{"WrappedValueKeepsEveryByte", wrapped(3000, 25) + "\"N\"=\"x\"\r\n", std::string(3000, '\x7e'),
                "N"},
        HexCase{"Wrapped6000KeepsTheFirst4096", wrapped(6000, 25) + "\"N\"=\"x\"\r\n",
                std::string(4096, '\x7e'), "N"},
        HexCase{"OneLongLineIsOneValue", wrapped(3000, 100000) + "\"N\"=\"x\"\r\n",
                std::string(3000, '\x7e'), "N"},
        // The limit's piece ends in the backslash and the line feed comes as a piece of its own:
        // the line still ends in that backslash.
        HexCase{"BackslashRightAtTheLimitGoesOn",
                limit_line_ending_in_a_backslash() + "  03\r\n\"N\"=\"x\"\r\n", "\x01\x03", "N"},
        HexCase{"CutContinuationLineIsOneLine",
                "\"V\"=hex:01,\\\n" + std::string(5000, ' ') + "02,\\\n  03\n\"N\"=\"x\"\n",
                "\x01\x02\x03", "N"},
        // The limit cuts the first line inside the type word: the bytes still start after the
        // colon, not with what is left of the type word.
        HexCase{"FirstLineCutBeforeItsColon",
                "\"" + std::string(4087, 'a') + "\"=hex(2):41,42,\\\n  43\n\"N\"=\"x\"\n",
                "\x41\x42\x43", "N"},
        HexCase{"FirstLineCutAndNoColonInItsRest",
                "\"" + std::string(4087, 'a') + "\"=hex(2)41,42,\\\n  43\n\"N\"=\"x\"\n", "",
                "N"},
        // Pairs and a backslash after the cut go on with the value; after a zero byte before
        // the cut they are lost with the rest of the line's text, which then ends in a comma:
        // the next line is no continuation. A backslash before the zero byte still ends it.
        HexCase{"PairsAndABackslashAfterTheCutGoOn",
                first_line_cut("\"H\"=hex:01,02,", "03,04,\\\r\n  05\r\n\"N\"=\"x\"\r\n"),
                "\x01\x02\x03\x04\x05", "N"},
        HexCase{"ZeroByteBeforeTheCutLosesThePairsAndTheBackslashAfterIt",
                first_line_cut(std::string("\"H\"=hex:01,02,\0", 15),
                               "03,04,\\\r\n  05\r\n\"N\"=\"x\"\r\n"),
                "\x01\x02", "N"},
        HexCase{"ZeroByteRightAfterTheCut",
                first_line_cut("\"H\"=hex:01,02,", std::string("\0", 1)) +
                    "03,04,\\\r\n  05\r\n\"N\"=\"x\"\r\n",
                "\x01\x02", "N"},
        HexCase{"BackslashAtTheCutThenAZeroByteGoesOn",
                first_line_cut("\"H\"=hex:01," + std::string(kzq::kLineLimit - 12, ' ') + "\\",
                               std::string("\0", 1)) +
                    "03,04\r\n  05\r\n\"N\"=\"x\"\r\n",
                "\x01\x05", "N"},
        HexCase{"BackslashBeforeTheZeroByteGoesOn",
                first_line_cut(std::string("\"H\"=hex:01,\\\0", 13),
                               "03,04\r\n  05\r\n\"N\"=\"x\"\r\n"),
                "\x01\x05", "N"},
        HexCase{"ZeroByteAfterTheCutEndsTheLineThere",
                first_line_cut("\"H\"=hex:01,", std::string("02,\0", 4)) +
                    "03,\\\r\n  05\r\n\"N\"=\"x\"\r\n",
                "\x01\x02", "N"}),
    case_name<HexCase>);

// A read that fails while a hex value gathers its lines ends the value where the bytes that
// arrived end, as the end of the file would: the value is delivered with what it gathered, and
// the failure is the next call's result, and every later call's. The bytes arrive one a read
// until a read fails once (the file would read on after it), or in large reads that stop short
// of a part of the file that no read gets past.
struct FailedReadCase {
    const char *name;
    std::size_t arrived; // the file's bytes that arrive before the failing read
    std::string bytes;   // what the value then delivers
};

std::ostream &operator<<(std::ostream &os, const FailedReadCase &c) { return os << c.name; }

class FailedReadInAHexValue : public testing::TestWithParam<FailedReadCase> {};

const std::string kThreeLineValue = "\"Big\"=hex:01,02,\\\n  03,04,\\\n  05\n\"N\"=\"x\"\n";

TEST_P(FailedReadInAHexValue, DeliversWhatArrivedAndThenTheFailure) {
    const FailedReadCase &c = GetParam();
    ASSERT_LT(c.arrived, kThreeLineValue.size());
    for (bool onceOnly : {true, false}) {
        SCOPED_TRACE(onceOnly ? "one byte a read, one read fails" : "large reads, all fail there");
        SlotReader reader;
        if (onceOnly) {
            reader.files.chunk = 1;
            reader.files.failReadNumber = static_cast<int>(c.arrived) + 1;
        } else {
            reader.files.chunk = 1 << 20;
            reader.files.failFromByte = c.arrived;
        }
        ASSERT_EQ(reader.open(kThreeLineValue), KZQ_SUCCESS);
        Delivered value = reader.next();
        ASSERT_EQ(value.result, KZQ_SUCCESS) << kzq::result_name(value.result);
        EXPECT_EQ(value.name, "Big");
        EXPECT_EQ(value.data, c.bytes);
        EXPECT_EQ(value.byteCount, c.bytes.size());
        EXPECT_EQ(reader.next().result, KZQ_ERR_FILE_READ);
        EXPECT_EQ(reader.next().result, KZQ_ERR_FILE_READ) << "the failure stays";
    }
    // The file cut where the bytes stopped arriving gives the same value, and then its end.
    SlotReader cut;
    ASSERT_EQ(cut.open(kThreeLineValue.substr(0, c.arrived)), KZQ_SUCCESS);
    EXPECT_EQ(cut.next().data, c.bytes);
    EXPECT_EQ(cut.next().result, KZQ_END_OF_FILE);
}

// The value's lines: "Big"=hex:01,02,\ (18 bytes with its line feed), "  03,04,\" (10) and
// "  05" (5).
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedReadInAHexValue,
    testing::Values(FailedReadCase{"InsideTheFirstLine", 16, "\x01\x02"},
                    FailedReadCase{"AfterTheFirstLine", 18, "\x01\x02"},
                    // "  03,0": the lone digit pairs with the text's end, as at a file's end.
                    FailedReadCase{"InsideAContinuationLine", 24, std::string("\x01\x02\x03\0", 4)},
                    FailedReadCase{"AfterAContinuationLine", 28, "\x01\x02\x03\x04"},
                    FailedReadCase{"InsideTheLastLine", 31,
                                   std::string("\x01\x02\x03\x04\0", 5)}),
    case_name<FailedReadCase>);

} // namespace
} // namespace kzq_test
