/*
 * Builds registry export files of chosen size and shape for the tests, as the registry editor
 * writes them. Both entry points start from the editor header and append whole keys until a size
 * measured in 8-bit text bytes is reached. They differ in where the text goes: sized_export keeps
 * it in memory, while write_export streams it to a file in chunks. The append_* writers share one
 * output string and lay out each key line, its values and a closing blank line. For UTF-16LE, the
 * 8-bit text is converted and preceded by the FF FE byte order mark.
 */
#include "sized_exports.h"

#include <cstdio>
#include <vector>

namespace kzq_reference {
namespace {

// Ends in a blank line, so the first key line follows an empty one; write_export counts these
// bytes toward textBytes like any key.
const char kHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";

// N is deduced from the array itself, so no word count is passed by hand.
template <std::size_t N> const char *pick(Random &random, const char *const (&words)[N]) {
    return words[random.below(N)];
}

// The generator writes only characters of the Basic Multilingual Plane, so one to three bytes
// of UTF-8 make one code unit.
std::string utf16le_of(const std::string &text) {
    std::string out;
    out.reserve(text.size() * 2);
    // The decoding checks nothing: a lead byte of 0xE0 or above takes three bytes, 0xC0 or above
    // two, anything else one. For example, "é" is C3 A9, giving (0x03 << 6) | 0x29 = 0xE9, written
    // as E9 00.
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        unsigned unit = c;
        std::size_t length = 1;
        if (c >= 0xE0) {
            unit = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0) {
            unit = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        }
        // Low byte first, as UTF-16LE orders it.
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
        i += length;
    }
    return out;
}

std::string random_bytes(Random &random, std::size_t count) {
    std::string bytes(count, '\0');
    for (char &b : bytes) {
        b = static_cast<char>(random.below(256));
    }
    return bytes;
}

// A value's name as it stands before the '=': quoted, or '@' for the default value.
std::string value_name(const std::string &name) {
    // No escaping happens here; the names the generators pass hold no quotation mark or backslash.
    return name.empty() ? std::string("@") : "\"" + name + "\"";
}

// Writes one hex value as the registry editor does: pairs separated by commas, a line ended by
// a backslash before it would pass 80 columns, continuation lines indented by two blanks.
void append_hex(std::string &out, const std::string &name, const char *typeWord,
                const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    // Continuation lines start with two blanks instead of this prefix.
    std::string line = value_name(name) + "=" + typeWord + ":";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        line += digits[b >> 4];
        line += digits[b & 15];
        if (i + 1 < bytes.size()) {
            line += ',';
            // The check follows the comma, so a break comes only where more pairs follow. Before a
            // pair the line holds at most 76 characters, and each pair with its comma adds 3. A
            // cut line therefore holds at most 79 characters, or 80 with the backslash.
            if (line.size() > 76) {
                out += line;
                out += "\\\r\n";
                line = "  ";
            }
        }
    }
    // The last line gets no backslash; empty bytes leave just name=type: on it.
    out += line;
    out += "\r\n";
}

// `escapedValue` already has its backslashes and quotation marks escaped.
void append_string(std::string &out, const std::string &name, const std::string &escapedValue) {
    out += value_name(name);
    out += "=\"";
    out += escapedValue;
    out += "\"\r\n";
}

void append_dword(std::string &out, const std::string &name, std::uint32_t value) {
    char text[24];
    // %08x gives eight lowercase digits, so 255 becomes =dword:000000ff. The whole text is 17
    // characters plus the zero, well inside 24.
    std::snprintf(text, sizeof text, "=dword:%08x\r\n", value);
    out += value_name(name);
    out += text;
}

// Doubles each backslash and quotation mark, so a"b\c becomes a\"b\\c, the form append_string
// expects.
std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// A text's bytes as hex(2) holds them: UTF-16LE and a zero unit.
std::string text_units(const std::string &text) { return utf16le_of(text) + std::string(2, '\0'); }

