/*
 * Writes a registry export from a fixed pseudo-random sequence: generate_export appends one key
 * and its values at a time to a text chunk and writes the chunk out once it reaches a mebibyte or
 * the requested size. All text is built as 8-bit UTF-8 and turned into UTF-16LE only when written,
 * so both encodings consume the same random numbers and hold the same entries. The hex(2) and
 * hex(7) values are UTF-16LE bytes in either encoding, as the registry editor writes them.
 */
#include "export_generator.h"

#include <cstdio>
#include <vector>

namespace kzqbench {
namespace {

// A fixed sequence, so that every run times the same files.
class Random {
public:
    // An xorshift step; only the upper 32 bits of the 64-bit state are returned.
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 32);
    }
    // n must be nonzero; between is inclusive at both ends, so between(3, 10) is 3 plus below(8),
    // giving 3 to 10.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    std::uint32_t between(std::uint32_t low, std::uint32_t high) {
        return low + below(high - low + 1);
    }
    bool percent(std::uint32_t p) { return below(100) < p; }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

const char *const kWords[] = {"Software",    "Microsoft",       "Windows",
                              "CurrentVersion", "Explorer",     "Services",
                              "Parameters",  "Classes",         "Interface",
                              "Policies",    "Control",         "Session Manager",
                              "Environment", "Tcpip",           "Shell Folders",
                              "{4D36E96A-E325-11CE-BFC1-08002BE10318}",
                              "Größe",       "Café"};
constexpr std::uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

const char *word(Random &random) { return kWords[random.below(kWordCount)]; }

std::vector<unsigned char> utf16le_of(const std::string &text);

// Writes one hex value as the registry editor does: pairs separated by commas, a line ended by
// a backslash before it would pass 80 columns, continuation lines indented by two blanks.
void append_hex(std::string &out, const std::string &name, const char *typeWord,
                const std::vector<unsigned char> &bytes) {
    static const char digits[] = "0123456789abcdef";
    // An empty name writes the key's default value as @.
    std::string line = name.empty() ? "@=" : "\"" + name + "\"=";
    line += typeWord;
    line += ':';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line += digits[bytes[i] >> 4];
        line += digits[bytes[i] & 15];
        if (i + 1 < bytes.size()) {
            line += ',';
            // Each byte adds three characters, so a line is cut at 79 characters at most and the
            // backslash makes 80; the last byte has no comma and never breaks a line.
            if (line.size() > 76) {
                out += line;
                out += "\\\r\n";
                line = "  ";
            }
        }
    }
    out += line;
    out += "\r\n";
}

std::vector<unsigned char> random_bytes(Random &random, std::uint32_t count) {
    std::vector<unsigned char> bytes(count);
    for (auto &b : bytes) {
        b = static_cast<unsigned char>(random.next());
    }
    return bytes;
}

// A binary value's size: mostly a few bytes, sometimes hundreds, now and then kilobytes.
std::uint32_t binary_size(Random &random) {
    // Of the 100 rolls, 70 give 4 to 64 bytes, 25 give 65 to 512 and 5 give 1024 to 6000.
    std::uint32_t roll = random.below(100);
    if (roll < 70) {
        return random.between(4, 64);
    }
    if (roll < 95) {
        return random.between(65, 512);
    }
    return random.between(1024, 6000);
}

void append_key(std::string &out, Random &random) {
    out += "[HKEY_LOCAL_MACHINE";
    std::uint32_t depth = random.between(3, 10);
    for (std::uint32_t i = 0; i < depth; ++i) {
        out += '\\';
        out += word(random);
    }
    out += "]\r\n";
}

void append_string(std::string &out, const char *name, const std::string &escapedValue) {
    // escapedValue must already use the export's escapes; callers format doubled backslashes and
    // backslash-quote.
    out += name[0] == '\0' ? std::string("@=") : "\"" + std::string(name) + "\"=";
    out += '"';
    out += escapedValue;
    out += "\"\r\n";
}

void append_dword(std::string &out, const char *name, std::uint32_t value) {
    char text[96];
    // Eight lowercase hex digits, so 255 becomes dword:000000ff.
    std::snprintf(text, sizeof text, "\"%s\"=dword:%08x\r\n", name, value);
    out += text;
}

std::string expand_path(Random &random) {
    return "%SystemRoot%\\system32\\" + std::string(word(random)) + "\\" + word(random);
}

