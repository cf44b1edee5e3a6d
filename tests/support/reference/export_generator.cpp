#include "export_generator.h"

#include "double_byte_characters.h"
#include "generator_random.h"
#include "sized_exports.h"
#include "utf8_append.h"

#include <cstdio>
#include <vector>

namespace kzq_reference {
namespace {

enum class FileEncoding { Ansi, Utf8, Utf8Mark, Utf16 };

// The export is written as code points with '\n' line ends; line ends and the encoding are
// applied last. In UTF-16 a code point from D800 to DFFF is a lone surrogate.
using Text = std::u32string;

Text ascii(const char *text) {
    Text out;
    for (; *text != '\0'; ++text) {
        out += static_cast<char32_t>(static_cast<unsigned char>(*text));
    }
    return out;
}

class Writer {
public:
    // With a double-byte `codePage`, one character of ten in names, key paths and texts is one of
    // that code page's.
    Writer(Random &random, FileEncoding encoding, bool unicodeHeader, int codePage)
        : random_(random), encoding_(encoding), unicode_(unicodeHeader), codePage_(codePage) {}

    Text export_text() {
        Text text = ascii(unicode_ ? "Windows Registry Editor Version 5.00\n\n" : "REGEDIT4\n\n");
        large_ = random_.percent(2);
        if (large_) {
            // Large binary values back to back make a file of some hundred kilobytes, long
            // enough that values run over the edges of the reader's buffers.
            text += key_line(false);
            for (std::size_t n = random_.between(20, 40); n > 0; --n) {
                text += hex_lines(quoted_name(), ascii("hex"), random_bytes(random_.between(1000, 5000)));
            }
            return text;
        }
        std::size_t keys = random_.between(1, 10);
        for (std::size_t k = 0; k < keys; ++k) {
            bool deletion = random_.percent(10);
            text += key_line(deletion);
            if (!deletion) {
                std::size_t values = random_.below(9);
                for (std::size_t v = 0; v < values; ++v) {
                    text += value_lines();
                }
            }
            text += U'\n';
        }
        return text;
    }

    bool large() const { return large_; }

    // A hex value of about 4096 bytes, for the mangled files.
    Text value_near_limit() { return hex_lines(quoted_name(), ascii("hex"), random_bytes(random_.between(4090, 4102))); }

private:
    char32_t name_character() {
        static const char kSpecials[] = "\"\\=[]@:, \t-";
        static const char32_t kWide[] = {0x00E9, 0x00FC, 0x20AC, 0x4E2D, 0xFF02, 0x1F600};
        std::size_t kind = random_.below(20);
        if (kind == 0) {
            return static_cast<char32_t>(static_cast<unsigned char>(kSpecials[random_.below(sizeof kSpecials - 1)]));
        }
        std::size_t doubleByteCount = 0;
        const DoubleByteCharacter *doubleByte = double_byte_characters(codePage_, &doubleByteCount);
        if (doubleByteCount > 0 && (kind == 1 || kind == 2)) {
            return doubleByte[random_.below(doubleByteCount)].character;
        }
        if (kind == 1) {
            if (encoding_ == FileEncoding::Ansi) {
                return static_cast<char32_t>(random_.between(0xA0, 0xFF));
            }
            return kWide[random_.below(sizeof kWide / sizeof kWide[0])];
        }
        return static_cast<char32_t>(random_.between(0x20, 0x7E));
    }

    Text plain_text(std::size_t length) {
        Text out;
        for (std::size_t i = 0; i < length; ++i) {
            out += name_character();
        }
        return out;
    }

    // The registry editor's escapes: a backslash or a quotation mark gets a backslash before it.
    static Text escaped(const Text &text) {
        Text out;
        for (char32_t c : text) {
            if (c == U'\\' || c == U'"') {
                out += U'\\';
            }
            out += c;
        }
        return out;
    }

    Text quoted_name() { return U"\"" + escaped(plain_text(random_.between(1, 24))) + U"\""; }

