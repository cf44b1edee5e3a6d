#include "reference_check.h"

#include "entry_reader.h"
#include "reference_reader.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kzq_reference {
namespace {

using kzq_host::EntryStorage;

void put(std::vector<char> &buffer, const std::string &bytes) {
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
}

// The storage as a successful call leaves it: every text followed by its zero byte, byteCount
// only for keys and hex values, every other byte as the pattern left it.
void write_entry(const Entry &entry, EntryStorage &storage) {
    storage.isKey = entry.isKey ? 1 : 0;
    put(storage.keyOrName, entry.name);
    put(storage.type, entry.type);
    put(storage.data, entry.data);
    if (entry.writesByteCount) {
        storage.byteCount = entry.byteCount;
    }
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// A short, printable view of a text, enough to find the entry in the file.
std::string excerpt(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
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

std::string buffer_difference(const char *field, const std::vector<char> &expected,
                              const std::vector<char> &actual) {
    if (expected == actual) {
        return {};
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) {
            char bytes[64];
            std::snprintf(bytes, sizeof bytes, "reference 0x%02X, library 0x%02X",
                          static_cast<unsigned char>(expected[i]),
                          static_cast<unsigned char>(actual[i]));
            return std::string(field) + " differs at byte " + std::to_string(i) + ": " + bytes;
        }
    }
    return {};
}

std::string storage_difference(const EntryStorage &expected, const EntryStorage &actual) {
    if (expected.isKey != actual.isKey) {
        return "isKey: reference " + hex(static_cast<uint32_t>(expected.isKey)) + ", library " +
               hex(static_cast<uint32_t>(actual.isKey));
    }
    if (expected.byteCount != actual.byteCount) {
        return "byteCount: reference " + hex(expected.byteCount) + ", library " +
               hex(actual.byteCount);
    }
    std::string difference = buffer_difference("keyOrName", expected.keyOrName, actual.keyOrName);
    if (difference.empty()) {
        difference = buffer_difference("type", expected.type, actual.type);
    }
    if (difference.empty()) {
        difference = buffer_difference("data", expected.data, actual.data);
    }
    return difference;
}

// One call of KZQGetNextRegFileLine on pattern-filled storage, held against what the reference
// expects of it: `entry` for a success, nothing written otherwise.
std::string check_next(kzq_host::EntryReader &reader, std::size_t slack,
                       kzq_result_t expectedResult, const Entry *entry) {
    EntryStorage expected(slack);
    expected.fill_with_pattern();
    if (entry != nullptr) {
        write_entry(*entry, expected);
    }
    kzq_result_t result = reader.next();
    if (result != expectedResult) {
        return "result: reference " + hex(expectedResult) + ", library " + hex(result);
    }
    return storage_difference(expected, reader.storage());
}

} // namespace

std::string compare_with_reference(const kzq_host::Exports &exports, const std::string &path,
                                   const std::string &fileBytes, std::size_t slack,
                                   const LeadSet &leads) {
    std::vector<Entry> entries = read_entries(fileBytes, leads);
    kzq_host::EntryReader reader(exports, slack, kzq_host::Refill::Pattern);
    kzq_result_t opened = exports.open(path.c_str());
    if (opened != KZQ_SUCCESS) {
        return "open: " + hex(opened);
    }
    // Every entry, then the end of the file twice: it stays at its end.
    for (std::size_t call = 0; call < entries.size() + 2; ++call) {
        bool isEntry = call < entries.size();
        std::string difference = check_next(reader, slack, isEntry ? KZQ_SUCCESS : KZQ_END_OF_FILE,
                                            isEntry ? &entries[call] : nullptr);
        if (!difference.empty()) {
            exports.close();
            std::string where = "call " + std::to_string(call + 1) + " of " +
                                std::to_string(entries.size() + 2);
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
    std::string difference = check_next(reader, slack, KZQ_ERR_FILE_READ, nullptr);
    if (!difference.empty()) {
        return "read after the close: " + difference;
    }
    if (kzq_result_t closed = exports.close(); closed != KZQ_ERR_FILE_CLOSE) {
        return "second close: " + hex(closed);
    }
    return {};
}

} // namespace kzq_reference