// Texts as hex(7) holds them: each with its zero unit, and one more zero unit at the end.
std::string multi_string(const std::vector<std::string> &texts) {
    std::string units;
    for (const std::string &t : texts) {
        units += text_units(t);
    }
    // The extra zero unit closes the list, so {"A"} becomes 41 00 00 00 00 00.
    units.append(2, '\0');
    return units;
}

std::string guid(Random &random) {
    char text[48];
    // The 8-digit groups take the top 32 bits of next(); the last 12 digits join an 8-digit and a
    // 4-digit field. The result is 38 characters, which fits the 48-byte buffer.
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%08X%04X}",
                  static_cast<unsigned>(random.next() >> 32), static_cast<unsigned>(random.below(65536)),
                  static_cast<unsigned>(random.below(65536)), static_cast<unsigned>(random.below(65536)),
                  static_cast<unsigned>(random.next() >> 32), static_cast<unsigned>(random.below(65536)));
    return text;
}

// The typical shape: the same few values under every key.

const char *const kWords[] = {"Software",    "Microsoft",       "Windows",
                              "CurrentVersion", "Explorer",     "Services",
                              "Parameters",  "Classes",         "Interface",
                              "Policies",    "Control",         "Session Manager",
                              "Environment", "Tcpip",           "Shell Folders",
                              "{4D36E96A-E325-11CE-BFC1-08002BE10318}",
                              "Größe",       "Café"};

std::string expand_path(Random &random) {
    return std::string("%SystemRoot%\\system32\\") + pick(random, kWords) + "\\" +
           pick(random, kWords);
}

// A binary value's size: mostly a few bytes, sometimes hundreds, now and then kilobytes.
std::size_t binary_size(Random &random) {
    // Roughly 70 in 100 values are small, 25 are medium and 5 are large.
    std::size_t roll = random.below(100);
    if (roll < 70) {
        return random.between(4, 64);
    }
    if (roll < 95) {
        return random.between(65, 512);
    }
    return random.between(1024, 6000);
}

void append_typical_key(std::string &out, Random &random) {
    out += "[HKEY_LOCAL_MACHINE";
    // Three to ten path words follow the root, so a key's path depth varies with the draw.
    for (std::size_t depth = random.between(3, 10); depth > 0; --depth) {
        out += '\\';
        out += pick(random, kWords);
    }
    out += "]\r\n";
    char text[256];
    // About 40 in 100 typical keys get a default value.
    if (random.percent(40)) {
        std::snprintf(text, sizeof text, "Default %u", static_cast<unsigned>(random.below(1u << 31)));
        append_string(out, "", text);
    }
    // In the output each path separator is already two backslashes, the escaped form of one,
    // because the format's doubled backslashes pass through snprintf unchanged. The text is
    // therefore handed to append_string as is. The buffer of 256 holds the longest word with room
    // to spare.
    std::snprintf(text, sizeof text, "C:\\\\Program Files\\\\%s\\\\bin\\\\tool%u.exe",
                  pick(random, kWords), static_cast<unsigned>(random.below(100)));
    append_string(out, "InstallPath", text);
    // The \" sequences reach the text as escaped quotation marks, so the value holds a quoted
    // word.
    std::snprintf(text, sizeof text, "The \\\"%s\\\" component, build %u", pick(random, kWords),
                  static_cast<unsigned>(random.below(10000)));
    append_string(out, "Description", text);
    // Flags takes the low 32 bits of next(), so any bit pattern can appear, including values that
    // read as negative.
    append_dword(out, "Flags", static_cast<std::uint32_t>(random.next()));
    if (random.percent(50)) {
        append_dword(out, "Count", static_cast<std::uint32_t>(random.below(256)));
    }
    append_hex(out, "Blob", "hex", random_bytes(random, binary_size(random)));
    if (random.percent(30)) {
        // The path is stored as UTF-16LE with its zero unit, as hex(2) holds it.
        append_hex(out, "Expand", "hex(2)", text_units(expand_path(random)));
    }
    if (random.percent(20)) {
        std::vector<std::string> texts;
        for (std::size_t n = random.between(1, 6); n > 0; --n) {
            texts.emplace_back(pick(random, kWords));
        }
        append_hex(out, "Multi", "hex(7)", multi_string(texts));
    }
    out += "\r\n";
}