    Text key_line(bool deletion) {
        static const char *kRoots[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT",
                                       "HKEY_USERS"};
        Text path = ascii(kRoots[random_.percent(70) ? 0 : random_.below(4)]);
        std::size_t depth = random_.below(12);
        for (std::size_t i = 0; i < depth; ++i) {
            path += U'\\';
            for (std::size_t n = random_.between(1, 16); n > 0; --n) {
                char32_t c = name_character();
                path += c == U'\\' ? U'_' : c;
            }
        }
        return (deletion ? U"[-" : U"[") + path + U"]\n";
    }

    std::string random_bytes(std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i) {
            bytes += static_cast<char>(random_.below(256));
        }
        return bytes;
    }

    // The bytes of a registry text value: UTF-16LE in a Version 5.00 export, 8-bit in REGEDIT4.
    std::string string_bytes(const Text &text) {
        std::string bytes;
        for (char32_t c : text) {
            char32_t unit = c > 0xFFFF ? U'?' : c;
            bytes += static_cast<char>(unit & 0xFF);
            if (unicode_) {
                bytes += static_cast<char>(unit >> 8);
            } else if (unit > 0xFF) {
                bytes.back() = '?';
            }
        }
        bytes += unicode_ ? std::string(2, '\0') : std::string(1, '\0');
        return bytes;
    }

    std::size_t hex_length() {
        std::size_t kind = random_.below(100);
        if (kind < 75) {
            return random_.below(41);
        }
        if (kind < 94) {
            return random_.between(41, 600);
        }
        if (kind < 99) {
            return random_.between(600, 4200);
        }
        return random_.between(4000, 10000);
    }

    // Wrapped as the registry editor wraps: lines of at most 80 columns, each but the last ended
    // by a backslash, the next indented by two spaces.
    static Text hex_lines(const Text &name, const Text &type, const std::string &bytes) {
        Text text = name + U"=" + type + U":";
        Text line;
        std::size_t column = text.size();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            static const char32_t kDigits[] = U"0123456789abcdef";
            auto byte = static_cast<unsigned char>(bytes[i]);
            Text item{kDigits[byte >> 4], kDigits[byte & 0xF]};
            if (i + 1 < bytes.size()) {
                item += U',';
            }
            if (column + item.size() > 77) {
                text += U"\\\n  ";
                column = 2;
            }
            text += item;
            column += item.size();
        }
        return text + U"\n";
    }

    Text value_lines() {
        Text name = random_.percent(8) ? U"@" : quoted_name();
        switch (random_.below(6)) {
        case 0:
            return name + U"=\"" + escaped(plain_text(random_.below(40))) + U"\"\n";
        case 1: {
            char word[16];
            std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(random_.next() >> 32));
            return name + U"=dword:" + ascii(word) + U"\n";
        }
        case 2:
            return hex_lines(name, ascii("hex"), random_bytes(hex_length()));
        case 3: {
            std::string bytes = string_bytes(plain_text(random_.below(30)));
            return hex_lines(name, ascii("hex(2)"), bytes);
        }
        case 4: {
            std::string bytes;
            for (std::size_t n = random_.below(4); n > 0; --n) {
                bytes += string_bytes(plain_text(random_.between(1, 20)));
            }
            bytes += string_bytes(Text());
            return hex_lines(name, ascii("hex(7)"), bytes);
        }
        default:
            if (random_.percent(20)) {
                return quoted_name() + U"=-\n";
            }
            char type[16];
            std::snprintf(type, sizeof type, "hex(%x)", static_cast<unsigned>(random_.below(12)));
            return hex_lines(name, ascii(type), random_bytes(hex_length()));
        }
    }

    Random &random_;
    FileEncoding encoding_;
    bool unicode_;
    int codePage_;
    bool large_ = false;
};

