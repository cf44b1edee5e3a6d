#include "value_decoding.h"

#include "kzqtools.h"

#include <cassert>

namespace kzq {
namespace {

constexpr std::uint64_t kSaturated = 0x100000000ull;

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Indexed by a character's unsigned value: its digit value, or -1; the same value moved into
// a byte's high half, or -256, so that a pair's byte is one OR of the two (negative when either
// is no digit); and whether the character separates two pairs.
struct CharTables {
    signed char digit[256];
    short high[256];
    bool separator[256];
};

constexpr CharTables make_char_tables() {
    CharTables t{};
    for (int c = 0; c < 256; ++c) {
        t.digit[c] = -1;
        t.high[c] = -256;
        t.separator[c] = false;
    }
    for (int c = '0'; c <= '9'; ++c) {
        t.digit[c] = static_cast<signed char>(c - '0');
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        t.digit[c] = static_cast<signed char>(c - 'a' + 10);
        t.digit[c - 'a' + 'A'] = static_cast<signed char>(c - 'a' + 10);
    }
    for (int c = 0; c < 256; ++c) {
        if (t.digit[c] >= 0) {
            t.high[c] = static_cast<short>(t.digit[c] << 4);
        }
    }
    t.separator[static_cast<unsigned char>(' ')] = true;
    t.separator[static_cast<unsigned char>('\\')] = true;
    t.separator[static_cast<unsigned char>(',')] = true;
    t.separator[static_cast<unsigned char>('\n')] = true;
    return t;
}

constexpr CharTables kTables = make_char_tables();
constexpr const signed char *kDigit = kTables.digit;
constexpr const short *kHigh = kTables.high;
constexpr const bool *kSeparator = kTables.separator;

int hex_digit(char c) { return kDigit[static_cast<unsigned char>(c)]; }

// A pair's byte: the low 8 bits of the number that the base-16 rule reads from the pair's two
// characters, or from the first alone where the pair ends the text (`second` is the zero). Over
// two characters the rule leaves few cases: a digit and what follows it, a blank or a sign and
// the digit after it, and no number at all.
unsigned pair_byte(char first, char second) {
    int hi = hex_digit(first);
    int lo = hex_digit(second);
    if (hi >= 0) {
        return static_cast<unsigned>(lo >= 0 ? hi * 16 + lo : hi);
    }
    if (lo < 0) {
        return 0;
    }
    if (first == '-') {
        return (0u - static_cast<unsigned>(lo)) & 0xFF;
    }
    return is_space(first) || first == '+' ? static_cast<unsigned>(lo) : 0;
}

// A dword's data text without quotation marks and with each run of backslashes cut to one. The
// number is read from the text's start and ends at its first character that is no digit; a
// lead byte is none, so what follows a two-byte character never counts.
std::size_t prepare_dword(const char *text, std::size_t length, char *out) {
    std::size_t prepared = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '"' || (c == '\\' && i + 1 < length && text[i + 1] == '\\')) {
            continue;
        }
        out[prepared++] = c;
    }
    return prepared;
}

} // namespace

bool is_hex_digit(char c) { return hex_digit(c) >= 0; }

HexNumber parse_hex_number(const char *text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && is_space(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows; otherwise the 0 is the number.
    if (i + 2 < length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hex_digit(text[i + 2]) >= 0) {
        i += 2;
    }
    std::uint64_t magnitude = 0;
    for (; i < length; ++i) {
        int d = hex_digit(text[i]);
        if (d < 0) {
            break;
        }
        magnitude = magnitude * 16 + static_cast<unsigned>(d);
        if (magnitude > kSaturated) {
            magnitude = kSaturated;
        }
    }
    return {magnitude, negative};
}

std::int32_t dword_value(const char *text, std::size_t length) {
    HexNumber n = parse_hex_number(text, length);
    if (!n.negative) {
        if (n.magnitude > 0xFFFFFFFFull) {
            return INT32_MAX;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(n.magnitude));
    }
    if (n.magnitude >= 0x80000000ull) {
        return INT32_MIN;
    }
    return -static_cast<std::int32_t>(n.magnitude);
}

std::size_t decode_dword(const char *text, std::size_t length, char *out) {
    char prepared[KZQ_TEXT_BYTES];
    // The reader hands over a piece of one line, which the line layer cuts below this size.
    assert(length < sizeof prepared);
    std::size_t preparedLength = prepare_dword(text, length, prepared);
    return format_decimal(dword_value(prepared, preparedLength), out);
}

std::size_t format_decimal(std::int32_t value, char *out) {
    char digits[10];
    std::size_t count = 0;
    // Work on the magnitude as unsigned so that INT32_MIN needs no special case.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                        : static_cast<std::uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (value < 0) {
        out[length++] = '-';
    }
    while (count > 0) {
        out[length++] = digits[--count];
    }
    return length;
}

void HexDecoder::feed(const char *text, std::size_t length) {
    const char *p = text;
    const char *end = text + length;
    if (open_ && p < end) {
        store(first_, *p++);
        open_ = false;
    }
    while (p < end) {
        p += feed_groups(p, static_cast<std::size_t>(end - p));
        if (p == end) {
            return;
        }
        // Anything else moves on by one separator or one pair under the full rule.
        auto c = static_cast<unsigned char>(*p);
        if (kSeparator[c]) {
            ++p;
        } else if (p + 1 == end) {
            first_ = *p;
            open_ = true;
            return;
        } else {
            store(p[0], p[1]);
            p += 2;
        }
    }
}

// Such runs go straight from the table to the output. The number of groups that the text and
// the byte limit leave room for is fixed first, so that the loop tests nothing else and keeps
// its position and output in registers.
std::size_t HexDecoder::feed_groups(const char *text, std::size_t length) {
    if (open_) {
        return 0;
    }
    std::size_t groups = length / 3;
    if (groups > kHexByteLimit - count_) {
        groups = kHexByteLimit - count_;
    }
    unsigned char *out = out_ + count_;
    std::size_t k = 0;
    for (; k < groups; ++k) {
        const char *p = text + 3 * k;
        auto first = static_cast<unsigned char>(p[0]);
        auto second = static_cast<unsigned char>(p[1]);
        int value = kHigh[first] | kDigit[second];
        if (value < 0 || p[2] != ',') {
            break;
        }
        out[k] = static_cast<unsigned char>(value);
    }
    count_ += k;
    return 3 * k;
}

std::size_t HexDecoder::finish() {
    if (open_) {
        store(first_, '\0');
        open_ = false;
    }
    return count_;
}

void HexDecoder::store(char first, char second) {
    if (count_ >= kHexByteLimit) {
        return;
    }
    out_[count_++] = static_cast<unsigned char>(pair_byte(first, second));
}

} // namespace kzq