void append_hex_heavy_key(std::string &out, Random &random) {
    out += "[HKEY_LOCAL_MACHINE";
    // Unlike typical keys, every hex-heavy key carries three to six blobs of 256 to 6000 bytes
    // plus a long multi-string. Continuation lines therefore make up most of the file.
    for (std::size_t depth = random.between(3, 10); depth > 0; --depth) {
        out += '\\';
        out += pick(random, kWords);
    }
    out += "]\r\n";
    append_dword(out, "Flags", static_cast<std::uint32_t>(random.next()));
    for (std::size_t i = 0, count = random.between(3, 6); i < count; ++i) {
        append_hex(out, "Data" + std::to_string(i), "hex",
                   random_bytes(random, random.between(256, 6000)));
    }
    append_hex(out, "Expand", "hex(2)", text_units(expand_path(random)));
    std::vector<std::string> texts;
    for (std::size_t n = random.between(10, 60); n > 0; --n) {
        texts.emplace_back(pick(random, kWords));
    }
    append_hex(out, "Multi", "hex(7)", multi_string(texts));
    out += "\r\n";
}

// The real-shaped shape: keys of one to a dozen values, many with none, named and filled the
// way a system's registry is.

const char *const kRoots[] = {"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE",
                              "HKEY_CURRENT_USER", "HKEY_USERS\\.Default", "HKEY_CLASSES_ROOT"};
const char *const kPathWords[] = {
    "Software",   "Classes",    "CLSID",         "Microsoft",      "Windows",
    "CurrentVersion", "Interface", "TypeLib",    "Wine",           "Fonts",
    "System",     "CurrentControlSet", "Control", "Services",      "Explorer",
    "Shell Folders", "Uninstall", "Internet Settings", "Zones",   "ProxyStubClsid32",
    "InprocServer32", "DefaultIcon", "shell",    "open",           "command",
    "Direct3D",   "DirectX",    "Drivers32",     "Time Zones",     "Nls",
    "CodePage",   "Language",   "MIME",          "Database",       "Content Type",
    "Enum",       "Root",       "Keyboard Layouts", "ProfileList", "Print",
    "Cryptography", "Providers", "OID",          "EncodingType 0", "CryptDllImportPublicKeyInfoEx",
    "Font Substitutes", "Group Policy", "Perflib", "009",          "Tcpip",
    "Parameters", "Interfaces", "Größe",         "Café",           "Control Panel",
    "Desktop",    "Colors",     "International", "Mouse",          "Sound"};
const char *const kValueNames[] = {
    "",              "Version",        "DisplayName",  "ThreadingModel", "ImagePath",
    "Start",         "Type",           "ErrorControl", "Description",    "Content Type",
    "FriendlyName",  "Extension",      "CLSID",        "NumLock",        "Flags",
    "Attributes",    "Name",           "Path",         "Group",          "DependOnService",
    "ObjectName",    "InstallDate",    "Publisher",    "UninstallString", "Icon",
    "Std",           "Dlt",            "Display",      "MUI_Std",        "Count",
    "Tahoma",        "MS Shell Dlg",   "Arial",        "Default",        "Source",
    "1252",          "437",            "0409",         "Locale",         "sCountry"};
