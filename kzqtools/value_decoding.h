// Decoding of value data: a dword's text into its decimal text, and hex text into bytes.
#ifndef KZQ_VALUE_DECODING_H
#define KZQ_VALUE_DECODING_H

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace kzq {

// The most bytes that a hex value delivers: the caller's data buffer less its zero byte.
constexpr std::size_t kHexByteLimit = 4096;
// The heap block that each hex value is assembled in. Hosts are told to expect one block of
// this size per hex value, whatever its length, though the bytes take at most half of it.
constexpr std::size_t kHexBlockSize = 8192;

// A number read by the base-16 rule of strtol: leading white space, an optional sign, an
// optional 0x or 0X, then hexadecimal digits of either case up to the first other character.
// No digit gives 0.
struct HexNumber {
    std::uint64_t magnitude; // saturates just above 0xFFFFFFFF
    bool negative;
};
HexNumber parse_hex_number(const char *text, std::size_t length);

// Whether `c` is a hexadecimal digit of either case, by the same table the decoding reads.
bool is_hex_digit(char c);

// The value of a dword's data text. Without a minus sign, a value up to FFFFFFFF is its 32-bit
// pattern read as signed (80000000 gives -2147483648), so a host turns the decimal text back
// into the stored DWORD; a larger value gives 2147483647. With a minus sign the value is
// negated, saturating at -2147483648.
std::int32_t dword_value(const char *text, std::size_t length);

// A dword's data text as the host receives it: quotation marks dropped and each run of
// backslashes cut to one, then the value by dword_value, written by format_decimal into `out`.
// Returns the decimal text's length. `length` is below KZQ_TEXT_BYTES.
std::size_t decode_dword(const char *text, std::size_t length, char *out);

// Writes `value` as decimal text without a zero byte; returns its length (at most 11).
std::size_t format_decimal(std::int32_t value, char *out);

// Turns hex text into bytes as it arrives, line after line. Separators are the space, the
// backslash, the comma and the line feed; any other character starts a pair with the character
// after it, whatever that is, and the pair's number by the base-16 rule gives the byte's low
// 8 bits (by a parser of pairs of its own, not parse_hex_number). Bytes past kHexByteLimit are
// dropped.
class HexDecoder {
public:
    explicit HexDecoder(unsigned char *out) : out_(out) {}
    void feed(const char *text, std::size_t length);
    // Closes a pair left open by the end of the text (it pairs with the terminating zero) and
    // returns the number of bytes delivered.
    std::size_t finish();

    // Decodes the groups of two hex digits and a comma that `text` starts with, the way the
    // registry editor writes every byte of a line but the last, and returns the characters they
    // take. Decodes nothing while a pair is left open.
    std::size_t feed_groups(const char *text, std::size_t length);
    // The bytes decoded so far; rewind() forgets those after the first `count` again. That undoes
    // feed_groups() whole only while no pair is open, as feed_groups() opens none and decodes
    // nothing after one.
    std::size_t count() const { return count_; }
    void rewind(std::size_t count) {
        assert(count <= count_ && !open_);
        count_ = count;
    }

private:
    void store(char first, char second);

    unsigned char *out_;
    std::size_t count_ = 0;
    char first_ = 0;
    bool open_ = false; // first_ waits for the second character of its pair
};

} // namespace kzq

#endif
