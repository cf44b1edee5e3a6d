// How the reader takes a line's bytes apart, in one place: into characters, of one byte or, in a
// double-byte code page, of two (a lead byte and a byte from 0x40 up, LeadBytes::char_length);
// and, in names and strings, into escapes too: a backslash before a backslash or a quotation mark.
// The split of a value line, its unescaping, the closing bracket of a key and the continuation
// test of a hex value all read their lines through it, so a change of the rule is made here.
#ifndef KZQ_LINE_TOKENS_H
#define KZQ_LINE_TOKENS_H

#include "lead_bytes.h"
#include "stop_bytes.h"

#include <cstddef>
#include <string_view>

namespace kzq {

// A line taken token by token. Only a stop byte (a quotation mark, a backslash, or where the
// code page has lead bytes a byte from 0x80 up) begins a token of more than a plain character of
// one byte, so the reader goes from one stop byte to the next and copies the bytes between them.
class LineTokens {
public:
    // `leads` must outlive the tokens, which are read while the line is.
    LineTokens(std::string_view line, const LeadBytes &leads)
        : stops_(line, leads), leads_(leads) {}

    std::string_view line() const { return stops_.line(); }

    // The offset of the first stop byte at or after `i`, or the line's size if none follows.
    std::size_t next(std::size_t i) { return stops_.next(i); }

    // The bytes that the token at the stop byte `at` takes of those before `end`: two for an
    // escape (a backslash before a backslash or a quotation mark, which stands for that second
    // character) and for a two-byte character, one for anything else. A second byte never
    // escapes anything, and a backslash never begins a character of two bytes.
    std::size_t length(std::size_t at, std::size_t end) const {
        const char *text = stops_.line().data();
        if (text[at] == '\\') {
            return at + 1 < end && (text[at + 1] == '\\' || text[at + 1] == '"') ? 2 : 1;
        }
        return leads_.char_length(text, at, end);
    }

private:
    StopBytes stops_;
    const LeadBytes &leads_;
};

// Whether `text[j]` begins a character rather than being the second byte of one; `text[0]` is the
// second byte of a character when `afterOpenLead` (the text before it, cut off by the line limit,
// ended in a lead byte that began a character) and it can be one. A byte that is no lead byte ends
// a character, whether one of its own or the second of two, so only the run of lead bytes right
// before `j` is paired off, from its start: in an export almost always no byte at all. An escape
// is two characters here; only the split and the unescaping read it as one token.
inline bool begins_character(std::string_view text, std::size_t j, const LeadBytes &leads,
                             bool afterOpenLead = false) {
    std::size_t i = j;
    while (i > 0 && leads.is_lead(text[i - 1])) {
        --i;
    }
    if (i == 0 && afterOpenLead && LeadBytes::can_be_second(text[0])) {
        i = 1;
    }
    while (i < j) {
        i += leads.char_length(text.data(), i, text.size());
    }
    return i == j;
}

} // namespace kzq

#endif
