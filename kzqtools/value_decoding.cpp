#include "value_decoding.h"

#include "kzqtools.h"
#include "processor.h"

#include <cassert>
#ifdef KZQ_X86
#include <emmintrin.h>
#endif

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

// "00" to "99", each pair of digits at twice its value.
struct DigitPairs {
    char text[200];
};

constexpr DigitPairs make_digit_pairs() {
    DigitPairs pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs.text[2 * n] = static_cast<char>('0' + n / 10);
        pairs.text[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}

constexpr DigitPairs kPairs = make_digit_pairs();
constexpr const char *kDigitPairs = kPairs.text;
// The powers of ten above 1 that a 32-bit number reaches: one more digit from each.
constexpr std::uint32_t kPowersOfTen[] = {10u,      100u,      1000u,      10000u,    100000u,
                                          1000000u, 10000000u, 100000000u, 1000000000u};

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

// Whether a dword's data text holds a quotation mark or a backslash, which its preparation
// (below) drops or cuts. Most hold neither and are read where they are.
bool needs_preparing(const char *text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '"' || text[i] == '\\') {
            return true;
        }
    }
    return false;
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

// The value of a data text that needs preparing, apart from the common case, so that the
// common case does not take the stack frame of the prepared text.
__attribute__((noinline)) std::int32_t prepared_dword_value(const char *text,
                                                            std::size_t length) {
    char prepared[KZQ_TEXT_BYTES];
    // The reader hands over a piece of one line, which the line layer cuts below this size.
    assert(length < sizeof prepared);
    return dword_value(prepared, prepare_dword(text, length, prepared));
}

// The groups that `text` starts with, at most `groups`, one by one: decoded into `out` where it
// is given, else only passed over. Returns their number.
std::size_t groups_one_by_one(const char *text, std::size_t groups, unsigned char *out) {
    std::size_t k = 0;
    for (; k < groups; ++k) {
        const char *p = text + 3 * k;
        auto first = static_cast<unsigned char>(p[0]);
        auto second = static_cast<unsigned char>(p[1]);
        int value = kHigh[first] | kDigit[second];
        if (value < 0 || p[2] != ',') {
            break;
        }
        if (out != nullptr) {
            out[k] = static_cast<unsigned char>(value);
        }
    }
    return k;
}

#ifdef KZQ_X86
// The value of each byte of `c` that is a hexadecimal digit of either case, and in `digits` a
// mark of 0xFF on each such byte: the digits by an unsigned range test on c - '0', the letters
// by one on (c | 0x20) - 'a', which no byte but a letter from A to F, of either case, passes.
KZQ_SSE2 __m128i hex_digits_sse2(__m128i c, __m128i &digits) {
    __m128i decimal = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    __m128i isDecimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
    __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    digits = _mm_or_si128(isDecimal, isLetter);
    return _mm_or_si128(_mm_and_si128(decimal, isDecimal),
                        _mm_and_si128(_mm_add_epi8(letter, _mm_set1_epi8(10)), isLetter));
}

// Takes three vectors of 16 bytes apart into the 1st, 2nd and 3rd byte of each group of three
// (a byte's position modulo 3), in four rounds of interleaving halves, as SSE2 has no byte
// shuffle.
KZQ_SSE2 void split_by_three_sse2(__m128i &a, __m128i &b, __m128i &c) {
    for (int round = 0; round < 4; ++round) {
        __m128i x = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
        __m128i y = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
        __m128i z = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
        a = x;
        b = y;
        c = z;
    }
}

// Reads the sixteen groups of three bytes at `text`: `bytes` gets each group's byte, as if its
// first two bytes were hex digits, and the result has bit k set where group k is two hex digits
// and a comma. The groups are split into their first digits, second digits and commas, each
// then decoded sixteen at once.
KZQ_SSE2 unsigned sixteen_groups_sse2(const char *text, __m128i &bytes) {
    const auto *p = reinterpret_cast<const __m128i *>(text);
    __m128i first = _mm_loadu_si128(p);
    __m128i second = _mm_loadu_si128(p + 1);
    __m128i comma = _mm_loadu_si128(p + 2);
    split_by_three_sse2(first, second, comma);
    __m128i highDigits;
    __m128i lowDigits;
    __m128i high = hex_digits_sse2(first, highDigits);
    __m128i low = hex_digits_sse2(second, lowDigits);
    // Each byte's high digit moves up by four bits within its own byte, as it is below 16.
    bytes = _mm_or_si128(_mm_slli_epi16(high, 4), low);
    __m128i whole = _mm_and_si128(_mm_and_si128(highDigits, lowDigits),
                                  _mm_cmpeq_epi8(comma, _mm_set1_epi8(',')));
    return static_cast<unsigned>(_mm_movemask_epi8(whole));
}

