// The reader's rule of characters in the 8-bit texts of a double-byte code page: which bytes
// begin a two-byte character, and how long the character at a byte is. The system only says
// which bytes are lead bytes (platform/code_page.h); what they mean for a line is decided here.
#ifndef KZQ_LEAD_BYTES_H
#define KZQ_LEAD_BYTES_H

#include <cstddef>

namespace kzq {

// The bytes that begin a two-byte character in a double-byte code page (932 Japanese, 936 and
// 950 Chinese, 949 Korean). The second byte of such a character may be any byte from 0x40 up,
// a backslash or a bracket among them, and is never a delimiter of its own. UTF-8 and the
// single-byte code pages have none: every byte of theirs that the reader gives a meaning is a
// character of its own.
class LeadBytes {
public:
    constexpr LeadBytes() = default;

    // Marks the bytes from `first` to `last`, both included, as the system reports them. Every
    // double-byte code page has its lead bytes from 0x81 up, and the reader relies on it in every
    // build: its search for them takes every byte from 0x80 up, and below 0x80 lie the file's
    // delimiters (quotation marks, backslashes, brackets), each a character of its own. An
    // answer that names a lead byte below 0x80 describes no code page that this rule of
    // characters fits, so none of it is taken, whatever it said before or says after: the texts
    // are then read byte for byte, as those of every code page without lead bytes are.
    constexpr void add_range(unsigned char first, unsigned char last) {
        if (refused_ || first > last) {
            return;
        }
        if (first < kLowestLeadByte) {
            for (bool &lead : lead_) {
                lead = false;
            }
            any_ = false;
            refused_ = true;
            return;
        }
        for (unsigned c = first; c <= last; ++c) {
            lead_[c] = true;
        }
        any_ = true;
    }

    constexpr bool any() const { return any_; }

    // Whether `c` begins a two-byte character when a byte that can be a second one follows it.
    constexpr bool is_lead(char c) const { return lead_[static_cast<unsigned char>(c)]; }

    // Whether `c` can be the second byte of a two-byte character: 0x40 or above.
    static constexpr bool can_be_second(char c) {
        return static_cast<unsigned char>(c) >= kLowestSecondByte;
    }

    // The length of the character that starts at `text[i]`, one of `size` bytes: two for a lead
    // byte followed by a byte that can be its second, one otherwise. In every double-byte code
    // page the second byte is 0x40 or above, so a lead byte before a quotation mark, an equals
    // sign, a colon or the line's end (a file written in another code page) stands alone and
    // leaves those where they are.
    constexpr std::size_t char_length(const char *text, std::size_t i, std::size_t size) const {
        return is_lead(text[i]) && i + 1 < size && can_be_second(text[i + 1]) ? 2 : 1;
    }

private:
    static constexpr unsigned char kLowestLeadByte = 0x80;
    static constexpr unsigned char kLowestSecondByte = 0x40;

    bool lead_[256] = {};
    bool any_ = false;
    bool refused_ = false; // a range reached below kLowestLeadByte
};

// Texts without lead bytes: UTF-8 and the single-byte code pages.
inline constexpr LeadBytes kNoLeadBytes{};

} // namespace kzq

#endif
