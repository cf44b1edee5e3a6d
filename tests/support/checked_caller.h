// The caller's side of KZQGetNextRegFileLine as the tests hold the library to it: storage of the
// sizes that the header names and `slack` bytes more, filled with a pattern, so that every byte
// a call writes shows, and every byte it should not have written. The unit tests call the
// reading slot through it, the export tests the loaded library, and the reference check, with
// the differential test and the fuzz target behind it, both.
#ifndef KZQ_TESTS_CHECKED_CALLER_H
#define KZQ_TESTS_CHECKED_CALLER_H

#include "kzqtools.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kzq_test {

// What the caller's storage holds before each call. byteCount's pattern is not KZQ_NO_BYTES,
// so that a call that writes KZQ_NO_BYTES where it should write nothing shows too.
constexpr char kPattern = static_cast<char>(0xA5);
constexpr std::int32_t kIsKeyPattern = 0x5A5A5A5A;
constexpr std::uint32_t kByteCountPattern = 0xA5A5A5A5u;

// The one check of a buffer that held kPattern in every byte before a call: empty when it holds
// `written` (the `writtenSize` bytes that the call was to write from its start; none when 0) and
// the pattern in every byte after them; otherwise says which byte of `field` differs first.
std::string pattern_difference(const char *field, const char *buffer, std::size_t size,
                               const char *written, std::size_t writtenSize);

// Bytes that a call is to write: a text with its zero byte, a hex value's bytes with theirs.
struct Bytes {
    const char *data = nullptr;
    std::size_t size = 0;
};
inline Bytes with_zero_byte(const std::string &text) { return {text.c_str(), text.size() + 1}; }

// What a call is to leave in the caller's storage. By default: nothing written at all.
struct Written {
    std::int32_t isKey = kIsKeyPattern;
    std::uint32_t byteCount = kByteCountPattern;
    Bytes keyOrName, type, data;
};

// What one call delivered, taken out of the caller's storage.
struct Delivered {
    kzq_result_t result = 0;
    std::int32_t isKey = kIsKeyPattern;
    std::uint32_t byteCount = kByteCountPattern;
    std::string name;
    std::string type;
    std::string data; // for a hex value, its bytes
    // What the call wrote beyond what it delivered, or why it delivered nothing readable; empty
    // when nothing.
    std::string problem;

    // Whether data holds a hex value's bytes: the call wrote byteCount for a value.
    bool has_bytes() const { return isKey == 0 && byteCount != kByteCountPattern; }
};

class CheckedCaller {
public:
    explicit CheckedCaller(std::size_t slack = 0);

    // One call of `next`, any function with KZQGetNextRegFileLine's parameters, with isKey and
    // byteCount set to their patterns and every byte of the buffers holding the pattern.
    template <typename Next> kzq_result_t call(Next &&next) {
        if (!clean_) {
            refill();
        }
        clean_ = false;
        isKey_ = kIsKeyPattern;
        byteCount_ = kByteCountPattern;
        return next(&isKey_, keyOrName_.data(), data_.data(), type_.data(), &byteCount_);
    }

    // Holds what the last call left against `expected`: empty when every integer and every byte
    // of the storage agree, otherwise the first difference. Each agreement costs what the call
    // wrote and one comparison of each buffer; afterwards the buffers hold the pattern again.
    std::string difference(const Written &expected);

    // Takes out what the last call, which returned `result`, delivered: after KZQ_SUCCESS the
    // texts up to their zero bytes and a hex value's bytes, after any other result nothing; and
    // checks that it wrote nothing more (Delivered::problem). Afterwards the buffers hold the
    // pattern again.
    Delivered take(kzq_result_t result);

private:
    void refill();

    std::int32_t isKey_ = kIsKeyPattern;
    std::uint32_t byteCount_ = kByteCountPattern;
    std::vector<char> keyOrName_, type_, data_;
    bool clean_ = true; // every buffer holds the pattern
};

} // namespace kzq_test

#endif