// Decodes runs of sixteen groups into `out` while `groups` leaves room for sixteen more; a run
// with a flaw is decoded up to it. Returns the groups decoded. A run's sixteen bytes are stored
// whole, those after a flaw too: they lie within the room and count for nothing.
KZQ_SSE2 std::size_t decode_groups_sse2(const char *text, std::size_t groups,
                                        unsigned char *out) {
    std::size_t k = 0;
    for (; groups - k >= 16; k += 16) {
        __m128i bytes;
        unsigned marks = sixteen_groups_sse2(text + 3 * k, bytes);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k), bytes);
        if (marks != 0xFFFF) {
            return k + static_cast<std::size_t>(__builtin_ctz(~marks));
        }
    }
    return k;
}

// The same runs, passed over without their bytes.
KZQ_SSE2 std::size_t skip_groups_sse2(const char *text, std::size_t groups) {
    std::size_t k = 0;
    for (; groups - k >= 16; k += 16) {
        __m128i bytes;
        unsigned marks = sixteen_groups_sse2(text + 3 * k, bytes);
        if (marks != 0xFFFF) {
            return k + static_cast<std::size_t>(__builtin_ctz(~marks));
        }
    }
    return k;
}
#endif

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
    // Eight digits cannot pass 32 bits: only the digits after them need the saturation.
    std::size_t unsaturated = length - i > 8 ? i + 8 : length;
    std::uint64_t magnitude = 0;
    for (; i < unsaturated; ++i) {
        int d = hex_digit(text[i]);
        if (d < 0) {
            return {magnitude, negative};
        }
        magnitude = magnitude * 16 + static_cast<unsigned>(d);
    }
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
    std::int32_t value = needs_preparing(text, length) ? prepared_dword_value(text, length)
                                                       : dword_value(text, length);
    return format_decimal(value, out);
}

std::size_t format_decimal(std::int32_t value, char *out) {
    // Work on the magnitude as unsigned so that INT32_MIN needs no special case. Half of all
    // 32-bit patterns are negative, which no branch would foresee: the minus sign is written
    // always, and the first digit takes its place where there is none.
    auto pattern = static_cast<std::uint32_t>(value);
    std::uint32_t negative = pattern >> 31;
    std::uint32_t magnitude = (pattern ^ (0u - negative)) + negative;
    out[0] = '-';
    // The digits are written from the last, two at a time, so their number is counted first;
    // by comparisons, which need no loop whose end the processor must guess.
    std::size_t digits = 1;
    for (std::uint32_t power : kPowersOfTen) {
        digits += magnitude >= power;
    }
    std::size_t length = negative + digits;
    char *end = out + length;
    while (magnitude >= 100) {
        std::uint32_t pair = magnitude % 100;
        magnitude /= 100;
        end -= 2;
        end[0] = kDigitPairs[2 * pair];
        end[1] = kDigitPairs[2 * pair + 1];
    }
    if (magnitude >= 10) {
        end[-2] = kDigitPairs[2 * magnitude];
        end[-1] = kDigitPairs[2 * magnitude + 1];
    } else {
        end[-1] = static_cast<char>('0' + magnitude);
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

// Such runs go straight from the table to the output, sixteen groups at once with SSE2. The
// number of groups that the text and the byte limit leave room for is fixed first, so that the
// loops test nothing else and keep their position and output in registers. Past the limit the
// groups are read all the same and their bytes dropped: a value's lines go on to its end.
std::size_t HexDecoder::feed_groups(const char *text, std::size_t length) {
    if (open_) {
        return 0;
    }
    std::size_t groups = length / 3;
    std::size_t room = kHexByteLimit - count_;
    std::size_t storing = groups < room ? groups : room;
    std::size_t k = 0;
#ifdef KZQ_X86
    if (has_sse2()) {
        k = decode_groups_sse2(text, storing, out_ + count_);
    }
#endif
    k += groups_one_by_one(text + 3 * k, storing - k, out_ + count_ + k);
    count_ += k;
    if (k == room) {
        std::size_t skipped = 0;
#ifdef KZQ_X86
        if (has_sse2()) {
            skipped = skip_groups_sse2(text + 3 * k, groups - k);
        }
#endif
        k += skipped + groups_one_by_one(text + 3 * (k + skipped), groups - k - skipped, nullptr);
    }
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
