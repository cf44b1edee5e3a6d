#include "export_entries.h"

#include "editor_syntax.h"
#include "text_decoding.h"

#include <cstring>

namespace kzq {
namespace {

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

const char16_t kEmpty[1] = {0};

std::size_t length_of(const char16_t *text) {
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Whether `text` starts with the ASCII `word`, exactly.
bool starts_with(const char16_t *text, const char *word) {
    for (; *word != 0; ++text, ++word) {
        if (*text != static_cast<unsigned char>(*word)) {
            return false;
        }
    }
    return true;
}

bool equals(const char16_t *text, const char *word) {
    return starts_with(text, word) && text[std::strlen(word)] == 0;
}

char16_t to_upper_ascii(char16_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

struct RootName {
    const char *name;
    std::size_t length;
    std::uint32_t root;
};

// The roots that the editor knows, by their names only, in any case.
constexpr RootName kRoots[] = {
    {"HKEY_LOCAL_MACHINE", 18, KZQ_ROOT_LOCAL_MACHINE},
    {"HKEY_USERS", 10, KZQ_ROOT_USERS},
    {"HKEY_CLASSES_ROOT", 17, KZQ_ROOT_CLASSES_ROOT},
    {"HKEY_CURRENT_CONFIG", 19, KZQ_ROOT_CURRENT_CONFIG},
    {"HKEY_CURRENT_USER", 17, KZQ_ROOT_CURRENT_USER},
    {"HKEY_DYN_DATA", 13, KZQ_ROOT_DYN_DATA},
};

// A key's name split into its root and its path: the root is the name's start, a known root's
// name followed by the name's end or a backslash; the path is what follows the name's first
// backslash, or nothing. KZQ_ROOT_NONE for an unknown root.
std::uint32_t split_key_name(const char16_t *name, const char16_t **path) {
    const char16_t *p = name;
    while (*p != 0 && *p != '\\') {
        ++p;
    }
    *path = *p == '\\' ? p + 1 : p;
    // A root is the name's whole first part: only a root's name of that length can match.
    auto length = static_cast<std::size_t>(p - name);
    for (const RootName &root : kRoots) {
        if (root.length != length) {
            continue;
        }
        std::size_t i = 0;
        while (i < length && to_upper_ascii(name[i]) == static_cast<unsigned char>(root.name[i])) {
            ++i;
        }
        if (i == length) {
            return root.root;
        }
    }
    return KZQ_ROOT_NONE;
}

// The value of an ASCII hexadecimal digit, or -1; indexed by units below 0x80.
struct DigitTable {
    signed char value[128];
};

constexpr DigitTable make_digit_table() {
    DigitTable t{};
    for (int c = 0; c < 128; ++c) {
        t.value[c] = -1;
    }
    for (int c = '0'; c <= '9'; ++c) {
        t.value[c] = static_cast<signed char>(c - '0');
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        t.value[c] = static_cast<signed char>(c - 'a' + 10);
        t.value[c - 'a' + 'A'] = static_cast<signed char>(c - 'a' + 10);
    }
    return t;
}

constexpr DigitTable kDigits = make_digit_table();

int ascii_digit(char16_t c) { return c < 128 ? kDigits.value[c] : -1; }

// Hex bytes as the editor reads one line of them: numbers by the C library's base-16 rule, each
// at most 0xFF, separated by commas; a number may be followed by blanks and a comment, and the
// line may end in a backslash, after blanks, which continues the value on the next line.
struct HexLine {
    bool ok;
    bool continues;
    const char16_t *rest; // after the backslash
};

} // namespace

ExportEntries::ExportEntries(ByteSource &bytes, Memory &memory)
    : lines_(bytes, memory), path_(memory), name_(memory), data_(memory),
      widened_(memory) {}

kzq_result_t ExportEntries::failure(ReadStatus status) {
    switch (status) {
    case ReadStatus::End:
        stuck_ = KZQ_END_OF_FILE;
        return stuck_;
    case ReadStatus::Failure:
        stuck_ = KZQ_ERR_FILE_READ;
        return stuck_;
    default:
        return KZQ_ERR_NO_MEMORY;
    }
}

kzq_result_t ExportEntries::start() {
    UnitLine line;
    ReadStatus status = lines_.read_header(line);
    if (status == ReadStatus::End) {
        return KZQ_ERR_NOT_AN_EXPORT;
    }
    if (status != ReadStatus::Line) {
        return status == ReadStatus::Failure ? KZQ_ERR_FILE_READ : KZQ_ERR_NO_MEMORY;
    }
    const char16_t *header = skip_blanks(line.text);
    if (equals(header, "REGEDIT4") || equals(header, "Windows Registry Editor Version 5.00")) {
        return KZQ_SUCCESS;
    }
    if (equals(header, "REGEDIT")) {
        oldFormat_ = true;
        return KZQ_SUCCESS;
    }
    return KZQ_ERR_NOT_AN_EXPORT;
}

kzq_result_t ExportEntries::next(ExportEntry &entry) {
    if (stuck_ != KZQ_SUCCESS) {
        return stuck_;
    }
    entry = ExportEntry{};
    if (valueDue_) {
        valueDue_ = false;
        entry.line = dueLine_;
        entry.flags = dueFlags_;
        entry.type = kRegSz;
        value_entry(KZQ_ENTRY_VALUE, kEmpty, 0, entry);
        return KZQ_SUCCESS;
    }
    UnitLine line;
    for (;;) {
        ReadStatus status = lines_.read_line(line);
        if (status != ReadStatus::Line) {
            return failure(status);
        }
        entry = ExportEntry{};
        entry.line = line.number;
        Outcome outcome = oldFormat_ ? read_old_format_line(line, entry) : read_line(line, entry);
        if (outcome == Outcome::Entry) {
            return KZQ_SUCCESS;
        }
        if (outcome == Outcome::Failed) {
            return stuck_ != KZQ_SUCCESS ? stuck_ : KZQ_ERR_NO_MEMORY;
        }
        if (line.zero) {
            // A line that gives nothing but held a zero character: its rest may have been one.
            malformed(entry, KZQ_FLAG_ZERO_CHARACTER);
            return KZQ_SUCCESS;
        }
    }
}

void ExportEntries::malformed(ExportEntry &entry, std::uint32_t flags) {
    std::uint32_t line = entry.line;
    std::uint32_t kept = entry.flags;
    entry = ExportEntry{};
    entry.kind = KZQ_ENTRY_MALFORMED;
    entry.path = kEmpty;
    entry.name = kEmpty;
    entry.line = line;
    entry.flags = kept | flags;
}

bool ExportEntries::set_key(std::uint32_t root, const char16_t *path, std::size_t length) {
    if (!path_.reserve(length + 1, 0)) {
        return false;
    }
    std::memcpy(path_.data(), path, length * sizeof(char16_t));
    path_.data()[length] = 0;
    pathLength_ = length;
    root_ = root;
    keyOpen_ = true;
    return true;
}

// A value or a value's deletion into the open key; where none is open, the editor writes
// nothing, and the entry is a malformed one.
ExportEntries::Outcome ExportEntries::value_entry(std::uint32_t kind, const char16_t *name,
                                                  std::size_t nameLength, ExportEntry &entry) {
    if (!keyOpen_) {
        malformed(entry, KZQ_FLAG_NO_KEY);
        return Outcome::Entry;
    }
    entry.kind = kind;
    entry.root = root_;
    entry.path = path_.data();
    entry.pathLength = pathLength_;
    entry.name = name;
    entry.nameLength = nameLength;
    if (kind == KZQ_ENTRY_VALUE_DELETION) {
        entry.type = 0;
        entry.data = nullptr;
        entry.dataBytes = 0;
    } else {
        entry.data = data_.data();
        entry.dataBytes = dataBytes_;
    }
    return Outcome::Entry;
}

ExportEntries::Outcome ExportEntries::read_line(UnitLine &line, ExportEntry &entry) {
    char16_t *text = line.text;
    if (line.zero) {
        entry.flags |= KZQ_FLAG_ZERO_CHARACTER;
    }
    char16_t *p = const_cast<char16_t *>(skip_blanks(text));
    switch (*p) {
    case '[':
        return read_key(p + 1, line, entry);
    case '@':
        return read_value(p + 1, kEmpty, 0, line, entry);
    case '"': {
        std::size_t length = 0;
        char16_t *rest = nullptr;
        if (unescape_quoted(p + 1, line.text + line.length, &length, &rest) != Quoted::Closed) {
            malformed(entry);
            return Outcome::Entry;
        }
        // The name is kept apart: a hex value's next lines take the line's place.
        if (!name_.reserve(length + 1, 0)) {
            return Outcome::Failed;
        }
        std::memcpy(name_.data(), p + 1, length * sizeof(char16_t));
        name_.data()[length] = 0;
        return read_value(rest, name_.data(), length, line, entry);
    }
    case 0:
    case ';':
    case '#':
        return Outcome::Nothing;
    default:
        malformed(entry);
        return Outcome::Entry;
    }
}

ExportEntries::Outcome ExportEntries::read_key(char16_t *text, const UnitLine &line,
                                               ExportEntry &entry) {
    // The name runs to the line's last ']'. A line without one, or with a blank after its '[',
    // is one the editor passes over, and the key it had open stays open.
    char16_t *close = nullptr;
    for (char16_t *c = line.text + line.length; c > text;) {
        if (*--c == ']') {
            close = c;
            break;
        }
    }
    if (is_blank(*text) || close == nullptr) {
        malformed(entry);
        return Outcome::Entry;
    }
    *close = 0;
    keyOpen_ = false;
    const char16_t *path = nullptr;
    if (*text == '-') {
        const char16_t *name = text + 1;
        if (*name != 'H' && *name != 'h') {
            malformed(entry);
            return Outcome::Entry;
        }
        std::uint32_t root = split_key_name(name, &path);
        if (root == KZQ_ROOT_NONE || *path == 0) {
            // The editor ends its import here: it deletes no root, and knows no other.
            malformed(entry, KZQ_FLAG_EDITOR_STOPS);
            return Outcome::Entry;
        }
        entry.kind = KZQ_ENTRY_KEY_DELETION;
        entry.root = root;
        entry.path = path;
        entry.pathLength = static_cast<std::size_t>(close - path);
        entry.name = kEmpty;
        return Outcome::Entry;
    }
    std::uint32_t root = split_key_name(text, &path);
    if (root == KZQ_ROOT_NONE) {
        malformed(entry);
        return Outcome::Entry;
    }
    if (!set_key(root, path, static_cast<std::size_t>(close - path))) {
        return Outcome::Failed;
    }
    entry.kind = KZQ_ENTRY_KEY;
    entry.root = root;
    entry.path = path_.data();
    entry.pathLength = pathLength_;
    entry.name = kEmpty;
    return Outcome::Entry;
}

ExportEntries::Outcome ExportEntries::read_value(char16_t *rest, const char16_t *name,
                                                 std::size_t nameLength, UnitLine &line,
                                                 ExportEntry &entry) {
    char16_t *p = const_cast<char16_t *>(skip_blanks(rest));
    if (*p != '=') {
        malformed(entry);
        return Outcome::Entry;
    }
    p = const_cast<char16_t *>(skip_blanks(p + 1));
    // Blanks at the line's end are no part of the value.
    char16_t *end = line.text + line.length;
    while (end > p && is_blank(end[-1])) {
        --end;
    }
    *end = 0;
    if (*p == '-') {
        if (!only_comment_left(p + 1)) {
            malformed(entry);
            return Outcome::Entry;
        }
        return value_entry(KZQ_ENTRY_VALUE_DELETION, name, nameLength, entry);
    }
    Outcome outcome;
    if (*p == '"') {
        outcome = read_string(p + 1, end, entry);
    } else if (starts_with(p, "hex:")) {
        outcome = read_hex(p + 4, kRegBinary, entry);
    } else if (starts_with(p, "dword:")) {
        outcome = read_dword(p + 6, entry);
    } else if (starts_with(p, "hex(")) {
        // hex(N): N by the base-16 number rule, "0x" refused, then "):" at once.
        const char16_t *n = p + 4;
        if (*n == 0 || n[1] == 'x' || n[1] == 'X') {
            malformed(entry);
            return Outcome::Entry;
        }
        EditorNumber type = read_editor_number(n);
        if (type.end[0] != ')' || type.end[1] != ':' ||
            (type.value == 0xFFFFFFFFu && type.outOfRange)) {
            malformed(entry);
            return Outcome::Entry;
        }
        outcome = read_hex(const_cast<char16_t *>(type.end + 2), type.value, entry);
    } else {
        malformed(entry);
        return Outcome::Entry;
    }
    if (outcome != Outcome::Entry || entry.kind == KZQ_ENTRY_MALFORMED) {
        return outcome;
    }
    return value_entry(KZQ_ENTRY_VALUE, name, nameLength, entry);
}

ExportEntries::Outcome ExportEntries::read_string(char16_t *text, const char16_t *end,
                                                  ExportEntry &entry) {
    std::size_t length = 0;
    char16_t *rest = nullptr;
    Quoted quoted = unescape_quoted(text, end, &length, &rest);
    if (quoted == Quoted::EscapedZero || quoted == Quoted::BackslashLast) {
        // The editor reads past the line's end here, with a result of its word size's.
        malformed(entry, KZQ_FLAG_EDITOR_OVERRUNS);
        return Outcome::Entry;
    }
    if (quoted != Quoted::Closed || !only_comment_left(rest)) {
        malformed(entry);
        return Outcome::Entry;
    }
    std::size_t bytes = (length + 1) * sizeof(char16_t);
    if (!data_.reserve(bytes, 0)) {
        return Outcome::Failed;
    }
    text[length] = 0;
    std::memcpy(data_.data(), text, bytes);
    dataBytes_ = bytes;
    entry.type = kRegSz;
    return Outcome::Entry;
}

ExportEntries::Outcome ExportEntries::read_dword(char16_t *text, ExportEntry &entry) {
    char16_t *digits = const_cast<char16_t *>(skip_blanks(text));
    char16_t *p = digits;
    std::size_t count = 0;
    while (is_editor_hex_digit(*p)) {
        ++p;
        ++count;
    }
    if (*digits == 0 || count > 8 || !only_comment_left(p)) {
        malformed(entry);
        return Outcome::Entry;
    }
    *p = 0;
    // Digits of ASCII alone, as every export has them, need none of the number rule's cases.
    std::uint32_t value = 0;
    bool ascii = true;
    for (const char16_t *d = digits; d < p && ascii; ++d) {
        int v = ascii_digit(*d);
        ascii = v >= 0;
        value = value << 4 | static_cast<std::uint32_t>(v);
    }
    if (!ascii) {
        value = read_editor_number(digits).value;
    }
    if (!data_.reserve(4, 0)) {
        return Outcome::Failed;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        data_.data()[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    dataBytes_ = 4;
    entry.type = kRegDword;
    return Outcome::Entry;
}

namespace {

// Decodes the groups of two ASCII hex digits and a comma that `s` starts with, as the editor
// writes every byte of a line but the last: for each, the number rule below gives the same byte
// and moves on past the comma. Returns where the groups end.
const char16_t *read_groups(const char16_t *s, const char16_t *end, unsigned char *out,
                            std::size_t *count) {
    std::size_t n = *count;
    auto groups = static_cast<std::size_t>(end - s) / 3;
    std::size_t k = 0;
    for (; k < groups; ++k) {
        const char16_t *g = s + 3 * k;
        unsigned high = g[0];
        unsigned low = g[1];
        if ((high | low) >= 128 || g[2] != ',') {
            break;
        }
        int first = kDigits.value[high];
        int second = kDigits.value[low];
        if ((first | second) < 0) {
            break;
        }
        out[n + k] = static_cast<unsigned char>(first << 4 | second);
    }
    *count = n + k;
    return s + 3 * k;
}

// Appends the hex bytes of the line's text from `s` to `end` to `data`, which holds `*count`;
// false when the heap refuses.
bool read_hex_line(const char16_t *s, const char16_t *end, GrowingBuffer<unsigned char> &data,
                   std::size_t *count, HexLine &line) {
    line = {true, false, nullptr};
    // Each byte takes at least one character and each line at most as many bytes.
    if (!data.reserve(*count + static_cast<std::size_t>(end - s) + 1, *count)) {
        return false;
    }
    while (*s != 0) {
        s = read_groups(s, end, data.data(), count);
        // How the editor's lines end, read as the rule below reads them: a backslash where a
        // byte could start, or a last pair of ASCII digits.
        if (*s == '\\') {
            line.continues = true;
            line.rest = s + 1;
            return true;
        }
        if (end - s == 2 && ascii_digit(s[0]) >= 0 && ascii_digit(s[1]) >= 0) {
            data.data()[(*count)++] = static_cast<unsigned char>(ascii_digit(s[0]) << 4 |
                                                                 ascii_digit(s[1]));
            return true;
        }
        if (*s == 0) {
            break;
        }
        EditorNumber n = read_editor_number(s);
        if (n.value > 0xFF) {
            line.ok = false;
            return true;
        }
        if (!n.converted) {
            const char16_t *e = skip_blanks(s);
            if (*e == '\\') {
                line.continues = true;
                line.rest = e + 1;
            } else if (*e != ';') {
                line.ok = false;
            }
            return true;
        }
        data.data()[(*count)++] = static_cast<unsigned char>(n.value);
        const char16_t *e = n.end;
        if (*e != 0 && *e != ',') {
            line.ok = only_comment_left(e);
            return true;
        }
        s = *e != 0 ? e + 1 : e;
    }
    return true;
}

} // namespace

ExportEntries::Outcome ExportEntries::read_hex(char16_t *text, std::uint32_t type,
                                               ExportEntry &entry) {
    entry.type = type;
    dataBytes_ = 0;
    if (*text == 0) {
        // No bytes at all: the editor stores none, whatever the type.
        return Outcome::Entry;
    }
    HexLine hex{};
    if (!read_hex_line(text, text + length_of(text), data_, &dataBytes_, hex)) {
        return Outcome::Failed;
    }
    while (hex.ok && hex.continues) {
        if (!only_comment_left(hex.rest)) {
            hex.ok = false;
            break;
        }
        // The next line that holds bytes continues the value; blank lines and comments between
        // are passed over. A line of anything else ends it as a malformed one, and is lost
        // with it.
        UnitLine next;
        const char16_t *p = nullptr;
        for (;;) {
            ReadStatus status = lines_.read_line(next);
            if (status == ReadStatus::End) {
                entry.flags |= KZQ_FLAG_FILE_ENDED;
                return prepare_text(type, entry) ? Outcome::Entry : Outcome::Failed;
            }
            if (status != ReadStatus::Line) {
                failure(status);
                return Outcome::Failed;
            }
            if (next.zero) {
                entry.flags |= KZQ_FLAG_ZERO_CHARACTER;
            }
            p = skip_blanks(next.text);
            if (*p != 0 && *p != ';') {
                break;
            }
        }
        if (!is_editor_hex_digit(*p)) {
            hex.ok = false;
            break;
        }
        if (!read_hex_line(p, next.text + next.length, data_, &dataBytes_, hex)) {
            return Outcome::Failed;
        }
    }
    if (!hex.ok) {
        malformed(entry);
        return Outcome::Entry;
    }
    return prepare_text(type, entry) ? Outcome::Entry : Outcome::Failed;
}

// The text types' bytes as the editor stores them, where it reads bytes after the type word
// (a comment or a continuation after it, where it may find none). An 8-bit file's are text of
// its code page: they get a terminating zero byte where they end in none, and are widened to
// UTF-16. A UTF-16LE file's get a terminating zero unit where their last unit is none; bytes that
// hold no whole number of units are kept as they are written (the editor's own result is not
// defined there). Where no byte, or in a UTF-16LE file one byte only, was read, the editor reads
// before the bytes' start and its import ends: the value is handed out as written and flagged.
bool ExportEntries::prepare_text(std::uint32_t type, ExportEntry &entry) {
    if (type != kRegSz && type != kRegExpandSz && type != kRegMultiSz) {
        return true;
    }
    if (dataBytes_ == 0 || (lines_.utf16() && dataBytes_ == 1)) {
        entry.flags |= KZQ_FLAG_EDITOR_STOPS | (dataBytes_ == 1 ? KZQ_FLAG_ODD_TEXT : 0u);
        return true;
    }
    if (lines_.utf16()) {
        if (dataBytes_ % 2 != 0) {
            entry.flags |= KZQ_FLAG_ODD_TEXT;
            return true;
        }
        const unsigned char *d = data_.data();
        if (d[dataBytes_ - 1] != 0 || d[dataBytes_ - 2] != 0) {
            if (!data_.reserve(dataBytes_ + 2, dataBytes_)) {
                return false;
            }
            data_.data()[dataBytes_++] = 0;
            data_.data()[dataBytes_++] = 0;
        }
        return true;
    }
    if (data_.data()[dataBytes_ - 1] != 0) {
        if (!data_.reserve(dataBytes_ + 1, dataBytes_)) {
            return false;
        }
        data_.data()[dataBytes_++] = 0;
    }
    // Widened into the second block, which then takes the first one's place: each byte gives at
    // most one unit.
    if (!widened_.reserve(dataBytes_ * sizeof(char16_t), 0)) {
        return false;
    }
    std::size_t units = widen_line(reinterpret_cast<const char *>(data_.data()), dataBytes_,
                                   reinterpret_cast<char16_t *>(widened_.data()));
    data_.swap(widened_);
    dataBytes_ = units * sizeof(char16_t);
    return true;
}

ExportEntries::Outcome ExportEntries::read_old_format_line(UnitLine &line, ExportEntry &entry) {
    char16_t *text = line.text;
    if (line.zero) {
        entry.flags |= KZQ_FLAG_ZERO_CHARACTER;
    }
    if (!starts_with(text, "HKEY_CLASSES_ROOT")) {
        const char16_t *p = skip_blanks(text);
        if (*p == 0 || *p == ';' || *p == '#') {
            return Outcome::Nothing;
        }
        malformed(entry);
        return Outcome::Entry;
    }
    // The key runs to the first white space; the value, the rest of the line, follows after
    // blanks, an optional '=' and at most one more blank.
    std::size_t keyEnd = 0;
    while (text[keyEnd] != 0 && !is_editor_space(text[keyEnd])) {
        ++keyEnd;
    }
    char16_t *value = const_cast<char16_t *>(skip_blanks(text + keyEnd));
    if (*value == '=') {
        ++value;
    }
    if (*value == ' ') {
        ++value;
    }
    // The key's end is made the end of a text, and so is the value's start where they meet.
    text[keyEnd] = 0;
    std::size_t valueLength = length_of(value);
    const char16_t *path = nullptr;
    keyOpen_ = false;
    std::uint32_t root = split_key_name(text, &path);
    if (root == KZQ_ROOT_NONE) {
        malformed(entry);
        return Outcome::Entry;
    }
    std::size_t bytes = (valueLength + 1) * sizeof(char16_t);
    if (!set_key(root, path, static_cast<std::size_t>(text + keyEnd - path)) ||
        !data_.reserve(bytes, 0)) {
        return Outcome::Failed;
    }
    std::memcpy(data_.data(), value, valueLength * sizeof(char16_t));
    reinterpret_cast<char16_t *>(data_.data())[valueLength] = 0;
    dataBytes_ = bytes;
    valueDue_ = true;
    dueLine_ = line.number;
    dueFlags_ = entry.flags;
    entry.kind = KZQ_ENTRY_KEY;
    entry.root = root;
    entry.path = path_.data();
    entry.pathLength = pathLength_;
    entry.name = kEmpty;
    return Outcome::Entry;
}

} // namespace kzq
