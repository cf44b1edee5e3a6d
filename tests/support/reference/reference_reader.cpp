#include "reference_reader.h"

#include "kzqtools.h"

#include <cstddef>

namespace kzq_reference {
namespace {

// A line and a hex value as long as the caller's buffers hold, less their zero bytes.
constexpr std::size_t kLineLimit = KZQ_TEXT_BYTES - 1;
constexpr std::size_t kHexByteLimit = KZQ_DATA_BYTES - 1;
constexpr char16_t kReplacement = 0xFFFD;
const std::string kRoot = "HKEY_LOCAL_MACHINE";

bool starts_with(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Pass 1: the byte order marks. UTF-16LE becomes the 8-bit text, each lone surrogate and an odd
// last byte becoming the replacement character; a UTF-8 mark is dropped.
std::string utf16_text(const std::string &bytes) {
    std::u16string units;
    std::size_t count = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    };
    auto high = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    auto low = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    for (std::size_t i = 0; i < count; ++i) {
        char16_t u = unit(i);
        if (high(u) && i + 1 < count && low(unit(i + 1))) {
            units += u;
            units += unit(++i);
        } else if (high(u) || low(u)) {
            units += kReplacement;
        } else {
            units += u;
        }
    }
    if (bytes.size() % 2 != 0) {
        units += kReplacement;
    }
    return narrow_text(units);
}

std::string decoded_text(const std::string &bytes) {
    if (starts_with(bytes, "\xFF\xFE")) {
        return utf16_text(bytes.substr(2));
    }
    if (starts_with(bytes, "\xEF\xBB\xBF")) {
        return bytes.substr(3);
    }
    return bytes;
}

// Pass 2: the first Ctrl-Z ends the file.
std::string before_ctrl_z(const std::string &text) { return text.substr(0, text.find('\x1A')); }

// Pass 3: CR LF arrives as LF; any other carriage return stays.
std::string without_cr_lf(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out += text[i];
        }
    }
    return out;
}

// Pass 4: the reads. A physical line, its line feed included, arrives in pieces of at most
// 4094 characters; every piece but its last is cut.
struct Piece {
    std::string chars;
    bool cut = false;
};

std::vector<Piece> pieces_of(const std::string &text) {
    std::vector<Piece> pieces;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lineFeed = text.find('\n', pos);
        std::size_t lineEnd = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
        while (pos < lineEnd) {
            std::size_t length = lineEnd - pos < kLineLimit ? lineEnd - pos : kLineLimit;
            pieces.push_back({text.substr(pos, length), pos + length < lineEnd});
            pos += length;
        }
    }
    return pieces;
}

// Pass 5 and after: one entry from its line(s).

// A line's text ends at its first zero byte.
std::string before_zero(const std::string &chars) { return chars.substr(0, chars.find('\0')); }

