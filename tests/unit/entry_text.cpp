#include "entry_text.h"

#include <cstdio>

namespace kzq_test {
namespace {

// Any value not listed prints as "none".
const char *root_name(kzq_uint32_t root) {
    switch (root) {
    case KZQ_ROOT_LOCAL_MACHINE:
        return "HKLM";
    case KZQ_ROOT_CURRENT_USER:
        return "HKCU";
    case KZQ_ROOT_CLASSES_ROOT:
        return "HKCR";
    case KZQ_ROOT_USERS:
        return "HKU";
    case KZQ_ROOT_CURRENT_CONFIG:
        return "HKCC";
    case KZQ_ROOT_DYN_DATA:
        return "HKDD";
    default:
        return "none";
    }
}

const char *kind_name(kzq_uint32_t kind) {
    switch (kind) {
    case KZQ_ENTRY_KEY:
        return "key";
    case KZQ_ENTRY_KEY_DELETION:
        return "key-deletion";
    case KZQ_ENTRY_VALUE:
        return "value";
    case KZQ_ENTRY_VALUE_DELETION:
        return "value-deletion";
    case KZQ_ENTRY_MALFORMED:
        return "malformed";
    default:
        return "?";
    }
}

// Encodes one code point in one to four bytes, chosen by its range; utf8_of passes it no
// surrogates, because it escapes them first.
void append_utf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// A high surrogate followed by a low one is joined into one code point, and ++i consumes the low
// unit: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other surrogate is written
// as a six-character escape.
std::string utf8_of(const kzq_char16_t *units, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
            continue;
        }
        append_utf8(out, c);
    }
    return out;
}

std::string entry_text(const KZQRegEntry &e) {
    std::string out = std::to_string(e.line) + " " + kind_name(e.kind);
    if (e.kind != KZQ_ENTRY_MALFORMED) {
        out += std::string(" ") + root_name(e.root);
        if (e.pathLength > 0) {
            out += "\\" + utf8_of(e.path, e.pathLength);
        }
    }
    if (e.kind == KZQ_ENTRY_VALUE || e.kind == KZQ_ENTRY_VALUE_DELETION) {
        out += " \"" + utf8_of(e.name, e.nameLength) + "\"";
    }
    if (e.kind == KZQ_ENTRY_VALUE) {
        out += " " + std::to_string(e.type);
        // Types 1, 2 and 7 are shown as text only when the data holds whole UTF-16 units;
        // odd-length data falls through to hex bytes.
        bool text = (e.type == 1 || e.type == 2 || e.type == 7) && e.dataBytes % 2 == 0;
        if (text) {
            std::u16string units(e.dataBytes / 2, u'\0');
            for (std::size_t i = 0; i < units.size(); ++i) {
                // Units are assembled little-endian from byte pairs.
                units[i] = static_cast<char16_t>(e.data[2 * i] | e.data[2 * i + 1] << 8);
            }
            std::string shown;
            std::u16string plain;
            auto flush = [&] {
                shown += utf8_of(reinterpret_cast<const kzq_char16_t *>(plain.data()),
                                 plain.size());
                plain.clear();
            };
            for (char16_t u : units) {
                // Zeros and line breaks are written as \0, \n and \r, so a multi-string's
                // separators and terminator stay visible on one line. The pending plain run is
                // flushed before each escape to keep the order.
                if (u == 0 || u == '\n' || u == '\r') {
                    flush();
                    shown += u == 0 ? "\\0" : u == '\n' ? "\\n" : "\\r";
                } else {
                    plain += u;
                }
            }
            flush();
            out += " \"" + shown + "\"";
        } else {
            for (kzq_uint32_t i = 0; i < e.dataBytes; ++i) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02x", e.data[i]);
                out += hex;
            }
        }
    }
    // Set flags are appended in this table's order; bits not listed are ignored.
    const struct {
        kzq_uint32_t flag;
        const char *name;
    } kFlags[] = {{KZQ_FLAG_NO_KEY, "no-key"},
                  {KZQ_FLAG_EDITOR_STOPS, "editor-stops"},
                  {KZQ_FLAG_EDITOR_OVERRUNS, "editor-overruns"},
                  {KZQ_FLAG_ZERO_CHARACTER, "zero"},
                  {KZQ_FLAG_FILE_ENDED, "file-ended"},
                  {KZQ_FLAG_ODD_TEXT, "odd-text"}};
    for (const auto &f : kFlags) {
        if ((e.flags & f.flag) != 0) {
            out += std::string(" ") + f.name;
        }
    }
    return out;
}

} // namespace kzq_test
