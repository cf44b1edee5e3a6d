#include "reg_reader.h"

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

// The text of a line ends at its first zero byte.
std::string_view line_text(const Line &line, bool *hadZero) {
    *hadZero = line.textLength < line.length;
    return {line.text, line.textLength};
}

std::string_view without_line_feed(std::string_view t) {
    if (!t.empty() && t.back() == '\n') {
        t.remove_suffix(1);
    }
    return t;
}

// Names and string data: a backslash before a backslash or a quotation mark stands for that
// second character; every other quotation mark is dropped; all else passes unchanged. A
// two-byte character passes whole: its second byte escapes nothing.
std::size_t unescape(std::string_view t, const LeadBytes &leads, char *out) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (leads.char_length(t.data(), i, t.size()) == 2) {
            out[length++] = c;
            out[length++] = t[++i];
        } else if (c == '\\' && i + 1 < t.size() && (t[i + 1] == '\\' || t[i + 1] == '"')) {
            out[length++] = t[++i];
        } else if (c != '"') {
            out[length++] = c;
        }
    }
    return length;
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

// Where a key path's closing bracket is: the last ']' that is a character of its own.
std::size_t closing_bracket(std::string_view path, const LeadBytes &leads) {
    if (!leads.any()) {
        return path.rfind(']');
    }
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); i += leads.char_length(path.data(), i, path.size())) {
        if (path[i] == ']') {
            close = i;
        }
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
std::size_t find_name_end(std::string_view line, const LeadBytes &leads) {
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        char c = line[i];
        if (leads.char_length(line.data(), i, line.size()) == 2) {
            ++i;
        } else if (c == '\\' && (line[i + 1] == '\\' || line[i + 1] == '"')) {
            ++i;
        } else if (c == '"' && line[i + 1] == '=') {
            return i;
        }
    }
    return 0;
}

// What is known of the end of the physical line whose text goes to the decoder.
struct LineEnd {
    bool backslash = false; // its last character before the line feed, so far, is a backslash
                            // of its own, not the second byte of a two-byte character
    bool openLead = false;  // its last byte so far is a lead byte that begins a character, so
                            // the first byte of the next piece may be that character's second
    bool zero = false;      // the text ended at a zero byte; the rest of the line is lost
    bool toColon = false;   // the limit cut the first line before its colon: the hex text
                            // begins after the first colon in the rest of that line
};

// Takes the next text of the physical line, without its line feed, into `end`. Only the run of
// lead bytes right before the last byte has to be paired off, from its start: the byte before
// that run is no lead byte and so ends a character, whether one of its own or the second of two.
// Where the run reaches back to the text's start, the piece before may have left a character
// open that the text's first byte finishes.
void note_line_text(std::string_view t, const LeadBytes &leads, LineEnd &end) {
    if (t.empty()) {
        return;
    }
    std::size_t last = t.size() - 1;
    std::size_t i = last;
    while (i > 0 && leads.is_lead(t[i - 1])) {
        --i;
    }
    if (i == 0 && end.openLead && LeadBytes::can_be_second(t[0])) {
        i = 1;
    }
    while (i < last) {
        i += leads.char_length(t.data(), i, t.size());
    }
    bool lastBegins = i == last;
    end.backslash = lastBegins && t[last] == '\\';
    end.openLead = lastBegins && leads.is_lead(t[last]);
}

// Feeds the decoder a piece of a physical line: the rest of a line that the limit cut, or a
// whole continuation line.
void feed_piece(HexDecoder &decoder, const Line &piece, const LeadBytes &leads, LineEnd &end) {
    if (end.zero) {
        return;
    }
    bool hadZero = false;
    std::string_view t = line_text(piece, &hadZero);
    end.zero = hadZero;
    if (end.toColon) {
        std::size_t colon = t.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        t = after(t, colon + 1);
        end.toColon = false;
    }
    decoder.feed(t.data(), t.size());
    note_line_text(without_line_feed(t), leads, end);
}

enum class Wrapped { Continues, Ends, Other };

