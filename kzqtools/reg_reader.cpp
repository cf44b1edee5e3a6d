#include "reg_reader.h"

#include "hex_lines.h"
#include "line_tokens.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kzq {
namespace {

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

// Only the view's own members are used: the checked ones (substr, compare with a position)
// would bring the C++ run-time's exception support into the library.
bool starts_with(std::string_view t, std::string_view prefix) {
    return t.size() >= prefix.size() && std::memcmp(t.data(), prefix.data(), prefix.size()) == 0;
}

// The first `n` characters of `t`, and what follows them.
std::string_view first_of(std::string_view t, std::size_t n) { return {t.data(), n}; }
std::string_view after(std::string_view t, std::size_t n) {
    t.remove_prefix(n);
    return t;
}

// Copies the `n` bytes at `in`, from sizeof(Word) to twice that many, as two words that may
// overlap: the first bytes and the last.
template <typename Word> void copy_ends(char *out, const char *in, std::size_t n) {
    Word head;
    Word tail;
    std::memcpy(&head, in, sizeof head);
    std::memcpy(&tail, in + n - sizeof tail, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + n - sizeof tail, &tail, sizeof tail);
}

// Sixteen bytes, which a compiler moves as one register where it can.
struct Words16 {
    std::uint64_t word[2];
};

// Copies `n` bytes, and no byte more. Most runs of a name or a string are short: they are moved
// in a few words of their own size, where a call of memcpy would cost more than the copy.
inline __attribute__((always_inline)) void copy_run(char *out, const char *in, std::size_t n) {
    if (n >= 8 && n <= 16) {
        copy_ends<std::uint64_t>(out, in, n);
    } else if (n > 16 && n <= 32) {
        copy_ends<Words16>(out, in, n);
    } else if (n >= 4 && n < 8) {
        copy_ends<std::uint32_t>(out, in, n);
    } else if (n > 0 && n < 4) {
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    } else if (n > 32) {
        std::memcpy(out, in, n);
    }
}

// Names and string data with something to decide between their quotation marks, the way of
// unescape() below, from the view's offset `i` in the line to `end`.
__attribute__((noinline)) std::size_t unescape_stops(std::size_t i, std::size_t end,
                                                    LineTokens &tokens, char *out) {
    const char *line = tokens.line().data();
    std::size_t length = 0;
    for (;;) {
        std::size_t stop = tokens.next(i);
        if (stop > end) {
            stop = end;
        }
        copy_run(out + length, line + i, stop - i);
        length += stop - i;
        if (stop == end) {
            return length;
        }
        char c = line[stop];
        if (c == '"') {
            i = stop + 1;
            continue;
        }
        std::size_t n = tokens.length(stop, end);
        if (c == '\\') {
            // An escape's second character, or a backslash that escapes nothing.
            out[length++] = line[stop + n - 1];
        } else {
            copy_run(out + length, line + stop, n);
            length += n;
        }
        i = stop + n;
    }
}

// Names and string data, a view into the line that `tokens` goes through: an escape stands for
// its second character; every other quotation mark is dropped; all else passes unchanged, a
// two-byte character whole. The runs between stop bytes are copied as they are.
inline std::size_t unescape(std::string_view t, LineTokens &tokens, char *out) {
    if (t.empty()) {
        return 0; // a default value's name, which is no view into the line
    }
    const char *line = tokens.line().data();
    auto i = static_cast<std::size_t>(t.data() - line);
    std::size_t end = i + t.size();
    // Most names and strings are quoted with nothing between the marks to decide: they are
    // copied here, and only the others go the way of unescape_stops().
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"' && tokens.next(i + 1) == end - 1) {
        copy_run(out, line + i + 1, t.size() - 2);
        return t.size() - 2;
    }
    return unescape_stops(i, end, tokens, out);
}

// Type words keep their text, without quotation marks. A quotation mark is never the second
// byte of a two-byte character, so each one found is one.
std::size_t drop_quotes(std::string_view t, char *out) {
    std::size_t length = 0;
    for (char c : t) {
        if (c != '"') {
            out[length++] = c;
        }
    }
    return length;
}

// Where a key path's closing bracket is: the last ']' that is a character of its own. The path's
// first byte begins a character, so a ']' that does not is never the first, and the search back
// from the byte before it stays inside the path.
std::size_t closing_bracket(std::string_view path, const LeadBytes &leads) {
    std::size_t close = path.rfind(']');
    while (close != std::string_view::npos && !begins_character(path, close, leads)) {
        close = path.rfind(']', close - 1);
    }
    return close;
}

void read_key(std::string_view line, const LeadBytes &leads, const EntryOutput &out) {
    // Only the leading '[' and the last ']' (with anything after it) frame the path; brackets
    // inside the path belong to it.
    std::string_view path = after(line, 1);
    if (std::size_t close = closing_bracket(path, leads); close != std::string_view::npos) {
        path = first_of(path, close);
    }
    std::size_t length = 0;
    if (!path.empty() && path.front() == '-') {
        out.keyOrName[length++] = '-';
        path.remove_prefix(1);
    }
    // A root name deeper in a path, or one that merely begins another word, is part of the
    // path; only a whole leading one is cut.
    if (starts_with(path, kRoot) && (path.size() == kRoot.size() || path[kRoot.size()] == '\\')) {
        path.remove_prefix(kRoot.size());
    }
    std::memcpy(out.keyOrName + length, path.data(), path.size());
    out.keyOrName[length + path.size()] = '\0';
    out.type[0] = '\0';
    out.data[0] = '\0';
    *out.isKey = 1;
    *out.byteCount = 0;
}

