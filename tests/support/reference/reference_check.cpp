#include "reference_check.h"

#include "entry_reader.h"
#include "reference_reader.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kzq_reference {
namespace {

using kzq_host::EntryStorage;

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

// The caller's storage for a whole file, filled with the pattern once. A call is checked for
// every byte of it, and what a successful call wrote is then set back to the pattern, so each
// call costs what it writes and one comparison of the buffers, not a fill of them.
class CheckedStorage {
public:
    CheckedStorage(const kzq_host::Exports &exports, std::size_t slack)
        : exports_(exports), storage_(slack), pattern_(storage_.data.size(), kPattern) {
        storage_.fill_with_pattern();
    }

    // One call of KZQGetNextRegFileLine, held against what the reference expects of it: `entry`
    // for a success, nothing written otherwise.
    std::string check_next(kzq_result_t expectedResult, const Entry *entry) {
        storage_.isKey = EntryStorage::kPatternIsKey;
        storage_.byteCount = KZQ_NO_BYTES;
        kzq_result_t result =
            exports_.next(&storage_.isKey, storage_.keyOrName.data(), storage_.data.data(),
                          storage_.type.data(), &storage_.byteCount);
        if (result != expectedResult) {
            return "result: reference " + hex(expectedResult) + ", library " + hex(result);
        }
        std::int32_t isKey = EntryStorage::kPatternIsKey;
        std::uint32_t byteCount = KZQ_NO_BYTES;
        if (entry != nullptr) {
            isKey = entry->isKey ? 1 : 0;
            byteCount = entry->writesByteCount ? entry->byteCount : KZQ_NO_BYTES;
        }
        if (isKey != storage_.isKey) {
            return "isKey: reference " + hex(static_cast<uint32_t>(isKey)) + ", library " +
                   hex(static_cast<uint32_t>(storage_.isKey));
        }
        if (byteCount != storage_.byteCount) {
            return "byteCount: reference " + hex(byteCount) + ", library " +
                   hex(storage_.byteCount);
        }
        std::string difference = text_difference("keyOrName", storage_.keyOrName,
                                                 entry != nullptr ? &entry->name : nullptr);
        if (difference.empty()) {
            difference =
                text_difference("type", storage_.type, entry != nullptr ? &entry->type : nullptr);
        }
        if (difference.empty()) {
            difference =
                text_difference("data", storage_.data, entry != nullptr ? &entry->data : nullptr);
        }
        return difference;
    }

private:
    static constexpr char kPattern = EntryStorage::kPatternByte;

    // Checks that `buffer` holds `text` and its zero byte, or nothing, and the pattern in every
    // other byte; then sets the text back to the pattern.
    std::string text_difference(const char *field, std::vector<char> &buffer,
                                const std::string *text) {
        std::size_t written = text != nullptr ? text->size() + 1 : 0;
        bool same = (text == nullptr || std::memcmp(buffer.data(), text->c_str(), written) == 0) &&
                    std::memcmp(buffer.data() + written, pattern_.data(),
                                buffer.size() - written) == 0;
        if (same) {
            std::memset(buffer.data(), kPattern, written);
            return {};
        }
        for (std::size_t i = 0;; ++i) {
            char expected = i < written ? text->c_str()[i] : kPattern;
            if (buffer[i] != expected) {
                char bytes[64];
                std::snprintf(bytes, sizeof bytes, "reference 0x%02X, library 0x%02X",
                              static_cast<unsigned char>(expected),
                              static_cast<unsigned char>(buffer[i]));
                return std::string(field) + " differs at byte " + std::to_string(i) + ": " + bytes;
            }
        }
    }

    const kzq_host::Exports &exports_;
    EntryStorage storage_;
    std::vector<char> pattern_; // as long as the longest buffer
};

} // namespace

std::string compare_with_reference(const kzq_host::Exports &exports, const std::string &path,
                                   const std::string &fileBytes, std::size_t slack,
                                   const LeadSet &leads) {
    std::vector<Entry> entries = read_entries(fileBytes, leads);
    CheckedStorage storage(exports, slack);
    kzq_result_t opened = exports.open(path.c_str());
    if (opened != KZQ_SUCCESS) {
        return "open: " + hex(opened);
    }
    // Every entry, then the end of the file twice: it stays at its end.
    for (std::size_t call = 0; call < entries.size() + 2; ++call) {
        bool isEntry = call < entries.size();
        std::string difference = storage.check_next(isEntry ? KZQ_SUCCESS : KZQ_END_OF_FILE,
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
    std::string difference = storage.check_next(KZQ_ERR_FILE_READ, nullptr);
    if (!difference.empty()) {
        return "read after the close: " + difference;
    }
    if (kzq_result_t closed = exports.close(); closed != KZQ_ERR_FILE_CLOSE) {
        return "second close: " + hex(closed);
    }
    return {};
}

} // namespace kzq_reference