const char *const kTexts[] = {
    "Apartment",   "Both",         "Free",          "Wine",          "Microsoft Corporation",
    "1.0",         "6.1.7601",     "text/plain",    "image/png",     "Segoe UI",
    "Arial",       "Tahoma",       "0x00000409",    "en-US",         "Pacific Standard Time",
    "LocalSystem", "Eastern Europe Standard Time",  "Café",          "Größe",
    "C:\\windows\\system32\\ole32.dll", "C:\\windows\\system32\\shell32.dll,-16769",
    "%SystemRoot%\\system32\\drivers\\mountmgr.sys", "\"C:\\Program Files\\App\\app.exe\" \"%1\"",
    "C:\\users\\Public\\Desktop", "l_intl.nls",   "c_1252.nls",    "0",  "1",  "-1"};
const char *const kHexTypes[] = {"hex", "hex", "hex", "hex(2)", "hex(7)", "hex(0)", "hex(b)",
                                 "hex(4)", "hex(1)", "hex(5)"};

void append_real_key_line(std::string &out, Random &random, bool deletion) {
    // A deletion key line starts with "[-"; append_real_key gives such a key no values.
    out += deletion ? "[-" : "[";
    out += pick(random, kRoots);
    for (std::size_t depth = random.between(2, 8); depth > 0; --depth) {
        out += '\\';
        // About 12 in 100 path components are GUIDs instead of words.
        if (random.percent(12)) {
            out += guid(random);
        } else {
            out += pick(random, kPathWords);
        }
    }
    out += "]\r\n";
}

std::string real_text(Random &random) {
    // Out of 100 draws, 55 give a plain text, 20 a GUID, 24 a combined text and number, and 1 a
    // long text of 20 to 150 words.
    std::size_t roll = random.below(100);
    if (roll < 55) {
        return pick(random, kTexts);
    }
    if (roll < 75) {
        return guid(random);
    }
    if (roll < 99) {
        return std::string(pick(random, kTexts)) + " " + pick(random, kPathWords) + " " +
               std::to_string(random.below(100000));
    }
    // Now and then a long one, as descriptions and search paths are.
    std::string text;
    for (std::size_t n = random.between(20, 150); n > 0; --n) {
        text += pick(random, kPathWords);
        // Semicolons and blanks alternate at random, so a long text can look like a search path.
        text += random.percent(50) ? ';' : ' ';
    }
    return text;
}

std::size_t real_hex_size(Random &random) {
    std::size_t roll = random.below(100);
    if (roll < 75) {
        return random.between(1, 48);
    }
    if (roll < 96) {
        return random.between(49, 600);
    }
    return random.between(1500, 6000);
}

void append_real_value(std::string &out, Random &random) {
    std::string name = pick(random, kValueNames);
    // An empty name is replaced 60 times in 100, so default values are rarer than the name list
    // alone would make them.
    if (name.empty() && random.percent(60)) {
        name = pick(random, kPathWords);
    }
    // Out of 1000 draws, 675 give strings, 275 dwords, 43 hex values and 7 value deletions.
    std::size_t roll = random.below(1000);
    if (roll < 675) {
        append_string(out, name, escaped(real_text(random)));
    } else if (roll < 950) {
        // Seven in ten dwords are 0 to 15; the rest take any 32-bit pattern.
        std::uint32_t value = random.percent(70) ? static_cast<std::uint32_t>(random.below(16))
                                                 : static_cast<std::uint32_t>(random.next());
        append_dword(out, name, value);
    } else if (roll < 993) {
        const char *type = pick(random, kHexTypes);
        std::string bytes;
        // hex(2) and hex(7) hold real UTF-16LE texts; every other hex type holds random bytes.
        if (std::string(type) == "hex(2)") {
            bytes = text_units(real_text(random));
        } else if (std::string(type) == "hex(7)") {
            std::vector<std::string> texts;
            for (std::size_t n = random.between(1, 8); n > 0; --n) {
                texts.push_back(real_text(random));
            }
            bytes = multi_string(texts);
        } else {
            bytes = random_bytes(random, real_hex_size(random));
        }
        append_hex(out, name, type, bytes);
    } else {
        // A deletion written as name=- always names a value, because an empty name becomes
        // "Obsolete".
        out += value_name(name.empty() ? "Obsolete" : name) + "=-\r\n";
    }
}