// Splits a value line after its name's closing quotation mark: the first '"=' after the opening
// quotation mark whose quotation mark is not escaped. Returns the offset of that '"', or 0.
std::size_t find_name_end(LineTokens &tokens) {
    std::string_view line = tokens.line();
    for (std::size_t i = tokens.next(1); i + 1 < line.size(); i = tokens.next(i)) {
        if (line[i] == '"' && line[i + 1] == '=') {
            return i;
        }
        i += tokens.length(i, line.size());
    }
    return 0;
}

enum class ValueKind { String, Dword, Hex, Other };

// A value line cut into its parts: views into the line, nothing unescaped yet.
struct ValueParts {
    ValueKind kind = ValueKind::Other;
    std::string_view name; // with its quotation marks; empty for the default value ('@=')
    std::string_view type; // the type word, or the whole right side of a value of another kind
    std::string_view data; // a string's quoted text, or what follows a type word's colon
    bool hasColon = false; // a dword or hex type word is followed by a colon in this piece
};

// Cuts what follows a value's '=' into its type and data.
void split_right_side(std::string_view right, ValueParts &parts) {
    // A string value's right side is all data; the other kinds name their type there.
    if (!right.empty() && right.front() == '"') {
        parts.kind = ValueKind::String;
        parts.data = right;
        return;
    }
    parts.type = right;
    if (starts_with(right, "dword")) {
        parts.kind = ValueKind::Dword;
    } else if (starts_with(right, "hex")) {
        parts.kind = ValueKind::Hex;
    } else {
        return;
    }
    // The colon follows the type word within a few characters: a short search finds it sooner
    // than a call of memchr would start.
    for (std::size_t colon = 0; colon < right.size(); ++colon) {
        if (right[colon] == ':') {
            parts.type = first_of(right, colon);
            parts.data = after(right, colon + 1);
            parts.hasColon = true;
            return;
        }
    }
}

ValueParts split_value_line(LineTokens &tokens) {
    std::string_view line = tokens.line();
    ValueParts parts;
    std::string_view right;
    if (line.front() == '@') {
        right = after(line, 2);
    } else if (std::size_t q = find_name_end(tokens); q != 0) {
        parts.name = first_of(line, q + 1);
        right = after(line, q + 2);
    } else {
        parts.name = line;
    }
    split_right_side(right, parts);
    return parts;
}

// Writes a value into the caller's storage. A hex value is assembled in a block of
// kHexBlockSize bytes of its own, taken from the heap and given back before the call returns,
// whatever the value's length. Hosts rely on both: the one block per hex value and
// KZQ_ERR_NO_MEMORY when the heap has no room for it. Taking it through `memory` is also where
// a test makes that allocation fail. The block is taken before anything is written, so that a
// refusal leaves the caller's storage as it was; after that nothing can fail.
kzq_result_t read_value(const ValueParts &parts, LineTokens &tokens, bool firstLineCut,
                        bool hadZero, LineSource &lines, Memory &memory, const LeadBytes &leads,
                        const EntryOutput &out) {
    void *block = nullptr;
    if (parts.kind == ValueKind::Hex && (block = memory.allocate(kHexBlockSize)) == nullptr) {
        return KZQ_ERR_NO_MEMORY;
    }
    // The parts are views into the line's storage, which a hex value's continuation lines
    // reuse: the name and the type are written before any further line is read.
    out.keyOrName[unescape(parts.name, tokens, out.keyOrName)] = '\0';
    out.type[drop_quotes(parts.type, out.type)] = '\0';
    *out.isKey = 0;
    std::size_t dataLength = 0;
    if (parts.kind == ValueKind::Hex) {
        auto *bytes = static_cast<unsigned char *>(block);
        HexDecoder decoder(bytes);
        decode_hex_lines({parts.data, parts.hasColon, firstLineCut, hadZero}, lines, leads,
                         decoder);
        dataLength = decoder.finish();
        std::memcpy(out.data, bytes, dataLength);
        memory.release(block);
        *out.byteCount = static_cast<std::uint32_t>(dataLength);
    } else if (parts.kind == ValueKind::String) {
        dataLength = unescape(parts.data, tokens, out.data);
    } else if (parts.kind == ValueKind::Dword) {
        dataLength = decode_dword(parts.data.data(), parts.data.size(), out.data);
    }
    out.data[dataLength] = '\0';
    return KZQ_SUCCESS;
}

} // namespace

kzq_result_t read_entry(LineSource &lines, Memory &memory, const LeadBytes &leads,
                        const EntryOutput &out) {
    Line line;
    for (;;) {
        switch (lines.read_line(line)) {
        case LineStatus::End:
            return KZQ_END_OF_FILE;
        case LineStatus::Failure:
            return KZQ_ERR_FILE_READ;
        case LineStatus::Line:
            break;
        }
        // A name or a type is copied into KZQ_TEXT_BYTES with its zero byte, which holds the
        // longest line that the line source delivers (see the static_assert in the header).
        assert(line.textLength <= line.length && line.length <= kLineLimit);
        std::string_view text = without_line_feed(line.text_before_zero());
        if (text.empty()) {
            continue;
        }
        char first = text.front();
        if (first == '[') {
            read_key(text, leads, out);
            return KZQ_SUCCESS;
        }
        if (first == '"' || (first == '@' && text.size() >= 2 && text[1] == '=')) {
            LineTokens tokens(text, leads);
            return read_value(split_value_line(tokens), tokens, line.cut, line.has_zero(), lines,
                              memory, leads, out);
        }
    }
}

} // namespace kzq