// A continuation line as the registry editor writes it: blanks, groups of two hex digits and a
// comma, then either a backslash (the value goes on) or a last pair of digits (it ends), then
// the line end. Such a line is decoded where it lies in the read buffer, and the decoding finds
// its end, instead of a search for the end before the decoding. Its backslash follows a comma or
// a blank, or starts the line, so it is always a character of its own. Any other line
// is left unread with nothing decoded (Other), for the general way.
Wrapped read_wrapped_line(LineSource &lines, HexDecoder &decoder) {
    Ahead ahead = lines.ahead();
    const char *p = ahead.text;
    std::size_t i = 0;
    while (i < ahead.length && p[i] == ' ') {
        ++i;
    }
    std::size_t before = decoder.count();
    i += decoder.feed_groups(p + i, ahead.length - i);
    if (i < ahead.length && p[i] == '\\' && lines.skip_line_ending_at(i + 1)) {
        return Wrapped::Continues;
    }
    if (i + 2 <= ahead.length && is_hex_digit(p[i]) && is_hex_digit(p[i + 1]) &&
        lines.skip_line_ending_at(i + 2)) {
        decoder.feed(p + i, 2);
        return Wrapped::Ends;
    }
    decoder.rewind(before);
    return Wrapped::Other;
}

// Follows a hex value over the rest of its first line, if the line limit cut it, and over its
// continuation lines: a line continues the value only when its last character before the line
// feed is a backslash (a second byte that equals one is none). Every line is consumed; the
// decoder drops bytes past its limit.
void gather_hex(LineSource &lines, HexDecoder &decoder, bool firstLineCut, const LeadBytes &leads,
                LineEnd end) {
    Line piece;
    bool cut = firstLineCut;
    for (;;) {
        while (cut) {
            if (lines.read_line(piece) != LineStatus::Line) {
                return;
            }
            feed_piece(decoder, piece, leads, end);
            cut = piece.cut;
        }
        if (!end.backslash) {
            return;
        }
        Wrapped wrapped;
        while ((wrapped = read_wrapped_line(lines, decoder)) == Wrapped::Continues) {
        }
        if (wrapped == Wrapped::Ends) {
            return;
        }
        end = LineEnd{};
        cut = true;
    }
}

enum class ValueKind { String, Dword, Hex, Other };

// A value line cut into its parts: views into the line, nothing unescaped yet.
struct ValueParts {
    ValueKind kind = ValueKind::Other;
    std::string_view name; // with its quotation marks; empty for the default value ('@=')
    std::string_view type; // the type word, or the whole right side of a value of another kind
    std::string_view data; // a string's quoted text, or what follows a type word's colon
    bool hasColon = false; // a dword or hex type word is followed by a colon in this piece
    bool plain = false;    // the name, and a string's data, hold no quotation mark but those
                           // at their ends and no backslash: they are copied, not unescaped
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
    if (std::size_t colon = right.find(':'); colon != std::string_view::npos) {
        parts.type = first_of(right, colon);
        parts.data = after(right, colon + 1);
        parts.hasColon = true;
    }
}

ValueParts split_value_line(std::string_view line, const LeadBytes &leads) {
    ValueParts parts;
    std::string_view right;
    if (line.front() == '@') {
        right = after(line, 2);
    } else if (std::size_t q = find_name_end(line, leads); q != 0) {
        parts.name = first_of(line, q + 1);
        right = after(line, q + 2);
    } else {
        parts.name = line;
    }
    split_right_side(right, parts);
    return parts;
}

std::uint64_t bit(std::size_t i) { return std::uint64_t{1} << i; }