std::string without_final_line_feed(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// Pass 6, on the texts of one line: a lead byte and the byte after it are one character when
// that byte is 0x40 or above, the lowest second byte of any double-byte code page. Returns the
// length of the character at `i`.
std::size_t char_size(const std::string &text, std::size_t i, const LeadSet &leads) {
    bool pair = leads[static_cast<unsigned char>(text[i])] && i + 1 < text.size() &&
                static_cast<unsigned char>(text[i + 1]) >= 0x40;
    return pair ? 2 : 1;
}

// Goes through the text character by character, where it is: a hex value's text grows line by
// line, and a copy of it for every line would make a long value's reading take the square of
// its length. The text starts at a character's start: a line's start or a colon.
bool ends_in_backslash(const std::string &text, const LeadSet &leads) {
    std::size_t visible = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    std::size_t lastStart = std::string::npos;
    for (std::size_t i = 0; i < visible; i += char_size(text, i, leads)) {
        lastStart = i;
    }
    return lastStart != std::string::npos && lastStart + 1 == visible &&
           text[lastStart] == '\\';
}

Entry key_entry(const std::string &text, const LeadSet &leads) {
    // The leading '[' and the last ']' that is a character of its own, with whatever follows
    // it, frame the path.
    std::string path = text.substr(1);
    std::size_t close = std::string::npos;
    for (std::size_t i = 0; i < path.size(); i += char_size(path, i, leads)) {
        if (path[i] == ']') {
            close = i;
        }
    }
    if (close != std::string::npos) {
        path.erase(close);
    }
    Entry entry;
    if (!path.empty() && path[0] == '-') {
        entry.name = "-";
        path.erase(0, 1);
    }
    if (starts_with(path, kRoot) && (path.size() == kRoot.size() || path[kRoot.size()] == '\\')) {
        path.erase(0, kRoot.size());
    }
    entry.name += path;
    entry.isKey = true;
    entry.writesByteCount = true;
    entry.byteCount = 0;
    return entry;
}

// Marks each character that a backslash escapes: a backslash or quotation mark right after an
// unescaped backslash. The opening quotation mark at 0 is no part of the scan, and the second
// byte of a two-byte character is no backslash.
std::vector<bool> escaped_characters(const std::string &text, const LeadSet &leads) {
    std::vector<bool> escaped(text.size(), false);
    for (std::size_t i = 1; i + 1 < text.size(); i += char_size(text, i, leads)) {
        if (!escaped[i] && char_size(text, i, leads) == 1 && text[i] == '\\' &&
            (text[i + 1] == '\\' || text[i + 1] == '"')) {
            escaped[i + 1] = true;
        }
    }
    return escaped;
}

std::size_t name_end(const std::string &text, const LeadSet &leads) {
    std::vector<bool> escaped = escaped_characters(text, leads);
    for (std::size_t i = 1; i + 1 < text.size(); i += char_size(text, i, leads)) {
        if (text[i] == '"' && !escaped[i] && text[i + 1] == '=') {
            return i;
        }
    }
    return std::string::npos;
}

std::string unescaped(const std::string &text, const LeadSet &leads) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (char_size(text, i, leads) == 2) {
            out.append(text, i, 2);
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() &&
                   (text[i + 1] == '\\' || text[i + 1] == '"')) {
            out += text[++i];
        } else if (text[i] != '"') {
            out += text[i];
        }
    }
    return out;
}

std::string without_quotes(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c != '"') {
            out += c;
        }
    }
    return out;
}

// The base-16 rule of strtol, with the magnitude held just past 32 bits.
struct Number {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

int digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

Number base16(const std::string &text) {
    static const std::string kSpaces = " \t\n\v\f\r";
    std::size_t i = 0;
    while (i < text.size() && kSpaces.find(text[i]) != std::string::npos) {
        ++i;
    }
    Number n;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        n.negative = text[i++] == '-';
    }
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digit_value(text[i + 2]) >= 0) {
        i += 2;
    }
    for (; i < text.size() && digit_value(text[i]) >= 0; ++i) {
        n.magnitude = n.magnitude * 16 + static_cast<unsigned>(digit_value(text[i]));
        if (n.magnitude > 0x100000000ull) {
            n.magnitude = 0x100000000ull;
        }
    }
    return n;
}

// Without a minus sign a dword up to FFFFFFFF is its 32-bit pattern read as signed; beyond it,
// 2147483647. With a minus sign it is negated, saturating at -2147483648.
std::string dword_text(const std::string &prepared) {
    Number n = base16(prepared);
    long long value;
    if (!n.negative) {
        value = n.magnitude > 0xFFFFFFFFull ? 2147483647LL
                                            : static_cast<std::int32_t>(
                                                  static_cast<std::uint32_t>(n.magnitude));
    } else {
        value = n.magnitude >= 0x80000000ull ? -2147483648LL : -static_cast<long long>(n.magnitude);
    }
    return std::to_string(value);
}

// A dword's data loses every quotation mark and every backslash that another one follows.
std::string prepared_dword(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool doubled = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\';
        if (text[i] != '"' && !doubled) {
            out += text[i];
        }
    }
    return out;
}