void append_real_key(std::string &out, Random &random) {
    // About one key in 100 is a deletion; its line is written and no values follow.
    bool deletion = random.percent(1);
    append_real_key_line(out, random, deletion);
    if (!deletion) {
        std::size_t roll = random.below(100);
        // Out of 100 draws, 40 keys get no value, 22 one, 15 two, 10 three to five, and 13 six to
        // fourteen.
        std::size_t values = roll < 40 ? 0 : roll < 62 ? 1 : roll < 77 ? 2 : roll < 87 ? random.between(3, 5)
                                                                                        : random.between(6, 14);
        for (; values > 0; --values) {
            append_real_value(out, random);
        }
    }
    out += "\r\n";
}

void append_key(std::string &out, Random &random, Shape shape) {
    switch (shape) {
    case Shape::RealShaped:
        append_real_key(out, random);
        break;
    case Shape::Typical:
        append_typical_key(out, random);
        break;
    // Any shape other than the two named above is written as hex-heavy.
    default:
        append_hex_heavy_key(out, random);
        break;
    }
}

bool is_sized(Shape shape) {
    // write_export checks this before opening a file, so an unknown shape creates no file.
    return shape == Shape::RealShaped || shape == Shape::Typical || shape == Shape::HexHeavy;
}

const char *shape_name(Shape shape) {
    return shape == Shape::RealShaped ? "real-shaped" : shape == Shape::Typical ? "typical" : "hex-heavy";
}

} // namespace

GeneratedExport sized_export(Random &random, Shape shape) {
    bool utf16 = random.percent(50);
    // The size counts 8-bit text bytes; the last key may pass it, so the text is at least this
    // long and ends after a whole key.
    std::size_t textBytes = random.between(2048, 32768);
    std::string text = kHeader;
    while (text.size() < textBytes) {
        append_key(text, random, shape);
    }
    GeneratedExport result;
    result.description = std::string(shape_name(shape)) + (utf16 ? ", UTF-16LE" : ", 8-bit");
    // Converting each multi-byte UTF-8 character gives one unit, so the UTF-16 file is at most
    // twice the text's length.
    result.bytes = utf16 ? "\xFF\xFE" + utf16le_of(text) : text;
    return result;
}

bool write_export(const std::string &path, Shape shape, Encoding encoding, std::uint64_t seed,
                  std::uint64_t textBytes) {
    if (!is_sized(shape)) {
        return false;
    }
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool utf16 = encoding == Encoding::Utf16le;
    // Only the UTF-16 form writes the byte order mark, and it goes in before any text.
    bool ok = !utf16 || std::fwrite("\xFF\xFE", 1, 2, f) == 2;
    // The second argument is 0, so the output varies only with the seed passed in.
    Random random(seed, 0);
    std::string chunk = kHeader;
    std::uint64_t written = 0;
    while (ok && written < textBytes) {
        append_key(chunk, random, shape);
        // A chunk is written once it reaches 1 MiB or once it would bring the total to textBytes.
        // Chunk ends always fall between keys, so no UTF-8 sequence is split by the conversion.
        // With textBytes of zero the loop never runs, and the file holds at most the mark.
        if (chunk.size() >= (1u << 20) || written + chunk.size() >= textBytes) {
            std::string bytes = utf16 ? utf16le_of(chunk) : chunk;
            ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            // written counts 8-bit text bytes, not the bytes written to the file.
            written += chunk.size();
            chunk.clear();
        }
    }
    // The file is closed even after a failed write; false is returned if the write or the close
    // fails.
    return std::fclose(f) == 0 && ok;
}

} // namespace kzq_reference
