// The registry editor's reading of a line's characters, for the entry API: its blanks, its
// hexadecimal digits, its numbers (the C library's unsigned base-16 conversion, as the editor
// calls it) and its escapes. Every function works on zero-terminated UTF-16 text, as the
// editor's own parser does, and returns where it stopped.
#ifndef KZQ_EDITOR_SYNTAX_H
#define KZQ_EDITOR_SYNTAX_H

#include <cstddef>
#include <cstdint>

namespace kzq {

// The blanks that the editor skips around '=', after a value and at the start of a line.
inline bool is_blank(char16_t c) { return c == ' ' || c == '\t'; }

// Skips blanks.
inline const char16_t *skip_blanks(const char16_t *p) {
    while (is_blank(*p)) {
        ++p;
    }
    return p;
}

// White space as the C library's iswspace knows it, which the editor's numbers may start with.
bool is_editor_space(char16_t c);

// Whether what is left of a line is nothing, or a comment: after blanks, the end or ';'.
inline bool only_comment_left(const char16_t *p) {
    p = skip_blanks(p);
    return *p == 0 || *p == ';';
}

// A hexadecimal digit as the editor tests its first one: 0-9, A-F and a-f, also in their
// full-width forms.
bool is_editor_hex_digit(char16_t c);

// A number read as the C library's wcstoul reads one in base 16: white space, a sign, a "0x"
// that a digit 0 begins, then digits, among them those of other scripts that the library
// counts, up to the first character that is none. `end` is where the number ended, or the
// text's start when no digit was read.
struct EditorNumber {
    std::uint32_t value;
    const char16_t *end;
    bool converted;  // at least one digit was read
    bool outOfRange; // the number did not fit: value is 0xFFFFFFFF, or 1 for a large negative one
};
EditorNumber read_editor_number(const char16_t *text);

// How a quoted text ended.
enum class Quoted {
    Closed,        // at its closing quotation mark
    Unclosed,      // at the line's end, with no closing quotation mark
    EscapedZero,   // at a backslash before a 0, which the editor refuses
    BackslashLast, // at a backslash that is the line's last character
};

// Unescapes in place the text after an opening quotation mark, up to its closing one: \\ and \"
// stand for their second character, \n for a line feed, \r for a carriage return, a backslash
// before any other character for that character. When the text is Closed, `*length` is the
// unescaped text's length and `*rest` points after the closing mark. `end` is where the text's
// terminating zero is.
Quoted unescape_quoted(char16_t *text, const char16_t *end, std::size_t *length, char16_t **rest);

} // namespace kzq

#endif