// The space, the backslash, the comma and the line feed separate pairs; any other character
// pairs with the one after it, or with the end of the text, and the pair's number gives a byte's
// low 8 bits. Only the first 4096 bytes are delivered.
std::string hex_bytes(const std::string &text) {
    std::string bytes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];
        if (c == ' ' || c == '\\' || c == ',' || c == '\n') {
            ++pos;
            continue;
        }
        std::string pair(1, c);
        if (pos + 1 < text.size()) {
            pair += text[pos + 1];
        }
        Number n = base16(pair);
        std::uint64_t value = n.negative ? 0 - n.magnitude : n.magnitude;
        bytes += static_cast<char>(value & 0xFF);
        pos += 2;
    }
    return bytes.substr(0, kHexByteLimit);
}

// The pieces that finish a physical line whose piece before them was cut.
std::string rest_of_line(const std::vector<Piece> &pieces, std::size_t &next, bool cut) {
    std::string rest;
    while (cut && next < pieces.size()) {
        rest += pieces[next].chars;
        cut = pieces[next].cut;
        ++next;
    }
    return rest;
}

// A hex value's text: what follows the first colon of its first line, read to the end of that
// line even where the limit cut it, then every continuation line, each whole with its line feed;
// a line continues the value when its text's last character before the line feed is a
// backslash, not the second byte of a two-byte character. A zero byte ends a line's text and
// loses the rest of that physical line.
std::string hex_text(std::string data, bool colonSeen, bool firstLineCut, bool firstLineHadZero,
                     const std::vector<Piece> &pieces, std::size_t &next, const LeadSet &leads) {
    std::string rest = before_zero(rest_of_line(pieces, next, firstLineCut));
    if (!colonSeen) {
        std::size_t colon = rest.find(':');
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    if (!firstLineHadZero) {
        data += rest;
    }
    bool continues = ends_in_backslash(data, leads);
    while (continues && next < pieces.size()) {
        const Piece &piece = pieces[next++];
        std::string line = before_zero(piece.chars + rest_of_line(pieces, next, piece.cut));
        data += line;
        continues = ends_in_backslash(line, leads);
    }
    return data;
}

Entry value_entry(const std::string &text, bool cut, bool hadZero,
                  const std::vector<Piece> &pieces, std::size_t &next, const LeadSet &leads) {
    std::string namePart;
    std::string right;
    if (text[0] == '@') {
        right = text.substr(2);
    } else {
        std::size_t end = name_end(text, leads);
        if (end == std::string::npos) {
            namePart = text;
        } else {
            namePart = text.substr(0, end + 1);
            right = text.substr(end + 2);
        }
    }
    Entry entry;
    entry.name = unescaped(namePart, leads);
    bool isString = !right.empty() && right[0] == '"';
    bool isDword = starts_with(right, "dword");
    bool isHex = starts_with(right, "hex");
    if (isString) {
        entry.data = unescaped(right, leads);
        return entry;
    }
    std::string typeText = right;
    std::string dataText;
    std::size_t colon = right.find(':');
    if ((isDword || isHex) && colon != std::string::npos) {
        typeText = right.substr(0, colon);
        dataText = right.substr(colon + 1);
    }
    entry.type = without_quotes(typeText);
    if (isDword) {
        entry.data = dword_text(prepared_dword(dataText));
    } else if (isHex) {
        entry.data = hex_bytes(
            hex_text(dataText, colon != std::string::npos, cut, hadZero, pieces, next, leads));
        entry.writesByteCount = true;
        entry.byteCount = static_cast<std::uint32_t>(entry.data.size());
    }
    return entry;
}

} // namespace

std::vector<Entry> read_entries(const std::string &fileBytes, const LeadSet &leads) {
    std::vector<Piece> pieces = pieces_of(without_cr_lf(before_ctrl_z(decoded_text(fileBytes))));
    std::vector<Entry> entries;
    std::size_t next = 0;
    while (next < pieces.size()) {
        const Piece &piece = pieces[next++];
        std::string text = before_zero(piece.chars);
        bool hadZero = text.size() < piece.chars.size();
        text = without_final_line_feed(text);
        if (text.empty()) {
            continue;
        }
        if (text[0] == '[') {
            entries.push_back(key_entry(text, leads));
        } else if (text[0] == '"' || starts_with(text, "@=")) {
            entries.push_back(value_entry(text, piece.cut, hadZero, pieces, next, leads));
        }
    }
    return entries;
}

} // namespace kzq_reference
