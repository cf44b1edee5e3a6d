#include "hex_lines.h"

#include "line_tokens.h"

#include <cassert>

namespace kzq {
namespace {

// The continuation rule, the one place that decides whether a hex value goes on after a line:
// only when the line's last character before its line feed is a backslash of its own. The second
// byte of a two-byte character is none, even where it equals one. A line may come in pieces (the
// line limit cuts a long one), which are taken one after another.
class LineContinuation {
public:
    // Takes the next text of the physical line, without its line feed. An empty text changes
    // nothing, on purpose: where a piece of exactly the limit's length ends in a backslash, the
    // line feed that the limit left out arrives as a piece of its own, and the line still ends
    // in that backslash. The same holds where a zero byte starts a piece and ends the line's text.
    void take(std::string_view text, const LeadBytes &leads) {
        if (text.empty()) {
            return;
        }
        std::size_t last = text.size() - 1;
        bool begins = begins_character(text, last, leads, openLead_);
        backslash_ = begins && text[last] == '\\';
        // The next piece's first byte may be the second of a character that this byte begins.
        openLead_ = begins && leads.is_lead(text[last]);
    }

    bool goes_on() const { return backslash_; }

private:
    bool backslash_ = false;
    bool openLead_ = false;
};

// A physical line that is followed piece by piece, the general way.
struct PiecedLine {
    LineContinuation continuation;
    bool zero = false;    // the text ended at a zero byte; the rest of the line is lost
    bool toColon = false; // the limit cut the first line before its colon: the hex text begins
                          // after the first colon in the rest of that line
};

// Feeds the decoder a piece of a physical line: the rest of a line that the limit cut, or a
// whole continuation line.
void feed_piece(HexDecoder &decoder, const Line &piece, const LeadBytes &leads,
                PiecedLine &line) {
    if (line.zero) {
        return;
    }
    std::string_view t = piece.text_before_zero();
    line.zero = piece.has_zero();
    if (line.toColon) {
        std::size_t colon = t.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        t.remove_prefix(colon + 1);
        line.toColon = false;
    }
    decoder.feed(t.data(), t.size());
    line.continuation.take(without_line_feed(t), leads);
}

enum class Wrapped { Continues, Ends, Other };

// How a wrapped line ends, by the continuation rule. `rest` is the line's text after its blanks
// and groups, which end in a blank or a comma (no code page has a lead byte below 0x80), or else
// it is the whole line: either way `rest` begins a character, and the rule reads the same
// characters in it as in the whole line.
Wrapped wrapped_line_end(std::string_view rest, const LeadBytes &leads) {
    LineContinuation continuation;
    continuation.take(rest, leads);
    return continuation.goes_on() ? Wrapped::Continues : Wrapped::Ends;
}

// A continuation line as the registry editor writes it: blanks, groups of two hex digits and a
// comma, then either a backslash or a last pair of digits, then the line end. Such a line is
// decoded where it lies in the read buffer, and the decoding finds its end, instead of a search
// for the end before the decoding. Any other line is left unread with nothing decoded (Other),
// for the general way. The line is consumed before its last characters are read, which holds as
// a skip never refills: its text is still where ahead() showed it.
Wrapped read_wrapped_line(LineSource &lines, HexDecoder &decoder, const LeadBytes &leads) {
    Ahead ahead = lines.ahead();
    [[maybe_unused]] std::size_t fills = lines.fills();
    const char *p = ahead.text;
    std::size_t i = 0;
    while (i < ahead.length && p[i] == ' ') {
        ++i;
    }
    std::size_t before = decoder.count();
    i += decoder.feed_groups(p + i, ahead.length - i);
    assert((i == 0 || !leads.is_lead(p[i - 1])) && "the rest of the line begins a character");
    if (i < ahead.length && p[i] == '\\' && lines.skip_line_ending_at(i + 1)) {
        assert(lines.fills() == fills && "a skip moved the text it was asked about");
        return wrapped_line_end({p + i, 1}, leads);
    }
    if (i + 2 <= ahead.length && is_hex_digit(p[i]) && is_hex_digit(p[i + 1]) &&
        lines.skip_line_ending_at(i + 2)) {
        assert(lines.fills() == fills && "a skip moved the text it was asked about");
        decoder.feed(p + i, 2);
        return wrapped_line_end({p + i, 2}, leads);
    }
    decoder.rewind(before);
    return Wrapped::Other;
}

} // namespace

// Each line is first offered to the registry editor's wrapping; a line of another shape, and the
// rest of a line that the limit cut, go the general way, piece by piece. The decoder drops bytes
// past its limit, so the lines of a longer value are consumed all the same.
void decode_hex_lines(const HexFirstLine &first, LineSource &lines, const LeadBytes &leads,
                      HexDecoder &decoder) {
    decoder.feed(first.data.data(), first.data.size());
    PiecedLine line;
    line.zero = first.hadZero;
    // The type keeps what the first piece holds of it, but the bytes are not to be made of the
    // type word's remainder: they start after the colon wherever the line holds it.
    line.toColon = !first.hasColon;
    // The data starts after the colon, which is a character of its own.
    line.continuation.take(first.data, leads);
    Line piece;
    bool cut = first.cut;
    for (;;) {
        while (cut) {
            if (lines.read_line(piece) != LineStatus::Line) {
                return;
            }
            feed_piece(decoder, piece, leads, line);
            cut = piece.cut;
        }
        if (!line.continuation.goes_on()) {
            return;
        }
        Wrapped wrapped;
        while ((wrapped = read_wrapped_line(lines, decoder, leads)) == Wrapped::Continues) {
        }
        if (wrapped == Wrapped::Ends) {
            return;
        }
        line = PiecedLine{};
        cut = true;
    }
}

} // namespace kzq
