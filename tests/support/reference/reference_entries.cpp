#include "reference_entries.h"

#include <cstdio>

namespace kzq_reference {
namespace {

// One line of the file after its header: its text up to its first zero character, whether a
// zero character cut it, and its number in the file, counted from 1.
struct Line {
    std::u16string text;
    bool zero = false;
    std::uint32_t number = 0;
};

// The lines of a text: each ends at CR LF, LF or a lone CR, and a last one without a line end
// counts too.
template <typename String>
std::vector<String> split_lines(const String &text) {
    std::vector<String> lines;
    String line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += text[i];
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

template <typename String>
String before_zero(const String &text, bool &zero) {
    std::size_t at = text.find(typename String::value_type(0));
    zero = at != String::npos;
    return text.substr(0, at);
}

// The editor's line reader skips a line whose very first character is ';', also between a hex
// value's lines; a '#' there is a character like any other, which no value line starts with.
bool comment_line(const std::u16string &text) { return !text.empty() && text[0] == u';'; }

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

std::size_t skip_blanks(const std::u16string &text, std::size_t at) {
    while (at < text.size() && blank(text[at])) {
        ++at;
    }
    return at;
}

std::u16string without_trailing_blanks(std::u16string text) {
    while (!text.empty() && blank(text.back())) {
        text.pop_back();
    }
    return text;
}

bool starts_with(const std::u16string &text, std::size_t at, const std::u16string &prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

// The file's lines after its header, and which header it was.
struct Body {
    bool accepted = false;
    bool oldFormat = false;
    std::vector<Line> lines;
};

// The file's first line is its header: after leading blanks, one of three texts exactly. A
// comment line or an empty line before it spoils the file as any other line does.
void take_header(const std::u16string &text, Body &body) {
    std::u16string header = text.substr(skip_blanks(text, 0));
    body.accepted = header == u"REGEDIT4" || header == u"Windows Registry Editor Version 5.00" ||
                    header == u"REGEDIT";
    body.oldFormat = header == u"REGEDIT";
}

// The lines of a file, each cut at its first zero character and widened by `widen`; the first is
// the header.
template <typename String, typename Widen>
Body body_of(const std::vector<String> &raw, Widen widen) {
    Body body;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        Line line;
        line.text = widen(before_zero(raw[i], line.zero));
        line.number = static_cast<std::uint32_t>(i + 1);
        if (i == 0) {
            take_header(line.text, body);
        } else {
            body.lines.push_back(line);
        }
    }
    return body;
}

// A UTF-16LE file: the units after the byte order mark, an odd last byte dropped.
Body utf16_body(const std::string &bytes) {
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return body_of(split_lines(units), [](const std::u16string &text) { return text; });
}

// An 8-bit file, each line widened on its own, as the editor reads it.
Body eight_bit_body(const std::string &bytes) {
    return body_of(split_lines(bytes), [](const std::string &text) { return widen_text(text); });
}

// A root's name followed by the end or '\', in any case.
std::uint32_t root_of(const std::u16string &name) {
    static const struct {
        const char *name;
        std::uint32_t root;
    } kRoots[] = {{"HKEY_LOCAL_MACHINE", KZQ_ROOT_LOCAL_MACHINE},
                  {"HKEY_CURRENT_USER", KZQ_ROOT_CURRENT_USER},
                  {"HKEY_CLASSES_ROOT", KZQ_ROOT_CLASSES_ROOT},
                  {"HKEY_USERS", KZQ_ROOT_USERS},
                  {"HKEY_CURRENT_CONFIG", KZQ_ROOT_CURRENT_CONFIG},
                  {"HKEY_DYN_DATA", KZQ_ROOT_DYN_DATA}};
    std::u16string first = name.substr(0, name.find(u'\\'));
    for (const auto &root : kRoots) {
        std::string known = root.name;
        bool same = first.size() == known.size();
        for (std::size_t i = 0; same && i < first.size(); ++i) {
            char16_t c = first[i] >= u'a' && first[i] <= u'z' ? first[i] - u'a' + u'A' : first[i];
            same = c == static_cast<char16_t>(known[i]);
        }
        if (same) {
            return root.root;
        }
    }
    return KZQ_ROOT_NONE;
}

// Everything after the first '\'; empty for the root itself.
std::u16string path_of(const std::u16string &name) {
    std::size_t backslash = name.find(u'\\');
    return backslash == std::u16string::npos ? std::u16string() : name.substr(backslash + 1);
}

// White space as the C library's iswspace knows it: Unicode's White_Space characters.
bool white_space(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// A hexadecimal digit as the editor checks one before it reads a number: 0-9, A-F and a-f, and
// their full-width forms.
bool hex_digit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f') ||
           (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) ||
           (c >= 0xFF41 && c <= 0xFF46);
}

// A character's value as a digit of the C library's base-16 conversion, or -1: ASCII digits and
// letters a-f in either case, and the digits 0-9 of the scripts whose zeros are listed, as the
// editor was seen to take them (Arabic-Indic to Mongolian, and the full-width ones; not N'Ko,
// Tamil, Sinhala, Myanmar Shan or later scripts).
int digit_value(char16_t c) {
    static const char16_t kZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66,
                                      0x0AE6, 0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50,
                                      0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    for (char16_t zero : kZeros) {
        if (c >= zero && c <= zero + 9) {
            return c - zero;
        }
    }
    return -1;
}

// A number as the C library's wcstoul reads it in base 16: white space, a sign, "0x" (after a
// zero of any script) where `prefix` allows it, then digits; a minus sign negates it. Where no digit is read, `end` is
// where the reading began. Past 32 bits the number is out of range, which the editor refuses.
struct Number {
    std::uint32_t value = 0;
    std::size_t end = 0;
    bool read = false;
    bool outOfRange = false;
};

Number base16(const std::u16string &text, std::size_t at, bool prefix) {
    Number number;
    number.end = at;
    std::size_t i = at;
    while (i < text.size() && white_space(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (prefix && i + 2 < text.size() && digit_value(text[i]) == 0 &&
        (text[i + 1] == u'x' || text[i + 1] == u'X') && digit_value(text[i + 2]) >= 0) {
        i += 2;
    }
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; i < text.size() && digit_value(text[i]) >= 0; ++i, ++digits) {
        magnitude = magnitude * 16 + static_cast<unsigned>(digit_value(text[i]));
        if (magnitude > 0xFFFFFFFFull) {
            magnitude = 0x100000000ull;
        }
    }
    if (digits == 0) {
        return number;
    }
    auto low = static_cast<std::uint32_t>(magnitude);
    number.outOfRange = magnitude > 0xFFFFFFFFull;
    number.value = negative ? 0u - low : low;
    number.end = i;
    number.read = true;
    return number;
}

// How a text between quotation marks ended.
enum class Quoted { Closed, Unclosed, Stopped };

// The text between quotation marks, from just after the opening one; `at` ends after the
// closing one. \\ \" \n \r are escapes, and a backslash before any other character but 0
// stands for that character. No closing quotation mark leaves the text unclosed; \0, or a
// backslash at the end of the line, stops the editor's reading of the text.
Quoted quoted_text(const std::u16string &text, std::size_t &at, std::u16string &out) {
    while (at < text.size()) {
        char16_t c = text[at];
        if (c == u'"') {
            ++at;
            return Quoted::Closed;
        }
        if (c != u'\\') {
            out += c;
            ++at;
            continue;
        }
        if (at + 1 == text.size() || text[at + 1] == u'0') {
            return Quoted::Stopped;
        }
        char16_t escaped = text[at + 1];
        out += escaped == u'n' ? u'\n' : escaped == u'r' ? u'\r' : escaped;
        at += 2;
    }
    return Quoted::Unclosed;
}

// What a line of hex pairs left to do.
enum class Pairs { Done, Continues, Invalid };

// The comma-separated bytes from `at` on. A byte is a number of wcstoul (0x allowed) up to FF; a
// comma may end the line; blanks, then the end or a ';' comment may follow a byte; where a
// byte is due, blanks and then '\' continue the value on the next line, and only blanks or a
// comment may follow the '\'.
Pairs hex_pairs(const std::u16string &text, std::size_t at, std::string &bytes) {
    while (at < text.size()) {
        Number byte = base16(text, at, true);
        if (!byte.read) {
            std::size_t next = skip_blanks(text, at);
            if (next < text.size() && text[next] == u'\\') {
                std::size_t after = skip_blanks(text, next + 1);
                return after == text.size() || text[after] == u';' ? Pairs::Continues
                                                                    : Pairs::Invalid;
            }
            return next < text.size() && text[next] == u';' ? Pairs::Done : Pairs::Invalid;
        }
        if (byte.outOfRange || byte.value > 0xFF) {
            return Pairs::Invalid;
        }
        bytes += static_cast<char>(byte.value);
        if (byte.end == text.size()) {
            return Pairs::Done;
        }
        if (text[byte.end] != u',') {
            std::size_t next = skip_blanks(text, byte.end);
            return next == text.size() || text[next] == u';' ? Pairs::Done : Pairs::Invalid;
        }
        at = byte.end + 1;
    }
    return Pairs::Done;
}

std::string utf16le_bytes(const std::u16string &text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Reads the lines after the header, keeping which key is open.
class Reader {
public:
    Reader(const std::vector<Line> &lines, bool eightBit) : lines_(lines), eightBit_(eightBit) {}

    std::vector<EditorEntry> new_format() {
        std::size_t next = 0;
        while (next < lines_.size()) {
            std::size_t index = next++;
            const Line &line = lines_[index];
            std::size_t at = skip_blanks(line.text, 0);
            if (at == line.text.size() || line.text[at] == u';' || line.text[at] == u'#') {
                // Blank, or a comment; where a zero character cut it, what followed may have
                // been an entry, and the line is named.
                if (line.zero) {
                    malformed(line, 0);
                }
                continue;
            }
            if (line.text[at] == u'[') {
                key_line(line, at);
            } else if (line.text[at] == u'@' || line.text[at] == u'"') {
                value_lines(index, at, next);
            } else {
                malformed(line, 0);
            }
        }
        return entries_;
    }

    // Lines that start with HKEY_CLASSES_ROOT: the key up to the first white space. Where that
    // is a blank, blanks, an optional '=' and at most one space follow, and the rest is the key's
    // default value; after any other white space the value is empty, as the editor was seen to
    // store it.
    std::vector<EditorEntry> old_format() {
        for (const Line &line : lines_) {
            const std::u16string &text = line.text;
            std::size_t at = skip_blanks(text, 0);
            if (at == text.size() || text[at] == u';' || text[at] == u'#') {
                if (line.zero) {
                    malformed(line, 0);
                }
                continue;
            }
            std::size_t keyEnd = 0;
            while (keyEnd < text.size() && !white_space(text[keyEnd])) {
                ++keyEnd;
            }
            std::u16string key = text.substr(0, keyEnd);
            if (!starts_with(text, 0, u"HKEY_CLASSES_ROOT") ||
                root_of(key) != KZQ_ROOT_CLASSES_ROOT) {
                malformed(line, 0);
                continue;
            }
            std::size_t valueAt = text.size();
            if (keyEnd < text.size() && blank(text[keyEnd])) {
                valueAt = skip_blanks(text, keyEnd);
                if (valueAt < text.size() && text[valueAt] == u'=') {
                    ++valueAt;
                }
                if (valueAt < text.size() && text[valueAt] == u' ') {
                    ++valueAt;
                }
            }
            EditorEntry entry = entry_of(KZQ_ENTRY_KEY, line, 0);
            entry.root = KZQ_ROOT_CLASSES_ROOT;
            entry.path = path_of(key);
            entries_.push_back(entry);
            entry.kind = KZQ_ENTRY_VALUE;
            entry.type = 1;
            entry.data = utf16le_bytes(text.substr(valueAt)) + std::string(2, '\0');
            entries_.push_back(entry);
        }
        return entries_;
    }

private:
    static EditorEntry entry_of(std::uint32_t kind, const Line &line, std::uint32_t flags) {
        EditorEntry entry;
        entry.kind = kind;
        entry.line = line.number;
        entry.flags = flags | (line.zero ? KZQ_FLAG_ZERO_CHARACTER : 0);
        return entry;
    }

    void malformed(const Line &line, std::uint32_t flags) {
        entries_.push_back(entry_of(KZQ_ENTRY_MALFORMED, line, flags));
    }

    // A '[' after blanks. A blank right after it, or no ']' on the line, leaves the open key
    // open; any other key line closes it. The name runs to the last ']'.
    void key_line(const Line &line, std::size_t at) {
        const std::u16string &text = line.text;
        std::size_t close = text.rfind(u']');
        if ((at + 1 < text.size() && blank(text[at + 1])) || close == std::u16string::npos) {
            malformed(line, 0);
            return;
        }
        std::u16string name = text.substr(at + 1, close - at - 1);
        keyOpen_ = false;
        if (!name.empty() && name[0] == u'-') {
            key_deletion(line, name.substr(1));
            return;
        }
        std::uint32_t root = root_of(name);
        if (root == KZQ_ROOT_NONE) {
            malformed(line, 0);
            return;
        }
        EditorEntry entry = entry_of(KZQ_ENTRY_KEY, line, 0);
        entry.root = root;
        entry.path = path_of(name);
        entries_.push_back(entry);
        keyOpen_ = true;
        root_ = entry.root;
        path_ = entry.path;
    }

    // A name after '-' that starts with H or h is a key to delete; its root must be known and a
    // key below it named, or the editor stops there. Any other name deletes nothing.
    void key_deletion(const Line &line, const std::u16string &name) {
        if (name.empty() || (name[0] != u'H' && name[0] != u'h')) {
            malformed(line, 0);
            return;
        }
        std::uint32_t root = root_of(name);
        if (root == KZQ_ROOT_NONE || path_of(name).empty()) {
            malformed(line, KZQ_FLAG_EDITOR_STOPS);
            return;
        }
        EditorEntry entry = entry_of(KZQ_ENTRY_KEY_DELETION, line, 0);
        entry.root = root;
        entry.path = path_of(name);
        entries_.push_back(entry);
    }

    enum class Outcome { Invalid, Value, Deletion };

    // A value that starts on line `first` at `at`; `next` moves past the lines it took. A value
    // that the editor would write but for the key is marked so; an invalid one is only invalid.
    void value_lines(std::size_t first, std::size_t at, std::size_t &next) {
        EditorEntry entry = entry_of(KZQ_ENTRY_VALUE, lines_[first], 0);
        Outcome outcome = value(without_trailing_blanks(lines_[first].text), at, next, entry);
        if (outcome == Outcome::Invalid) {
            malformed(lines_[first], entry.flags);
        } else if (!keyOpen_) {
            malformed(lines_[first], entry.flags | KZQ_FLAG_NO_KEY);
        } else {
            entry.kind = outcome == Outcome::Value ? KZQ_ENTRY_VALUE : KZQ_ENTRY_VALUE_DELETION;
            entry.root = root_;
            entry.path = path_;
            entries_.push_back(entry);
        }
    }

    // The name ('@' or quoted), blanks, '=', blanks, then the data: '-', a quoted string, dword:
    // or hex: and hex(N):. Sets the entry's name, type, data and flags. A quoted string that
    // holds \0 or runs into the end of the line at a backslash stops the editor there.
    Outcome value(const std::u16string &text, std::size_t at, std::size_t &next,
                  EditorEntry &entry) {
        bool quoted = text[at] == u'"';
        ++at;
        if (quoted && quoted_text(text, at, entry.name) != Quoted::Closed) {
            return Outcome::Invalid;
        }
        at = skip_blanks(text, at);
        if (at == text.size() || text[at] != u'=') {
            return Outcome::Invalid;
        }
        at = skip_blanks(text, at + 1);
        if (at == text.size()) {
            return Outcome::Invalid;
        }
        if (text[at] == u'-') {
            std::size_t after = skip_blanks(text, at + 1);
            bool alone = after == text.size() || text[after] == u';';
            return alone ? Outcome::Deletion : Outcome::Invalid;
        }
        if (text[at] == u'"') {
            std::u16string data;
            ++at;
            Quoted ending = quoted_text(text, at, data);
            if (ending == Quoted::Stopped) {
                entry.flags |= KZQ_FLAG_EDITOR_OVERRUNS;
                return Outcome::Invalid;
            }
            if (ending == Quoted::Unclosed) {
                return Outcome::Invalid;
            }
            at = skip_blanks(text, at);
            if (at < text.size() && text[at] != u';') {
                return Outcome::Invalid;
            }
            entry.type = 1;
            entry.data = utf16le_bytes(data) + std::string(2, '\0');
            return Outcome::Value;
        }
        if (starts_with(text, at, u"dword:")) {
            return dword(text, at + 6, entry);
        }
        if (starts_with(text, at, u"hex:")) {
            entry.type = 3;
            return hex(text, at + 4, next, entry);
        }
        if (starts_with(text, at, u"hex(")) {
            Number type = base16(text, at + 4, false);
            if (type.outOfRange || !starts_with(text, type.end, u"):")) {
                return Outcome::Invalid;
            }
            entry.type = type.value;
            return hex(text, type.end + 2, next, entry);
        }
        return Outcome::Invalid;
    }

    // Blanks, 1 to 8 hex digits (none only before a comment), blanks, then the end or ';'. The
    // digits are those the editor checks for, full-width ones too; their number is what
    // wcstoul makes of them, which stops at a full-width letter.
    static Outcome dword(const std::u16string &text, std::size_t at, EditorEntry &entry) {
        at = skip_blanks(text, at);
        std::size_t first = at;
        while (at < text.size() && hex_digit(text[at])) {
            ++at;
        }
        std::size_t digits = at - first;
        at = skip_blanks(text, at);
        bool ends = at == text.size() || text[at] == u';';
        if (!ends || digits > 8 || (digits == 0 && at == text.size())) {
            return Outcome::Invalid;
        }
        std::uint32_t value = base16(text, first, false).value;
        entry.type = 4;
        for (int shift = 0; shift < 32; shift += 8) {
            entry.data += static_cast<char>(value >> shift & 0xFF);
        }
        return Outcome::Value;
    }

    // The pairs of the first line, then those of each continuation line. Comment lines, empty
    // lines and lines that start with ';' after blanks are passed over; any other line must
    // start with a hex digit after blanks, or the value is lost with that line. The end of the
    // file where a line is due ends the value with the bytes so far.
    Outcome hex(const std::u16string &text, std::size_t at, std::size_t &next,
                EditorEntry &entry) {
        Pairs pairs = hex_pairs(text, at, entry.data);
        while (pairs == Pairs::Continues) {
            if (next == lines_.size()) {
                entry.flags |= KZQ_FLAG_FILE_ENDED;
                break;
            }
            const Line &line = lines_[next++];
            // A zero character on any line that the value took, a skipped one too, may have cut
            // bytes of it off.
            entry.flags |= line.zero ? KZQ_FLAG_ZERO_CHARACTER : 0;
            if (comment_line(line.text)) {
                continue;
            }
            std::size_t start = skip_blanks(line.text, 0);
            if (start == line.text.size() || line.text[start] == u';') {
                continue;
            }
            if (!hex_digit(line.text[start])) {
                return Outcome::Invalid;
            }
            pairs = hex_pairs(line.text, 0, entry.data);
        }
        if (pairs == Pairs::Invalid) {
            return Outcome::Invalid;
        }
        if (entry.type != 1 && entry.type != 2 && entry.type != 7) {
            return Outcome::Value;
        }
        // The editor fails on a text of no bytes that anything followed on its line (a comment,
        // a backslash), and on a UTF-16LE text of one byte, and its import ends there: the value
        // is handed out as written, flagged.
        bool nothingAfterColon = at == text.size();
        if (entry.data.empty() && !nothingAfterColon) {
            entry.flags |= KZQ_FLAG_EDITOR_STOPS;
            return Outcome::Value;
        }
        if (!eightBit_ && entry.data.size() == 1) {
            entry.flags |= KZQ_FLAG_EDITOR_STOPS | KZQ_FLAG_ODD_TEXT;
            return Outcome::Value;
        }
        as_stored_text(entry);
        return Outcome::Value;
    }

    // The editor stores the bytes of hex(1), hex(2) and hex(7) as UTF-16 text: an 8-bit file's
    // widened from the ANSI code page with a zero byte added where they end in none; a UTF-16LE
    // file's as they stand with a zero unit added where the last unit is not zero, and as they
    // stand where they hold no whole number of units. No bytes stay none.
    void as_stored_text(EditorEntry &entry) const {
        std::string &bytes = entry.data;
        if (bytes.empty()) {
            return;
        }
        if (eightBit_) {
            if (bytes.empty() || bytes.back() != '\0') {
                bytes += '\0';
            }
            bytes = utf16le_bytes(widen_text(bytes));
        } else if (bytes.size() % 2 != 0) {
            entry.flags |= KZQ_FLAG_ODD_TEXT;
        } else if (bytes.empty() || bytes[bytes.size() - 2] != '\0' || bytes.back() != '\0') {
            bytes += std::string(2, '\0');
        }
    }

    const std::vector<Line> &lines_;
    bool eightBit_;
    std::vector<EditorEntry> entries_;
    bool keyOpen_ = false;
    std::uint32_t root_ = KZQ_ROOT_NONE;
    std::u16string path_;
};

const char *kind_name(std::uint32_t kind) {
    switch (kind) {
    case KZQ_ENTRY_KEY:
        return "key";
    case KZQ_ENTRY_KEY_DELETION:
        return "key deletion";
    case KZQ_ENTRY_VALUE:
        return "value";
    case KZQ_ENTRY_VALUE_DELETION:
        return "value deletion";
    case KZQ_ENTRY_MALFORMED:
        return "malformed";
    default:
        return "unknown kind";
    }
}

// ASCII as it is, other characters as \u{...}, at most 60 characters.
std::string printable(const std::u16string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < 60; ++i) {
        char16_t c = text[i];
        if (c >= 0x20 && c < 0x7F && c != u'\\') {
            out += static_cast<char>(c);
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u{%X}", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return text.size() > 60 ? out + "... (" + std::to_string(text.size()) + " units)" : out;
}

} // namespace

bool operator==(const EditorEntry &a, const EditorEntry &b) {
    return a.kind == b.kind && a.root == b.root && a.path == b.path && a.name == b.name &&
           a.type == b.type && a.data == b.data && a.line == b.line && a.flags == b.flags;
}

EditorReading read_editor_entries(const std::string &fileBytes) {
    bool utf16 = fileBytes.compare(0, 2, "\xFF\xFE") == 0;
    Body body = utf16 ? utf16_body(fileBytes) : eight_bit_body(fileBytes);
    EditorReading reading;
    reading.accepted = body.accepted;
    if (body.accepted) {
        Reader reader(body.lines, !utf16);
        reading.entries = body.oldFormat ? reader.old_format() : reader.new_format();
    }
    return reading;
}

std::string describe_entry(const EditorEntry &entry) {
    std::string out = "line " + std::to_string(entry.line) + " " + kind_name(entry.kind);
    out += " root " + std::to_string(entry.root) + " path \"" + printable(entry.path) + "\"";
    out += " name \"" + printable(entry.name) + "\" type " + std::to_string(entry.type);
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%X", static_cast<unsigned>(entry.flags));
    out += " flags " + std::string(flags) + " data (" + std::to_string(entry.data.size()) + ")";
    for (std::size_t i = 0; i < entry.data.size() && i < 24; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned char>(entry.data[i]));
        out += byte;
    }
    return entry.data.size() > 24 ? out + " ..." : out;
}

} // namespace kzq_reference
