/*
 * Turns one KZQRegEntry into a single output line, either as tab-separated text or as a JSON
 * object. Both formatters share the same helpers. The name lookups map the header's constants to
 * their names and fall back to numbers. data_text decides whether the data also reads as text, and
 * hex_pairs gives the raw bytes. Each format runs its texts through utf16_to_utf8 with its own
 * escape callback: %hh and %uhhhh for text, backslash escapes for JSON. No state is kept between
 * calls.
 */
#include "reg_entry_format.h"

#include "utf16_text.h"

#include <cstdint>
#include <vector>

namespace kzqdump {
namespace {

const char kHex[] = "0123456789abcdef";

// Writes exactly `digits` lowercase hex digits, most significant first, keeping only the low
// 4*digits bits: 0x1A with 4 digits gives "001a", and 0x1FF with 2 digits gives "ff".
void append_hex(std::string &out, std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kHex[(value >> shift) & 0x0F];
    }
}

// Null for an unknown kind, so callers can print its number instead.
const char *kind_name(std::uint32_t kind) {
    switch (kind) {
    case KZQ_ENTRY_KEY:
        return "KZQ_ENTRY_KEY";
    case KZQ_ENTRY_KEY_DELETION:
        return "KZQ_ENTRY_KEY_DELETION";
    case KZQ_ENTRY_VALUE:
        return "KZQ_ENTRY_VALUE";
    case KZQ_ENTRY_VALUE_DELETION:
        return "KZQ_ENTRY_VALUE_DELETION";
    case KZQ_ENTRY_MALFORMED:
        return "KZQ_ENTRY_MALFORMED";
    default:
        return nullptr;
    }
}

// Null for KZQ_ROOT_NONE and for a value that this header does not know.
const char *root_name(std::uint32_t root) {
    switch (root) {
    case KZQ_ROOT_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    case KZQ_ROOT_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case KZQ_ROOT_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case KZQ_ROOT_USERS:
        return "HKEY_USERS";
    case KZQ_ROOT_CURRENT_CONFIG:
        return "HKEY_CURRENT_CONFIG";
    case KZQ_ROOT_DYN_DATA:
        return "HKEY_DYN_DATA";
    default:
        return nullptr;
    }
}

struct NamedFlag {
    std::uint32_t flag;
    const char *name;
};

constexpr NamedFlag kFlags[] = {
    {KZQ_FLAG_NO_KEY, "KZQ_FLAG_NO_KEY"},
    {KZQ_FLAG_EDITOR_STOPS, "KZQ_FLAG_EDITOR_STOPS"},
    {KZQ_FLAG_EDITOR_OVERRUNS, "KZQ_FLAG_EDITOR_OVERRUNS"},
    {KZQ_FLAG_ZERO_CHARACTER, "KZQ_FLAG_ZERO_CHARACTER"},
    {KZQ_FLAG_FILE_ENDED, "KZQ_FLAG_FILE_ENDED"},
    {KZQ_FLAG_ODD_TEXT, "KZQ_FLAG_ODD_TEXT"},
};

// The names of the flags that are set, in the header's order, then any bits that this header
// does not name as one hex number.
std::vector<std::string> flag_names(std::uint32_t flags) {
    // Each named bit is cleared once it is listed, so only unnamed bits reach the hex tail. A set
    // bit outside kFlags is printed as "0x" and eight digits after the names.
    std::vector<std::string> names;
    for (const NamedFlag &f : kFlags) {
        if ((flags & f.flag) != 0) {
            names.emplace_back(f.name);
            flags &= ~f.flag;
        }
    }
    if (flags != 0) {
        std::string unknown = "0x";
        append_hex(unknown, flags, 8);
        names.push_back(unknown);
    }
    return names;
}

// The kind's name, or an unknown kind's number.
std::string kind_text(std::uint32_t kind) {
    const char *name = kind_name(kind);
    // Either way the result is bare text; the JSON form adds quotes itself.
    return name != nullptr ? std::string(name) : std::to_string(kind);
}

// A root that this header does not know, by its number.
std::string root_text(std::uint32_t root) {
    const char *name = root_name(root);
    if (name != nullptr) {
        return name;
    }
    // KZQ_ROOT_NONE is tested only after root_name, because root_name gives null for it as well as
    // for unknown roots.
    return root == KZQ_ROOT_NONE ? std::string("-") : std::to_string(root);
}

std::string hex_pairs(const KZQRegEntry &entry) {
    std::string out;
    // Two hex characters per byte, so a byte 0x0A becomes "0a".
    out.reserve(entry.dataBytes * 2);
    for (std::uint32_t i = 0; i < entry.dataBytes; ++i) {
        append_hex(out, entry.data[i], 2);
    }
    return out;
}

// A string type's data as the text it holds: whole little-endian UTF-16 units that end in a
// zero unit, which is left out. False for other types and for bytes of another shape, which
// are shown as bytes only.
bool data_text(const KZQRegEntry &entry, std::vector<kzq_char16_t> &units) {
    // Only the string types that the header lists qualify, and only when the length is even and
    // the last two bytes are both zero.
    bool stringType = entry.type == 1 || entry.type == 2 || entry.type == 7;
    if (!stringType || entry.dataBytes < 2 || entry.dataBytes % 2 != 0 ||
        entry.data[entry.dataBytes - 2] != 0 || entry.data[entry.dataBytes - 1] != 0) {
        return false;
    }
    units.clear();
    // The loop stops before the final zero unit. With 6 data bytes it reads bytes 0–1 and 2–3 and
    // skips 4–5; with exactly 2 bytes the text is empty. Inner zero units are kept and later
    // escaped.
    for (std::uint32_t i = 0; i + 2 < entry.dataBytes; i += 2) {
        units.push_back(static_cast<kzq_char16_t>(entry.data[i] | (entry.data[i + 1] << 8)));
    }
    return true;
}

// Escaping '%' keeps a literal percent sign from looking like an escape. Escaping control
// characters keeps a tab or newline in a path from breaking the columns: a tab becomes "%09".
std::string text_field(const kzq_char16_t *units, std::size_t length) {
    return utf16_to_utf8(units, length, [](std::string &out, const Character &c) {
        if (c.unpaired) {
            out += "%u";
            append_hex(out, c.code, 4);
        } else if (c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0) || c.code == '%') {
            out += '%';
            append_hex(out, c.code, 2);
        } else {
            return false;
        }
        return true;
    });
}