// The same split for a line that the line source marked (see Line), by its marks rather than
// character by character: where the line holds no backslash, its name ends at its first '"='
// after the opening quotation mark. A double-byte character changes nothing there: its second
// byte is 0x40 or above, so of the characters that matter it could only be a backslash.
// Returns false for any other line.
bool split_marked_value_line(const Line &line, std::string_view text, ValueParts &parts) {
    if (!line.marked || line.backslashes != 0) {
        return false;
    }
    // The marks may reach a carriage return that ended the line before its line feed.
    std::uint64_t quotes = line.quotes & (bit(text.size()) - 1);
    std::uint64_t nameEnds = quotes & (line.equals >> 1) & ~bit(0);
    if (nameEnds == 0) {
        return false;
    }
    auto q = static_cast<std::size_t>(__builtin_ctzll(nameEnds));
    parts.name = first_of(text, q + 1);
    split_right_side(after(text, q + 2), parts);
    std::uint64_t nameQuotes = bit(0) | bit(q);
    if (parts.kind == ValueKind::String) {
        std::size_t last = text.size() - 1;
        parts.plain = last > q + 2 && quotes == (nameQuotes | bit(q + 2) | bit(last));
    } else {
        parts.plain = (quotes & (bit(q + 1) - 1)) == nameQuotes;
    }
    return true;
}

// The text between the quotation marks at the ends of a plain name or string.
std::size_t copy_inside_quotes(std::string_view quoted, char *out) {
    std::size_t length = quoted.size() - 2;
    std::memcpy(out, quoted.data() + 1, length);
    return length;
}

// Writes a value into the caller's storage. A hex value is assembled in a block of
// kHexBlockSize bytes of its own, taken from the heap and given back before the call returns,
// whatever the value's length. Hosts rely on both: the one block per hex value and
// KZQ_ERR_NO_MEMORY when the heap has no room for it. Taking it through `memory` is also where
// a test makes that allocation fail. The block is taken before anything is written, so that a
// refusal leaves the caller's storage as it was; after that nothing can fail.
kzq_result_t read_value(const ValueParts &parts, bool firstLineCut, bool hadZero,
                        LineSource &lines, Memory &memory, const LeadBytes &leads,
                        const EntryOutput &out) {
    void *block = nullptr;
    if (parts.kind == ValueKind::Hex && (block = memory.allocate(kHexBlockSize)) == nullptr) {
        return KZQ_ERR_NO_MEMORY;
    }
    // The parts are views into the line's storage, which a hex value's continuation lines
    // reuse: the name and the type are written before any further line is read.
    std::size_t nameLength = parts.plain && !parts.name.empty()
                                 ? copy_inside_quotes(parts.name, out.keyOrName)
                                 : unescape(parts.name, leads, out.keyOrName);
    out.keyOrName[nameLength] = '\0';
    out.type[drop_quotes(parts.type, out.type)] = '\0';
    *out.isKey = 0;
    std::size_t dataLength = 0;
    if (parts.kind == ValueKind::Hex) {
        auto *bytes = static_cast<unsigned char *>(block);
        HexDecoder decoder(bytes);
        decoder.feed(parts.data.data(), parts.data.size());
        LineEnd end;
        end.zero = hadZero;
        // The type keeps what the first piece holds of it, but the bytes are not to be made of
        // the type word's remainder: they start after the colon wherever the line holds it.
        end.toColon = !parts.hasColon;
        // The data starts after the colon, which is a character of its own.
        note_line_text(parts.data, leads, end);
        gather_hex(lines, decoder, firstLineCut, leads, end);
        dataLength = decoder.finish();
        std::memcpy(out.data, bytes, dataLength);
        memory.release(block);
        *out.byteCount = static_cast<std::uint32_t>(dataLength);
    } else if (parts.kind == ValueKind::String) {
        dataLength = parts.plain ? copy_inside_quotes(parts.data, out.data)
                                 : unescape(parts.data, leads, out.data);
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
        bool hadZero = false;
        std::string_view text = without_line_feed(line_text(line, &hadZero));
        if (text.empty()) {
            continue;
        }
        char first = text.front();
        if (first == '[') {
            read_key(text, leads, out);
            return KZQ_SUCCESS;
        }
        if (first == '"' || (first == '@' && text.size() >= 2 && text[1] == '=')) {
            ValueParts parts;
            if (hadZero || !split_marked_value_line(line, text, parts)) {
                parts = split_value_line(text, leads);
            }
            return read_value(parts, line.cut, hadZero, lines, memory, leads, out);
        }
    }
}

} // namespace kzq