std::vector<unsigned char> multi_string(Random &random, std::uint32_t count) {
    std::string text;
    // Each word ends with a NUL and one more ends the list, so two words give A NUL B NUL NUL
    // before widening.
    for (std::uint32_t i = 0; i < count; ++i) {
        text += word(random);
        text += '\0';
    }
    text += '\0';
    return utf16le_of(text);
}

// Only InstallPath, Description, Flags and Blob are always written; the default value, Count,
// Expand and Multi appear in 40, 50, 30 and 20 percent of keys.
void append_mixed_values(std::string &out, Random &random) {
    char text[256];
    if (random.percent(40)) {
        std::snprintf(text, sizeof text, "Default %u", random.next());
        append_string(out, "", text);
    }
    std::snprintf(text, sizeof text, "C:\\\\Program Files\\\\%s\\\\bin\\\\tool%u.exe",
                  word(random), random.below(100));
    append_string(out, "InstallPath", text);
    std::snprintf(text, sizeof text, "The \\\"%s\\\" component, build %u", word(random),
                  random.below(10000));
    append_string(out, "Description", text);
    append_dword(out, "Flags", random.next());
    if (random.percent(50)) {
        append_dword(out, "Count", random.below(256));
    }
    append_hex(out, "Blob", "hex", random_bytes(random, binary_size(random)));
    if (random.percent(30)) {
        // The appended NUL becomes the value's UTF-16 terminator.
        append_hex(out, "Expand", "hex(2)", utf16le_of(expand_path(random) + '\0'));
    }
    if (random.percent(20)) {
        append_hex(out, "Multi", "hex(7)", multi_string(random, random.between(1, 6)));
    }
}

// Every key holds Flags, three to six Data values of 256 to 6000 random bytes, one Expand value
// and a Multi list of 10 to 60 words.
void append_hex_heavy_values(std::string &out, Random &random) {
    append_dword(out, "Flags", random.next());
    std::uint32_t count = random.between(3, 6);
    for (std::uint32_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Data%u", i);
        append_hex(out, name, "hex", random_bytes(random, random.between(256, 6000)));
    }
    append_hex(out, "Expand", "hex(2)", utf16le_of(expand_path(random) + '\0'));
    append_hex(out, "Multi", "hex(7)", multi_string(random, random.between(10, 60)));
}

// The generator writes only characters of the Basic Multilingual Plane, so one to three bytes
// of UTF-8 make one code unit.
std::vector<unsigned char> utf16le_of(const std::string &text) {
    std::vector<unsigned char> out;
    out.reserve(text.size() * 2);
    // Assumes well-formed UTF-8; for example ß, bytes C3 9F, gives (0x03 << 6) | 0x1F = 0xDF and
    // is stored as DF 00.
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
        out.push_back(static_cast<unsigned char>(unit & 0xFF));
        out.push_back(static_cast<unsigned char>(unit >> 8));
        i += length;
    }
    return out;
}

bool write_text(std::FILE *f, const std::string &text, Encoding encoding) {
    if (encoding == Encoding::Bytes) {
        return std::fwrite(text.data(), 1, text.size(), f) == text.size();
    }
    std::vector<unsigned char> units = utf16le_of(text);
    return std::fwrite(units.data(), 1, units.size(), f) == units.size();
}

} // namespace

bool generate_export(const std::string &path, Content content, Encoding encoding,
                     std::uint64_t textBytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = true;
    // The byte order mark comes before the text and is not counted in textBytes.
    if (encoding == Encoding::Utf16le) {
        ok = std::fwrite("\xFF\xFE", 1, 2, f) == 2;
    }
    Random random;
    // The header sits in the first chunk, so it counts toward the written size.
    std::string chunk = "Windows Registry Editor Version 5.00\r\n\r\n";
    std::uint64_t written = 0;
    while (ok && written < textBytes) {
        append_key(chunk, random);
        if (content == Content::Mixed) {
            append_mixed_values(chunk, random);
        } else {
            append_hex_heavy_values(chunk, random);
        }
        chunk += "\r\n";
        // written counts 8-bit text even for UTF-16LE files, which therefore hold about twice the
        // bytes. The loop stops only after a whole key, so the text exceeds textBytes by less than
        // one key; a textBytes of zero writes no text at all.
        if (chunk.size() >= (1u << 20) || written + chunk.size() >= textBytes) {
            ok = write_text(f, chunk, encoding);
            written += chunk.size();
            chunk.clear();
        }
    }
    // fclose can still fail on buffered data, so its result joins the write results.
    return std::fclose(f) == 0 && ok;
}

} // namespace kzqbench