std::string json_string(const kzq_char16_t *units, std::size_t length) {
    return "\"" +
           utf16_to_utf8(units, length,
                         [](std::string &out, const Character &c) {
                             if (c.unpaired || c.code < 0x20) {
                                 out += "\\u";
                                 append_hex(out, c.code, 4);
                             } else if (c.code == '"' || c.code == '\\') {
                                 out += '\\';
                                 out += static_cast<char>(c.code);
                             } else {
                                 return false;
                             }
                             return true;
                         }) +
           "\"";
}

} // namespace

std::string format_reg_entry(const KZQRegEntry &entry) {
    // Path and name go through text_field, so no tab inside them can shift the columns that
    // follow.
    std::string line = kind_text(entry.kind) + "\t" + std::to_string(entry.line) + "\t" +
                       root_text(entry.root) + "\t" + text_field(entry.path, entry.pathLength) +
                       "\t" + text_field(entry.name, entry.nameLength) + "\t" +
                       std::to_string(entry.type) + "\t";
    std::vector<kzq_char16_t> units;
    if (data_text(entry, units)) {
        line += "text:" + text_field(units.data(), units.size());
    } else {
        // Any entry that fails data_text, including a string type with an odd length, falls back
        // to hex.
        line += "hex:" + hex_pairs(entry);
    }
    line += '\t';
    std::vector<std::string> flags = flag_names(entry.flags);
    if (flags.empty()) {
        // An entry with no flags still gets a field, "-", so every line keeps eight fields.
        return line + "-";
    }
    for (std::size_t i = 0; i < flags.size(); ++i) {
        line += (i == 0 ? "" : "|") + flags[i];
    }
    return line;
}

std::string format_reg_entry_json(const KZQRegEntry &entry) {
    // root_name is used rather than root_text so that no root becomes null and an unknown root a
    // bare number.
    const char *root = root_name(entry.root);
    std::string line = "{\"kind\":";
    // A known kind is a quoted string; an unknown kind is a bare JSON number.
    line += kind_name(entry.kind) != nullptr ? "\"" + kind_text(entry.kind) + "\""
                                             : kind_text(entry.kind);
    line += ",\"line\":" + std::to_string(entry.line) + ",\"root\":";
    if (root != nullptr) {
        line += "\"" + std::string(root) + "\"";
    } else {
        line += entry.root == KZQ_ROOT_NONE ? "null" : std::to_string(entry.root);
    }
    line += ",\"path\":" + json_string(entry.path, entry.pathLength) +
            ",\"name\":" + json_string(entry.name, entry.nameLength) +
            ",\"type\":" + std::to_string(entry.type) + ",\"data\":\"" + hex_pairs(entry) + "\"";
    std::vector<kzq_char16_t> units;
    if (data_text(entry, units)) {
        line += ",\"text\":" + json_string(units.data(), units.size());
    }
    line += ",\"flags\":[";
    std::vector<std::string> flags = flag_names(entry.flags);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // Each flag, including the hex string for unnamed bits, becomes a quoted array element; no
        // flags gives [].
        line += (i == 0 ? "\"" : ",\"") + flags[i] + "\"";
    }
    return line + "]}";
}

} // namespace kzqdump
