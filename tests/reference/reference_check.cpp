#include "reference_check.h"

#include "reference_reader.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kzq_reference {
namespace {

constexpr char kPattern = static_cast<char>(0xA5);
constexpr int32_t kIsKeyPattern = 0x5A5A5A5A;
constexpr uint32_t kByteCountPattern = 0xA5A5A5A5u;
constexpr std::size_t kTextMost = 4095;
constexpr std::size_t kDataMost = 4097;

struct Storage {
    int32_t isKey = kIsKeyPattern;
    uint32_t byteCount = kByteCountPattern;
    std::vector<char> name, type, data;

    explicit Storage(std::size_t slack)
        : name(kTextMost + slack, kPattern),
          type(kTextMost + slack, kPattern),
          data(kDataMost + slack, kPattern) {}
};

void put(std::vector<char> &buffer, const std::string &bytes) {
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
}

// The storage as a successful call leaves it: every text followed by its zero byte, byteCount
// only for keys and hex values, every other byte as the pattern left it.
void write_entry(const Entry &entry, Storage &storage) {
    storage.isKey = entry.isKey ? 1 : 0;
    put(storage.name, entry.name);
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

std::string storage_difference(const Storage &expected, const Storage &actual) {
    if (expected.isKey != actual.isKey) {
        return "isKey: reference " + hex(static_cast<uint32_t>(expected.isKey)) + ", library " +
               hex(static_cast<uint32_t>(actual.isKey));
    }
    if (expected.byteCount != actual.byteCount) {
        return "byteCount: reference " + hex(expected.byteCount) + ", library " +
               hex(actual.byteCount);
    }
    std::string difference = buffer_difference("keyOrName", expected.name, actual.name);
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
std::string check_next(const ReaderExports &exports, std::size_t slack, kzq_result_t expectedResult,
                       const Entry *entry) {
    Storage expected(slack);
    if (entry != nullptr) {
        write_entry(*entry, expected);
    }
    Storage actual(slack);
    kzq_result_t result = exports.next(&actual.isKey, actual.name.data(), actual.data.data(),
                                       actual.type.data(), &actual.byteCount);
    if (result != expectedResult) {
        return "result: reference " + hex(expectedResult) + ", library " + hex(result);
    }
    return storage_difference(expected, actual);
}

} // namespace

std::string compare_with_reference(const ReaderExports &exports, const std::string &path,
                                   const std::string &fileBytes, std::size_t slack) {
    std::vector<Entry> entries = read_entries(fileBytes);
    kzq_result_t opened = exports.open(path.c_str());
    if (opened != KZQ_SUCCESS) {
        return "open: " + hex(opened);
    }
    // Every entry, then the end of the file twice: it stays at its end.
    for (std::size_t call = 0; call < entries.size() + 2; ++call) {
        bool isEntry = call < entries.size();
        std::string difference = check_next(exports, slack, isEntry ? KZQ_SUCCESS : KZQ_END_OF_FILE,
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
    std::string difference = check_next(exports, slack, KZQ_ERR_FILE_READ, nullptr);
    if (!difference.empty()) {
        return "read after the close: " + difference;
    }
    if (kzq_result_t closed = exports.close(); closed != KZQ_ERR_FILE_CLOSE) {
        return "second close: " + hex(closed);
    }
    return {};
}

} // namespace kzq_reference
