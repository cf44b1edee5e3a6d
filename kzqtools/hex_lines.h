// Follows a hex value from its first line over the lines that continue it, and decodes them.
#ifndef KZQ_HEX_LINES_H
#define KZQ_HEX_LINES_H

#include "lead_bytes.h"
#include "line_source.h"
#include "value_decoding.h"

#include <string_view>

namespace kzq {

// What the first line of a hex value gives of its data, as the reader split the line's first
// piece.
struct HexFirstLine {
    std::string_view data; // what follows the type word's colon, without the line feed
    bool hasColon;         // the piece holds that colon; without it, the data starts after the
                           // first colon in the rest of the line
    bool cut;              // the line limit cut the line: its rest follows
    bool hadZero;          // a zero byte ended the piece's text: the rest of the line is lost
};

// Feeds `decoder` the value's data: the first line's, the rest of that line if the limit cut it,
// and every line that continues the value. A line continues it when its text before the line feed
// ends in a backslash that is a character of its own. Every line of the value is consumed.
void decode_hex_lines(const HexFirstLine &first, LineSource &lines, const LeadBytes &leads,
                      HexDecoder &decoder);

} // namespace kzq

#endif