// The mangling, on the text before it is encoded.
class Mangler {
public:
    Mangler(Random &random, FileEncoding encoding) : random_(random), encoding_(encoding) {}

    std::string mangle(Text &text, Writer &writer) {
        std::string done;
        for (std::size_t n = random_.between(1, 6); n > 0; --n) {
            switch (random_.below(7)) {
            case 0:
            case 1:
                splice(text);
                done += " splice";
                break;
            case 2:
                text.insert(position(text), 1, U'\n');
                done += " cut";
                break;
            case 3:
                join(text);
                done += " join";
                break;
            case 4:
                if (random_.percent(50)) {
                    long_line(text);
                    done += " long-line";
                } else {
                    long_name(text);
                    done += " long-name";
                }
                break;
            case 5:
                text.insert(line_start(text), writer.value_near_limit());
                done += " near-4096";
                break;
            default:
                if (encoding_ == FileEncoding::Utf16) {
                    text.insert(position(text), 1, static_cast<char32_t>(random_.between(0xD800, 0xDFFF)));
                    done += " lone-surrogate";
                } else {
                    splice(text);
                    done += " splice";
                }
            }
        }
        return done;
    }

private:
    std::size_t position(const Text &text) { return random_.below(text.size() + 1); }

    std::size_t line_start(const Text &text) {
        std::size_t at = position(text);
        while (at > 0 && text[at - 1] != U'\n') {
            --at;
        }
        return at;
    }

    void splice(Text &text) {
        static const char32_t *kPieces[] = {U"\0", U"\x1A", U"\r", U"[", U"]", U"\"", U"\\", U"\"=", U"\n", U"@="};
        std::size_t kind = random_.below(11);
        Text piece;
        if (kind == 0) {
            piece = Text(1, U'\0');
        } else if (kind < 10) {
            piece = kPieces[kind];
        } else {
            piece = Text(1, static_cast<char32_t>(random_.below(256)));
        }
        // Ctrl-Z ends the file; it is spliced in less often, so that most files go on past it.
        if (kind == 1 && random_.percent(70)) {
            piece = U"\r";
        }
        text.insert(position(text), piece);
    }

    void join(Text &text) {
        std::size_t at = position(text);
        std::size_t lineFeed = text.find(U'\n', at);
        if (lineFeed != Text::npos) {
            text.erase(lineFeed, 1);
        }
    }

    // Pads a line to about 4094 characters, or twice that, as the reader counts them.
    void long_line(Text &text) {
        std::size_t start = line_start(text);
        std::size_t end = text.find(U'\n', start);
        if (end == Text::npos) {
            end = text.size();
        }
        std::size_t length = 0;
        for (std::size_t i = start; i < end; ++i) {
            length += narrow_length(text[i]);
        }
        std::size_t target = (random_.percent(80) ? 4094 : 8188) + random_.below(7) - 3;
        if (length >= target) {
            return;
        }
        static const char32_t *kFillers[] = {U"a", U"0", U"0,", U"41,", U" ", U"\\"};
        Text filler = kFillers[random_.below(6)];
        Text pad;
        while (pad.size() < target - length) {
            pad += filler;
        }
        pad.resize(target - length);
        text.insert(start + random_.below(end - start + 1), pad);
    }

    // Lengthens a value's name until the limit falls just before, on or after its '=', so that
    // a line's first piece ends inside the name, the type word or the data.
    void long_name(Text &text) {
        std::size_t start = line_start(text);
        std::size_t equals = text.find(U"\"=", start);
        if (equals == Text::npos || text[start] != U'"') {
            return;
        }
        std::size_t length = 0;
        for (std::size_t i = start; i <= equals; ++i) {
            length += narrow_length(text[i]);
        }
        std::size_t target = 4094 - random_.below(12);
        if (length < target) {
            text.insert(start + 1, Text(target - length, U'n'));
        }
    }

