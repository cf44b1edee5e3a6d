/*
 * Drives the library's open, next and close exports over one file and holds each outcome against
 * the entries the reference reader finds in the same bytes. check_next makes one read and compares
 * it, and compare_with_reference orders the calls: open, every entry, two reads at the end, close,
 * one read after the close, then a second close. One CheckedCaller serves every read, so each
 * buffer gets the same slack.
 */
#include "reference_check.h"

#include "checked_caller.h"
#include "reference_reader.h"

#include <cstdio>
#include <vector>

namespace kzq_reference {
namespace {

std::string hex(std::uint32_t value) {
    char text[16];
    // The number is padded to eight digits, so 0x1F prints as "0x0000001F".
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// A short, printable view of a text, enough to find the entry in the file.
std::string excerpt(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Bytes outside printable ASCII print as \xNN, so a CR shows as \x0D.
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return text.size() > 40 ? out + "..." : out;
}

// One call of KZQGetNextRegFileLine, held against what the reference expects of it: `entry`
// for a success, nothing written otherwise. "expected" in a difference is the reference's.
std::string check_next(kzq_test::CheckedCaller &caller, const kzq_host::Exports &exports,
                       kzq_result_t expectedResult, const Entry *entry) {
    kzq_result_t result = caller.call(exports.next);
    if (result != expectedResult) {
        return "result: reference " + hex(expectedResult) + ", library " + hex(result);
    }
    // With no entry, expected stays default, meaning nothing may be written.
    kzq_test::Written expected;
    if (entry != nullptr) {
        expected.isKey = entry->isKey ? 1 : 0;
        // Otherwise byteCount keeps its default, for entries that write no count.
        if (entry->writesByteCount) {
            expected.byteCount = entry->byteCount;
        }
        expected.keyOrName = kzq_test::with_zero_byte(entry->name);
        expected.type = kzq_test::with_zero_byte(entry->type);
        expected.data = kzq_test::with_zero_byte(entry->data);
    }
    return caller.difference(expected);
}

} // namespace

std::string compare_with_reference(const kzq_host::Exports &exports, const std::string &path,
                                   const std::string &fileBytes, std::size_t slack,
                                   const LeadSet &leads) {
    std::vector<Entry> entries = read_entries(fileBytes, leads);
    kzq_test::CheckedCaller caller(slack);
    kzq_result_t opened = exports.open(path.c_str());
    if (opened != KZQ_SUCCESS) {
        return "open: " + hex(opened);
    }
    // Every entry, then the end of the file twice: it stays at its end.
    for (std::size_t call = 0; call < entries.size() + 2; ++call) {
        // With three entries, calls 4 and 5 both expect KZQ_END_OF_FILE.
        bool isEntry = call < entries.size();
        std::string difference =
            check_next(caller, exports, isEntry ? KZQ_SUCCESS : KZQ_END_OF_FILE,
                       isEntry ? &entries[call] : nullptr);
        if (!difference.empty()) {
            // This close keeps the header's promise that the file ends up closed, and its own
            // result is ignored here.
            exports.close();
            std::string where =
                "call " + std::to_string(call + 1) + " of " + std::to_string(entries.size() + 2);
            if (isEntry) {
                where += " (reference " + std::string(entries[call].isKey ? "key" : "value") +
                         " \"" + excerpt(entries[call].name) + "\")";
            }
            return where + ": " + difference;
        }
    }
    if (kzq_result_t closed = exports.close(); closed != KZQ_SUCCESS) {
        return "close: " + hex(closed);
    }
    // Once closed, a read must fail with KZQ_ERR_FILE_READ and leave the storage as it was.
    std::string difference = check_next(caller, exports, KZQ_ERR_FILE_READ, nullptr);
    if (!difference.empty()) {
        return "read after the close: " + difference;
    }
    if (kzq_result_t closed = exports.close(); closed != KZQ_ERR_FILE_CLOSE) {
        return "second close: " + hex(closed);
    }
    return {};
}

} // namespace kzq_reference
