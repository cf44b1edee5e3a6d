#include "checked_caller.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kzq_test {
namespace {

// The pattern in a block of its own, so that a buffer of any size is compared with it in blocks
// by memcmp rather than byte by byte: thousands of files go through every call of this check.
constexpr std::size_t kBlockBytes = 4096;

bool holds_pattern(const char *bytes, std::size_t size) {
    static const std::vector<char> block(kBlockBytes, kPattern);
    while (size > 0) {
        std::size_t part = std::min(size, kBlockBytes);
        if (std::memcmp(bytes, block.data(), part) != 0) {
            return false;
        }
        bytes += part;
        size -= part;
    }
    return true;
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string expected_found(std::uint32_t expected, std::uint32_t found) {
    return "expected " + hex(expected) + ", found " + hex(found);
}

// The text at the start of `buffer` up to its zero byte into `text`; false when it has none.
bool take_text(const std::vector<char> &buffer, std::string &text) {
    const void *end = std::memchr(buffer.data(), '\0', buffer.size());
    if (end == nullptr) {
        return false;
    }
    text.assign(buffer.data(), static_cast<const char *>(end));
    return true;
}

} // namespace

std::string pattern_difference(const char *field, const char *buffer, std::size_t size,
                               const char *written, std::size_t writtenSize) {
    if (writtenSize > size) {
        return std::string(field) + ": " + std::to_string(writtenSize) +
               " bytes were to be written into " + std::to_string(size);
    }
    if ((writtenSize == 0 || std::memcmp(buffer, written, writtenSize) == 0) &&
        holds_pattern(buffer + writtenSize, size - writtenSize)) {
        return {};
    }
    std::size_t i = 0;
    char expected = kPattern;
    for (;; ++i) {
        expected = i < writtenSize ? written[i] : kPattern;
        if (buffer[i] != expected) {
            break;
        }
    }
    char bytes[48];
    std::snprintf(bytes, sizeof bytes, "expected 0x%02X, found 0x%02X",
                  static_cast<unsigned char>(expected), static_cast<unsigned char>(buffer[i]));
    return std::string(field) + " differs at byte " + std::to_string(i) + ": " + bytes;
}

CheckedCaller::CheckedCaller(std::size_t slack)
    : keyOrName_(KZQ_TEXT_BYTES + slack, kPattern),
      type_(KZQ_TEXT_BYTES + slack, kPattern),
      data_(KZQ_DATA_BYTES + slack, kPattern) {}

void CheckedCaller::refill() {
    std::fill(keyOrName_.begin(), keyOrName_.end(), kPattern);
    std::fill(type_.begin(), type_.end(), kPattern);
    std::fill(data_.begin(), data_.end(), kPattern);
    clean_ = true;
}

std::string CheckedCaller::difference(const Written &expected) {
    std::string found;
    if (isKey_ != expected.isKey) {
        found = "isKey: " + expected_found(static_cast<std::uint32_t>(expected.isKey),
                                           static_cast<std::uint32_t>(isKey_));
    } else if (byteCount_ != expected.byteCount) {
        found = "byteCount: " + expected_found(expected.byteCount, byteCount_);
    } else {
        struct Field {
            const char *name;
            std::vector<char> &buffer;
            Bytes written;
        };
        for (const Field &field : {Field{"keyOrName", keyOrName_, expected.keyOrName},
                                   Field{"type", type_, expected.type},
                                   Field{"data", data_, expected.data}}) {
            found = pattern_difference(field.name, field.buffer.data(), field.buffer.size(),
                                       field.written.data, field.written.size);
            if (!found.empty()) {
                break;
            }
        }
    }
    if (found.empty()) {
        // Only what the call wrote needs the pattern again.
        std::memset(keyOrName_.data(), kPattern, expected.keyOrName.size);
        std::memset(type_.data(), kPattern, expected.type.size);
        std::memset(data_.data(), kPattern, expected.data.size);
        clean_ = true;
    } else {
        refill();
    }
    return found;
}

Delivered CheckedCaller::take(kzq_result_t result) {
    Delivered d;
    d.result = result;
    d.isKey = isKey_;
    d.byteCount = byteCount_;
    if (result != KZQ_SUCCESS) {
        d.problem = difference(Written{});
        return d;
    }
    if (!take_text(keyOrName_, d.name)) {
        d.problem = "keyOrName holds no zero byte";
    } else if (!take_text(type_, d.type)) {
        d.problem = "type holds no zero byte";
    } else if (d.has_bytes()) {
        if (d.byteCount < data_.size()) {
            d.data.assign(data_.data(), d.byteCount);
        } else {
            d.problem = "byteCount " + std::to_string(d.byteCount) + " is beyond data";
        }
    } else if (!take_text(data_, d.data)) {
        d.problem = "data holds no zero byte";
    }
    if (!d.problem.empty()) {
        refill();
        return d;
    }
    // What was taken, each with the zero byte that must follow it, and the pattern after that.
    Written delivered;
    delivered.isKey = isKey_;
    delivered.byteCount = byteCount_;
    delivered.keyOrName = with_zero_byte(d.name);
    delivered.type = with_zero_byte(d.type);
    delivered.data = with_zero_byte(d.data);
    d.problem = difference(delivered);
    return d;
}

} // namespace kzq_test