    // The bytes a character takes in the text the reader splits (in UTF-8; a code page on
    // Windows may count fewer).
    std::size_t narrow_length(char32_t c) const {
        if (encoding_ == FileEncoding::Ansi) {
            return c > 0xFF ? 2 : 1; // a double-byte code page's character, or one byte
        }
        if (c < 0x80) {
            return 1;
        }
        return c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }

    Random &random_;
    FileEncoding encoding_;
};

void put_utf16(std::string &out, char32_t c) {
    auto unit = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8 & 0xFF);
    };
    if (c > 0xFFFF) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        unit(c);
    }
}

void encoded_character(std::string &out, char32_t c, FileEncoding encoding, int codePage) {
    if (encoding == FileEncoding::Ansi) {
        const char *form = double_byte_form(codePage, c);
        out += form != nullptr ? std::string(form, 2) : std::string(1, static_cast<char>(c & 0xFF));
    } else if (encoding == FileEncoding::Utf16) {
        put_utf16(out, c);
    } else {
        append_utf8(out, c);
    }
}

std::string encoded(const Text &text, FileEncoding encoding, bool crlf, int codePage) {
    std::string out;
    if (encoding == FileEncoding::Utf16) {
        out = "\xFF\xFE";
    } else if (encoding == FileEncoding::Utf8Mark) {
        out = "\xEF\xBB\xBF";
    }
    for (char32_t c : text) {
        if (c == U'\n' && crlf) {
            encoded_character(out, U'\r', encoding, codePage);
        }
        encoded_character(out, c, encoding, codePage);
    }
    return out;
}

// A well-formed file, or with `mangled` such a file mangled; the seed's numbers choose its
// encoding, line ends, header and entries.
GeneratedExport differential_export(Random &random, const bool *mangled, int codePage) {
    static const char *kEncodings[] = {"8-bit", "UTF-8", "UTF-8 with mark", "UTF-16LE"};
    auto encoding = static_cast<FileEncoding>(random.below(4));
    bool unicodeHeader = encoding == FileEncoding::Utf16 ? random.percent(90) : random.percent(30);
    bool crlf = random.percent(70);
    Writer writer(random, encoding, unicodeHeader, codePage);
    Text text = writer.export_text();

    GeneratedExport result;
    result.description = std::string(kEncodings[static_cast<int>(encoding)]) +
                         (crlf ? ", CR LF" : ", LF") +
                         (unicodeHeader ? ", Version 5.00" : ", REGEDIT4") +
                         (writer.large() ? ", large values" : "");
    // The roll is made either way, so that a chosen kind leaves the rest of the file as the
    // mix would make it.
    result.mangled = random.percent(60);
    if (mangled != nullptr) {
        result.mangled = *mangled;
    }
    if (result.mangled) {
        Mangler mangler(random, encoding);
        result.description += ", mangled:" + mangler.mangle(text, writer);
    }
    result.bytes = encoded(text, encoding, crlf, codePage);
    if (result.mangled && encoding == FileEncoding::Utf16 && random.percent(25)) {
        // An odd last byte: one too many, or the last unit cut in half.
        if (random.percent(50) || result.bytes.size() <= 2) {
            result.bytes += static_cast<char>(random.below(256));
        } else {
            result.bytes.pop_back();
        }
        result.description += " odd-last-byte";
    }
    return result;
}

} // namespace

GeneratedExport generate_export(std::uint64_t seed, std::uint64_t index, int codePage) {
    Random random(seed, index);
    GeneratedExport file = differential_export(random, nullptr, codePage);
    if (codePage != 0) {
        file.description += ", code page " + std::to_string(codePage);
    }
    return file;
}

GeneratedExport generate_export(Shape shape, std::uint64_t seed, std::uint64_t index) {
    Random random(seed, index);
    if (shape == Shape::WellFormed || shape == Shape::Mangled) {
        bool mangled = shape == Shape::Mangled;
        return differential_export(random, &mangled, 0);
    }
    return sized_export(random, shape);
}

} // namespace kzq_reference
