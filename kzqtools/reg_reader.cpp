#include "reg_reader.h"

#include "stop_bytes.h"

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

// Copies `n` bytes, and no byte more. Most runs of a name or a string are short: they are moved
// in a few words of their own size, where a call of memcpy would cost more than the copy.
inline __attribute__((always_inline)) void copy_run(char *out, const char *in, std::size_t n) {
    if (n >= 8 && n <= 16) {
        copy_ends<std::uint64_t>(out, in, n);
    } else if (n >= 4 && n < 8) {
        copy_ends<std::uint32_t>(out, in, n);
    } else if (n > 0 && n < 4) {
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    } else if (n > 16) {
        std::memcpy(out, in, n);
    }
}

// Names and string data, a view into the line that `stops` goes through: a backslash before a
// backslash or a quotation mark stands for that second character; every other quotation mark is
// dropped; all else passes unchanged. A two-byte character passes whole: its second byte escapes
// nothing. The runs between stop bytes are copied as they are.
std::size_t unescape(std::string_view t, StopBytes &stops, const LeadBytes &leads, char *out) {
    if (t.empty()) {
        return 0; // a default value's name, which is no view into the line
    }
    const char *line = stops.line().data();
    auto i = static_cast<std::size_t>(t.data() - line);
    std::size_t end = i + t.size();
    // Most names and strings are quoted with nothing between the marks to decide.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"' && stops.next(i + 1) == end - 1) {
        copy_run(out, line + i + 1, t.size() - 2);
        return t.size() - 2;
    }
    std::size_t length = 0;
    for (;;) {
        std::size_t stop = stops.next(i);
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
        } else if (c == '\\') {
            std::size_t escaped = stop + 1 < end && (line[stop + 1] == '\\' || line[stop + 1] == '"');
            out[length++] = line[stop + escaped];
            i = stop + 1 + escaped;
        } else {
            std::size_t n = leads.char_length(line, stop, end);
            copy_run(out + length, line + stop, n);
            length += n;
            i = stop + n;
        }
    }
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
std::size_t find_name_end(std::string_view line, StopBytes &stops, const LeadBytes &leads) {
    for (std::size_t i = stops.next(1); i + 1 < line.size(); i = stops.next(i)) {
        char c = line[i];
        char following = line[i + 1];
        if (c == '"') {
            if (following == '=') {
                return i;
            }
            ++i;
        } else if (c == '\\') {
            i += following == '\\' || following == '"' ? 2 : 1;
        } else {
            i += leads.char_length(line.data(), i, line.size());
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

ValueParts split_value_line(std::string_view line, StopBytes &stops, const LeadBytes &leads) {
    ValueParts parts;
    std::string_view right;
    if (line.front() == '@') {
        right = after(line, 2);
    } else if (std::size_t q = find_name_end(line, stops, leads); q != 0) {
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
kzq_result_t read_value(const ValueParts &parts, StopBytes &stops, bool firstLineCut,
                        bool hadZero, LineSource &lines, Memory &memory, const LeadBytes &leads,
                        const EntryOutput &out) {
    void *block = nullptr;
    if (parts.kind == ValueKind::Hex && (block = memory.allocate(kHexBlockSize)) == nullptr) {
        return KZQ_ERR_NO_MEMORY;
    }
    // The parts are views into the line's storage, which a hex value's continuation lines
    // reuse: the name and the type are written before any further line is read.
    out.keyOrName[unescape(parts.name, stops, leads, out.keyOrName)] = '\0';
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
        dataLength = unescape(parts.data, stops, leads, out.data);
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
            StopBytes stops(text, leads);
            return read_value(split_value_line(text, stops, leads), stops, line.cut, hadZero, lines,
                              memory, leads, out);
        }
    }
}

} // namespace kzq
