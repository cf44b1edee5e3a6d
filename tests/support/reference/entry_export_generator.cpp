/*
 * Generates random registry-editor export files for tests, each reproducible from a seed and an
 * index. A Writer builds the export as code points with '\n' for each line end, choosing keys,
 * values, hex data and comments under the Options drawn for the file and noting the name of each
 * form it uses. For the mangled shape a Mangler then cuts, duplicates, drops, joins or splices
 * lines. Last, encoded turns the code points into UTF-16LE behind a byte-order mark, or into UTF-8
 * with raw bytes, applying the chosen line ends. All of them draw from one Random in turn, so the
 * order of calls fixes the file for a seed.
 */
#include "entry_export_generator.h"

#include "generator_random.h"
#include "utf8_append.h"

#include <cstdio>
#include <set>
#include <vector>

namespace kzq_reference {
namespace {

// The export is written as code points with '\n' for each line end; the line ends and the
// encoding are applied last. Code points from D800 to DFFF are lone surrogates in UTF-16LE, and
// kRawByte + b is the byte b as it stands in an 8-bit file.
using Text = std::u32string;
// One past the highest code point, so kRawByte + b for b from 0x80 to 0xFF (0x110080 to 0x1100FF)
// cannot be taken for a real character.
constexpr char32_t kRawByte = 0x110000;

// Each byte is widened as unsigned, so a byte above 0x7F becomes the code point of the same value
// rather than a negative one.
Text ascii(const char *text) {
    Text out;
    for (; *text != '\0'; ++text) {
        out += static_cast<char32_t>(static_cast<unsigned char>(*text));
    }
    return out;
}

// generate_entry_export sets these once per file: `shared` rules out `irregular` and `large`, and
// the Writer and Mangler keep their own copies.
struct Options {
    bool utf16 = false;
    bool wide = false;      // characters beyond ASCII
    bool irregular = false; // the forms that the editor reads but does not write
    bool large = false;     // lines past 4094 characters, values past 4096 bytes
    bool shared = false;    // only forms that the four exports read alike
};

// Writes one export as code points. Every choice is a draw from `random_`, so reordering the calls
// or draws changes every file generated for a seed.
class Writer {
public:
    Writer(Random &random, const Options &options) : random_(random), options_(options) {}

    Text export_text() {
        // Three in a hundred irregular files take the old format instead, which sets its own
        // header.
        if (options_.irregular && random_.percent(3)) {
            return old_format();
        }
        header_ = random_.percent(60) ? "Windows Registry Editor Version 5.00" : "REGEDIT4";
        // The header is followed by one empty line before any key, as the editor writes it.
        Text text = leading_blanks() + ascii(header_) + U"\n\n";
        if (options_.irregular && random_.percent(4)) {
            text += value_lines(); // before any key
            used("value-without-key");
        }
        // One to twelve keys, each followed by zero to nine values.
        std::size_t keys = random_.between(1, 12);
        for (std::size_t k = 0; k < keys; ++k) {
            text += key_line();
            for (std::size_t v = random_.below(10); v > 0; --v) {
                text += value_lines();
                // A comment line after a value only comes from this loop, so comments never come
                // before the first value of a key.
                if (random_.percent(4)) {
                    text += comment_line();
                }
            }
            // Eight in ten keys end with an empty line, so the rest run straight into the next
            // key.
            text += random_.percent(80) ? U"\n" : U"";
        }
        return text;
    }

    // Meaningful only after export_text, which sets it; before that it is empty.
    const char *header() const { return header_; }

    // The forms the file holds, for its description.
    std::string forms() const {
        std::string out;
        for (const std::string &form : forms_) {
            out += " " + form;
        }
        return out;
    }

private:
    // A set, so each form is named once and the description lists them in sorted order whatever
    // order they were used in.
    void used(const char *form) { forms_.insert(form); }

    char32_t wide_character() {
        // Cases 3 and 4 both give CJK, so two draws in seven fall there; emoji lie above FFFF and
        // take a surrogate pair in UTF-16LE and four bytes in UTF-8.
        switch (random_.below(7)) {
        case 0:
            return static_cast<char32_t>(random_.between(0xA0, 0xFF)); // Latin-1
        case 1:
            return static_cast<char32_t>(random_.between(0x0410, 0x044F)); // Cyrillic
        case 2:
            return static_cast<char32_t>(random_.between(0x0391, 0x03C9)); // Greek
        case 3:
        case 4:
            return static_cast<char32_t>(random_.between(0x4E00, 0x9FA5)); // CJK
        case 5:
            return static_cast<char32_t>(random_.between(0xAC00, 0xD7A3)); // Hangul
        default:
            return static_cast<char32_t>(random_.between(0x1F600, 0x1F64F)); // emoji
        }
    }

    // A character of a name, a text or a key's path; a path holds no backslash, which would
    // make it deeper, and in shared forms no bracket, which the four exports drop from keys.
    char32_t character(bool inPath) {
        static const char kSpecials[] = "\"\\=[]@:;,#- \t()";
        // Rolls from 0 to 99: 0 to 7 give a special, 8 and 9 a line end in irregular non-path
        // text, below 30 a wide character when allowed, and anything left a printable ASCII
        // character.
        std::size_t kind = random_.below(100);
        if (kind < 8) {
            // The size minus one leaves out the array's terminating zero, so one of the 15
            // specials is picked.
            char32_t c = static_cast<unsigned char>(kSpecials[random_.below(sizeof kSpecials - 1)]);
            // In non-shared forms brackets stay in paths, so key names there can hold them.
            bool refused = inPath && (c == U'\\' || (options_.shared && (c == U'[' || c == U']')));
            return refused ? U'_' : c;
        }
        // When this case does not apply, rolls 8 and 9 fall through to the wide or ASCII cases
        // below.
        if (kind < 10 && options_.irregular && !inPath) {
            return random_.percent(50) ? U'\n' : U'\r'; // written as the escapes \n and \r
        }
        if (kind < 30 && options_.wide) {
            used("wide-characters");
            return wide_character();
        }
        auto c = static_cast<char32_t>(random_.between(0x20, 0x7E));
        // A backslash drawn at random in a path becomes a slash, keeping the path at the depth
        // chosen.
        return inPath && c == U'\\' ? U'/' : c;
    }

    Text plain_text(std::size_t length, bool inPath = false) {
        Text out;
        for (std::size_t i = 0; i < length; ++i) {
            out += character(inPath);
        }
        return out;
    }

    // The editor's escapes: \\ and \" always, \n and \r for the line ends in a text; in
    // irregular forms now and then a backslash before a letter that needs none.
    Text escaped(const Text &text) {
        // The letters n and r are missing on purpose: \n and \r stand for line ends. The array's
        // terminating zero is not part of the text built from it.
        static const char32_t kUnneeded[] = U"abcdefghijklmopqstuvwxyzABZ19.,";
        Text out;
        for (char32_t c : text) {
            if (c == U'\\' || c == U'"') {
                out += U'\\';
                out += c;
            } else if (c == U'\n' || c == U'\r') {
                // Each line end becomes two characters, so a text with a line end never spans two
                // lines of the file.
                out += c == U'\n' ? U"\\n" : U"\\r";
                used("line-end-escapes");
            } else if (options_.irregular && Text(kUnneeded).find(c) != Text::npos &&
                       random_.percent(3)) {
                out += U'\\';
                out += c;
                used("unneeded-escapes");
            } else {
                out += c;
            }
        }
        return out;
    }

    Text leading_blanks() {
        // Only irregular files get leading blanks, and then on one call in twenty.
        if (!options_.irregular || !random_.percent(5)) {
            return {};
        }
        used("leading-blanks");
        return random_.percent(50) ? U"  " : U"\t ";
    }

    // A space half the time, a tab a quarter of the time, and two spaces and a tab otherwise.
    Text blanks() { return random_.percent(50) ? U" " : random_.percent(50) ? U"\t" : U"  \t"; }

    Text comment_line() {
        static const char *kComments[] = {"; a comment", "#comment", "  ; indented", ";", "\t;[x]"};
        used("comment-lines");
        // Regular files only draw from the first two comments, which start at the line's first
        // column.
        std::size_t kinds = options_.irregular ? 5 : 2;
        return ascii(kComments[random_.below(kinds)]) + U"\n";
    }

    // A ';' comment after a value, in irregular forms.
    Text trailing_comment() {
        if (!options_.irregular || !random_.percent(8)) {
            return {};
        }
        used("trailing-comments");
        return random_.percent(50) ? U" ; note" : U";x";
    }

    Text root_name() {
        static const char *kRoots[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
                                       "HKEY_CLASSES_ROOT",  "HKEY_USERS",
                                       "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
        // HKEY_LOCAL_MACHINE is taken six times in ten, and then once in six of the rest, about
        // two thirds of keys in all.
        Text root = ascii(kRoots[random_.percent(60) ? 0 : random_.below(6)]);
        if (options_.irregular && random_.percent(8)) {
            used("lower-case-roots");
            for (char32_t &c : root) {
                // Each capital letter is lowered on its own with seven chances in ten, giving
                // mixed case; underscores are left as they are.
                if ((c >= U'A' && c <= U'Z') && random_.percent(70)) {
                    c = c - U'A' + U'a';
                }
            }
        }
        return root;
    }

    Text key_path() {
        Text path;
        // Only large files, and then one key path in fifty.
        if (options_.large && random_.percent(2)) {
            used("long-key-paths");
            // The bound is drawn again on each pass, so the loop stops once the path passes a
            // length between 4100 and 7099 that changes from pass to pass; each segment adds 21 to
            // 201 code points with its backslash.
            while (path.size() < 4100 + random_.below(3000)) {
                path += U'\\' + plain_text(random_.between(20, 200), true);
            }
            return path;
        }
        // Zero to eight levels of one to sixteen characters; a depth of 0 gives a key that is the
        // root alone.
        for (std::size_t depth = random_.below(9); depth > 0; --depth) {
            path += U'\\' + plain_text(random_.between(1, 16), true);
        }
        return path;
    }

    Text key_line() {
        Text line = leading_blanks() + U"[";
        // Deletions are left out of shared forms, so every key there is one that is added.
        if (!options_.shared && random_.percent(7)) {
            line += U'-';
            used("key-deletions");
        }
        if (options_.irregular && random_.percent(2)) {
            // A root alone after the minus, or a root that is none: the editor stops there,
            // or opens nothing.
            used("roots-the-editor-refuses");
            line += random_.percent(50) ? ascii("HKEY_CURRENT_USER") : ascii("HKLM\\Software");
        } else {
            line += root_name() + key_path();
        }
        line += U']';
        // The text after the bracket ends the key line, and it begins with a ';'.
        if (options_.irregular && random_.percent(3)) {
            line += U" ; after the bracket";
            used("text-after-the-bracket");
        }
        return line + U"\n";
    }

    std::size_t hex_length() {
        std::size_t kind = random_.below(100);
        // Seven values in ten get 0 to 40 bytes, an empty hex value included.
        if (kind < 70) {
            return random_.below(41);
        }
        // Files that are neither large nor shared get 41 to 600 bytes for every roll from 70 up.
        if (kind < 92 || (!options_.large && !options_.shared)) {
            return random_.between(41, 600);
        }
        // Shared files, which are never large, get 600 to 4096 bytes on rolls 92 to 99.
        if (!options_.large) {
            return random_.between(600, 4096);
        }
        used("hex-past-4096-bytes");
        // Large files: rolls 92 to 96 give 4090 to 4102 bytes, and 97 to 99 give 5000 to 12000.
        return kind < 97 ? random_.between(4090, 4102) : random_.between(5000, 12000);
    }

    std::string random_bytes(std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i) {
            bytes += static_cast<char>(random_.below(256));
        }
        return bytes;
    }

    // A text as the bytes of a hex(1), hex(2) or hex(7) value: UTF-16LE in a UTF-16LE file,
    // UTF-8 in an 8-bit one, each ended by a zero, which irregular forms sometimes leave off.
    std::string text_bytes(const Text &text, bool terminated) {
        std::string bytes;
        for (char32_t c : text) {
            // A code point above FFFF is split into a surrogate pair, low byte first: U+1F600
            // gives 0xF600, whose top ten bits make D83D and whose low ten bits make DE00.
            if (options_.utf16) {
                auto unit = [&](char32_t u) {
                    bytes += static_cast<char>(u & 0xFF);
                    bytes += static_cast<char>(u >> 8);
                };
                if (c >= 0x10000) {
                    unit(0xD800 + ((c - 0x10000) >> 10));
                    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
                } else {
                    unit(c);
                }
            } else {
                append_utf8(bytes, c);
            }
        }
        // The terminating zero is one unit wide: two zero bytes in UTF-16LE and one in UTF-8.
        if (terminated) {
            bytes += std::string(options_.utf16 ? 2 : 1, '\0');
        }
        return bytes;
    }

    // Names and texts for hex(1), hex(2) and hex(7) hold no line ends: the escapes that would
    // stand for them are for quoted texts.
    Text stored_text(std::size_t length) {
        Text text = plain_text(length);
        for (char32_t &c : text) {
            // Line ends drawn for irregular text become dots, since these bytes have no escapes.
            c = c == U'\n' || c == U'\r' ? U'.' : c;
        }
        return text;
    }

    static Text hex_item(unsigned byte, bool upper, bool short_) {
        const char32_t *digits = upper ? U"0123456789ABCDEF" : U"0123456789abcdef";
        // The short form only drops a leading zero, so byte 0x0A gives "a" or "A", while 0xAB
        // keeps both digits.
        if (short_ && byte < 16) {
            return Text(1, digits[byte]);
        }
        return Text{digits[byte >> 4], digits[byte & 0xF]};
    }

    // Wrapped as the editor wraps: lines of at most 80 columns, each but the last ended by a
    // backslash after a comma, the next indented by two spaces.
    static Text editor_wrapped(const Text &start, const std::string &bytes) {
        Text text = start;
        // Starts at the width of the name and "hex...:" prefix, so the first line holds fewer
        // bytes than the continuation lines.
        std::size_t column = text.size();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            Text item = hex_item(static_cast<unsigned char>(bytes[i]), false, false);
            // Every byte but the last carries its comma, and it is counted in the width, so each
            // wrapped line ends in a comma before its backslash.
            if (i + 1 < bytes.size()) {
                item += U',';
            }
            // Wraps when an item would pass column 77. With an eight-character start the first
            // line holds 23 bytes, and each continuation line holds 25 (2 + 25 × 3 = 77). A start
            // already past 77 columns wraps before the first byte.
            if (column + item.size() > 77) {
                text += U"\\\n  ";
                column = 2;
            }
            text += item;
            column += item.size();
        }
        return text;
    }

    // Wrapped anyhow: blanks after commas, digits in capitals or alone, backslashes with blanks
    // and comments after them, continuation lines indented anyhow with comment and empty lines
    // between them, a comma after the last byte, a comment after it.
    Text irregularly_wrapped(const Text &start, const std::string &bytes) {
        used("irregular-hex");
        Text text = start;
        // One case is drawn for the whole value, so within a value the digits are either all upper
        // or all lower case.
        bool upper = random_.percent(30);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            text += hex_item(static_cast<unsigned char>(bytes[i]), upper, random_.percent(20));
            if (i + 1 == bytes.size()) {
                // A comma after the last byte, one time in five.
                text += random_.percent(20) ? U"," : U"";
                break;
            }
            text += U',';
            if (random_.percent(10)) {
                text += U' ';
            }
            if (random_.percent(8)) {
                // A plain backslash seven times in ten, otherwise a backslash with blanks and a
                // comment, or one directly followed by ';'.
                text += random_.percent(70) ? U"\\" : random_.percent(50) ? U" \\ ;c" : U"\\;";
                text += U'\n';
                // One time in five, one or two comment, blank or empty lines come between the
                // halves of the value.
                for (std::size_t n = random_.percent(20) ? random_.between(1, 2) : 0; n > 0; --n) {
                    static const char *kBetween[] = {";c", ";#c", "", "  ;c", " \t"};
                    text += ascii(kBetween[random_.below(5)]) + U"\n";
                }
                // The continuation is indented by two spaces, by a tab, or, one time in five, not
                // at all.
                text += random_.percent(20) ? U"" : random_.percent(50) ? U"  " : U"\t";
            }
        }
        return text;
    }

    Text hex_lines(const Text &start, const std::string &bytes) {
        std::size_t way = random_.below(100);
        // Fifteen in a hundred hex values of irregular files are wrapped anyhow.
        if (options_.irregular && way < 15) {
            return irregularly_wrapped(start, bytes) + trailing_comment() + U"\n";
        }
        // Shared files leave only values of up to 1000 bytes on one line, on 25 rolls in 100;
        // other files leave any size on one line, on 30 rolls in 100.
        bool unwrapped = options_.shared ? bytes.size() <= 1000 && way < 25 : way < 30;
        if (unwrapped) {
            // Each byte takes three characters but the last takes two, so 1365 bytes give 4094
            // characters after the start and 1366 give 4097.
            used(bytes.size() > 1365 ? "long-unwrapped-hex" : "unwrapped-hex");
            Text text = start;
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                text += hex_item(static_cast<unsigned char>(bytes[i]), false, false);
                text += i + 1 < bytes.size() ? U"," : U"";
            }
            return text + trailing_comment() + U"\n";
        }
        return editor_wrapped(start, bytes) + trailing_comment() + U"\n";
    }

    Text quoted_name() {
        std::size_t length = random_.between(1, 24);
        // Only large files, one name in a hundred, get a length either from 4085 to 4105 or from
        // 5000 to 6000.
        if (options_.large && random_.percent(1)) {
            used("long-names");
            length = random_.percent(50) ? random_.between(4085, 4105)
                                         : random_.between(5000, 6000);
        }
        return U"\"" + escaped(plain_text(length)) + U"\"";
    }

    Text string_data() {
        std::size_t length = random_.below(41);
        // Long texts are drawn in the same two bands as long names, with the upper band reaching
        // 9000.
        if (options_.large && random_.percent(2)) {
            used("long-texts");
            length = random_.percent(50) ? random_.between(4085, 4105)
                                         : random_.between(5000, 9000);
        }
        Text text = U"\"" + escaped(plain_text(length)) + U"\"";
        if (options_.irregular && random_.percent(5)) {
            used("blank-after-the-quotation-mark");
            text += U' ';
        }
        return text;
    }

    Text dword_data() {
        // The top 32 bits of the 64-bit draw.
        auto value = static_cast<unsigned>(random_.next() >> 32);
        char word[16];
        if (options_.irregular && random_.percent(30)) {
            used("short-dwords");
            // Shifting by 0 to 28 bits in steps of 4 and printing without leading zeros gives one
            // to eight digits; for example 0x1234ABCD shifted by 16 prints "1234".
            std::snprintf(word, sizeof word, random_.percent(50) ? "%x" : "%X",
                          value >> (4 * random_.below(8)));
            return ascii(random_.percent(20) ? "dword: " : "dword:") + ascii(word);
        }
        // Regular forms always print eight lower-case digits, with leading zeros.
        std::snprintf(word, sizeof word, "%08x", value);
        return ascii("dword:") + ascii(word);
    }

    Text value_lines() {
        // The default value, written as @, is taken eight times in a hundred.
        Text name = random_.percent(8) ? Text(U"@") : quoted_name();
        Text equals = U"=";
        if (options_.irregular && random_.percent(8)) {
            equals = blanks() + U"=" + blanks();
            used("blanks-around-equals");
        }
        Text start = leading_blanks() + name + equals;
        // Rolls: below 35 a quoted text, then 20 a dword, 15 hex bytes, 12 a text type, 11 another
        // hex(n) type, and the last 7 a deletion; shared files give those last 7 to hex(n) too.
        std::size_t kind = random_.below(100);
        if (kind < 35) {
            return start + string_data() + trailing_comment() + U"\n";
        }
        if (kind < 55) {
            return start + dword_data() + trailing_comment() + U"\n";
        }
        if (kind < 70) {
            return hex_lines(start + U"hex:", random_bytes(hex_length()));
        }
        if (kind < 82) {
            return hex_lines(start + text_type(), text_value());
        }
        if (kind < 93 || options_.shared) {
            unsigned type;
            // Types 1, 2 and 7 are drawn again, since text_type covers them with text bytes.
            do {
                type = static_cast<unsigned>(random_.below(16));
            } while (type == 1 || type == 2 || type == 7);
            char word[16];
            // The type is printed in hex, so type 10 appears as "hex(a):".
            std::snprintf(word, sizeof word, "hex(%x):", type);
            return hex_lines(start + ascii(word), random_bytes(hex_length()));
        }
        used("value-deletions");
        return start + U"-" + trailing_comment() + U"\n";
    }

    Text text_type() {
        std::size_t roll = random_.below(100);
        // hex(2) half the time, hex(7) 35 times in 100, and hex(1) 15 times.
        return ascii(roll < 50 ? "hex(2):" : roll < 85 ? "hex(7):" : "hex(1):");
    }

    // The bytes of one or more texts; irregular forms leave the last zero off now and then, and
    // in UTF-16LE cut the last unit in half.
    std::string text_value() {
        std::string bytes;
        // One to three texts, each of up to 19 characters, laid end to end.
        std::size_t texts = random_.between(1, 3);
        for (std::size_t n = 0; n < texts; ++n) {
            bool last = n + 1 == texts;
            // Only the last text may lack its zero, and only in irregular files, three times in
            // twenty.
            bool terminated = !last || !options_.irregular || random_.percent(85);
            if (!terminated) {
                used("texts-without-a-zero");
            }
            bytes += text_bytes(stored_text(random_.below(20)), terminated);
        }
        // Dropping a byte of a UTF-16LE value leaves an odd byte count, half a unit at its end.
        if (options_.irregular && options_.utf16 && !bytes.empty() && random_.percent(5)) {
            bytes.pop_back();
            used("odd-texts");
        }
        return bytes;
    }

    // The old format: lines that start with HKEY_CLASSES_ROOT, each a key and its default value.
    Text old_format() {
        // Set so that the description names the old header.
        header_ = "REGEDIT";
        Text text = U"REGEDIT\n";
        // One to twenty key lines, each of the form root, path, separator and text.
        for (std::size_t n = random_.between(1, 20); n > 0; --n) {
            static const char *kSeparators[] = {" = ", "=", " ", "\t", "  =  ", ""};
            Text line = ascii("HKEY_CLASSES_ROOT") + key_path();
            line += ascii(kSeparators[random_.below(6)]) + stored_text(random_.below(30));
            // One line in ten is replaced; a comment line already ends in '\n', so the newline
            // added below leaves an empty line after it.
            if (random_.percent(10)) {
                line = random_.percent(50) ? comment_line() : ascii("[HKEY_CLASSES_ROOT\\x]\n");
            }
            text += line + U"\n";
        }
        return text;
    }

    // Held by reference: the Random must outlive the Writer, and the Writer's draws interleave
    // with those that follow.
    Random &random_;
    Options options_;
    const char *header_ = "";
    std::set<std::string> forms_;
};

// Mangles a text line by line.
class Mangler {
public:
    Mangler(Random &random, const Options &options) : random_(random), options_(options) {}

    // Changes the text in place and returns the names of the changes for the description.
    std::string mangle(Text &text) {
        std::vector<Text> lines = split(text);
        std::string done;
        // One to eight changes, stopping early once a single line is left; a join with no next
        // line does nothing but still uses up a change.
        for (std::size_t n = random_.between(1, 8); n > 0 && lines.size() > 1; --n) {
            // Positions start at 1, so these changes never touch the first line, which holds the
            // header unless leading blanks or a cut moved it.
            std::size_t at = random_.between(1, lines.size() - 1); // the header stays, mostly
            // Two draws in six, 4 and 5, fall to the default and splice.
            switch (random_.below(6)) {
            case 0:
                cut(lines, at);
                done += " cut";
                break;
            case 1:
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
                done += " duplicated";
                break;
            case 2:
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                done += " dropped";
                break;
            case 3:
                if (at + 1 < lines.size()) {
                    lines[at] += lines[at + 1];
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1);
                    done += " joined";
                }
                break;
            default:
                splice(lines[at]);
                done += " spliced";
            }
        }
        if (random_.percent(5)) {
            spoil_header(lines[0]);
            done += " header";
        }
        // The text is rebuilt with '\n' after every line, so a final line end is always restored.
        text.clear();
        for (const Text &line : lines) {
            text += line + U"\n";
        }
        if (random_.percent(30)) {
            // Any length from 0 to the whole text; a cut can fall mid-line or leave the text
            // empty.
            text.resize(random_.below(text.size() + 1));
            done += " file-cut";
        }
        return done;
    }

private:
    // A final '\n' gives no empty last line, while "a\n\nb" gives "a", "" and "b"; an empty text
    // gives no lines.
    static std::vector<Text> split(const Text &text) {
        std::vector<Text> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(U'\n', start);
            end = end == Text::npos ? text.size() : end;
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    void cut(std::vector<Text> &lines, std::size_t at) {
        Text &line = lines[at];
        // The cut can fall at either end, so the new line may be empty, or the old one may be left
        // empty.
        std::size_t where = random_.below(line.size() + 1);
        Text rest = line.substr(where);
        line.erase(where);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, rest);
    }

    void splice(Text &line) {
        // As a C string U"\0" is empty, which is why draw 0 builds its zero character by hand; the
        // backslash-newline piece becomes a real line break when the text is rebuilt.
        static const char32_t *kPieces[] = {U"\0", U"[", U"]", U"\"", U"\\", U"=", U";", U"#",
                                            U",", U" ", U"\t", U"-", U"@", U":", U"(", U")",
                                            U"\r", U"\\\n", U"x", U"G", U"\"=", U"0x", U"hex:"};
        std::size_t kinds = sizeof kPieces / sizeof kPieces[0];
        // The draw runs from 0 to 24, so both 23 and 24 give a lone surrogate or a raw byte.
        std::size_t kind = random_.below(kinds + 2);
        Text piece;
        if (kind == 0) {
            piece = Text(1, U'\0');
        } else if (kind < kinds) {
            piece = kPieces[kind];
        } else if (options_.utf16) {
            piece = Text(1, static_cast<char32_t>(random_.between(0xD800, 0xDFFF)));
        } else {
            // A byte from 0x80 to 0xFF written alone, which is not valid UTF-8 in an 8-bit file.
            piece = Text(1, kRawByte + static_cast<char32_t>(random_.between(0x80, 0xFF)));
        }
        std::size_t where = random_.below(line.size() + 1);
        // Three times in ten the piece replaces a character rather than being added, though never
        // at the line's end.
        if (random_.percent(30) && where < line.size()) {
            line.erase(where, 1); // replaced rather than added
        }
        line.insert(where, piece);
    }

    // Adds a trailing blank, puts a comment line or an empty line before the header, or lowers its
    // capitals.
    void spoil_header(Text &header) {
        switch (random_.below(4)) {
        case 0:
            header += U' ';
            break;
        case 1:
            header.insert(0, U";c\n");
            break;
        case 2:
            header.insert(0, U"\n");
            break;
        default:
            for (char32_t &c : header) {
                c = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
            }
        }
    }

    Random &random_;
    Options options_;
};

// The order must match kEnds in generate_entry_export and the draw of 0 to 2 for mixed ends, which
// picks CrLf, Lf or Cr.
enum class LineEnds { CrLf, Lf, Cr, Mixed };

std::string encoded(const Text &text, bool utf16, LineEnds ends, Random &random) {
    // FF FE is the UTF-16LE byte-order mark; 8-bit files get none.
    std::string out = utf16 ? "\xFF\xFE" : "";
    auto put = [&](char32_t c) {
        if (utf16) {
            auto unit = [&](char32_t u) {
                out += static_cast<char>(u & 0xFF);
                out += static_cast<char>(u >> 8 & 0xFF);
            };
            if (c >= 0x10000) {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        } else if (c >= kRawByte) {
            // Raw-byte code points arise only in 8-bit files, through the Mangler, and are written
            // as the single byte they stand for.
            out += static_cast<char>(c - kRawByte);
        } else {
            append_utf8(out, c);
        }
    };
    for (char32_t c : text) {
        if (c != U'\n') {
            put(c);
            continue;
        }
        // With mixed ends, each line end is drawn on its own.
        LineEnds end = ends == LineEnds::Mixed ? static_cast<LineEnds>(random.below(3)) : ends;
        if (end != LineEnds::Lf) {
            put(U'\r');
        }
        if (end != LineEnds::Cr) {
            put(U'\n');
        }
    }
    return out;
}

} // namespace

GeneratedEntryExport generate_entry_export(EntryShape shape, std::uint64_t seed,
                                           std::uint64_t index, EightBitText eightBit) {
    // The same seed and index give the same sequence of draws, and so the same file and
    // description.
    Random random(seed, index);
    Options options;
    // These draws come first and in this order; the Writer, Mangler and encoded draw after them.
    options.utf16 = random.percent(50);
    options.shared = shape == EntryShape::Shared;
    options.irregular = !options.shared;
    // Three in ten non-shared files are large; shared files never are.
    options.large = !options.shared && random.percent(30);
    // Shared files hold wide characters only when 8-bit text is UTF-8, in either encoding; other
    // files always do in UTF-16LE.
    options.wide = options.shared ? eightBit == EightBitText::Utf8
                                  : options.utf16 || eightBit == EightBitText::Utf8;
    LineEnds ends = LineEnds::CrLf;
    if (options.shared) {
        ends = random.percent(70) ? LineEnds::CrLf : LineEnds::Lf;
    } else {
        std::size_t roll = random.below(100);
        // Half CR LF, a quarter LF, one in ten CR and the rest mixed.
        ends = roll < 50 ? LineEnds::CrLf : roll < 75 ? LineEnds::Lf : roll < 85 ? LineEnds::Cr
                                                                                  : LineEnds::Mixed;
    }
    Writer writer(random, options);
    Text text = writer.export_text();

    // Indexed by the LineEnds value, so the two must keep the same order.
    static const char *kEnds[] = {"CR LF", "LF", "CR", "mixed line ends"};
    GeneratedEntryExport result;
    result.description = std::string(options.utf16 ? "UTF-16LE, " : "8-bit, ") +
                         writer.header() + ", " + kEnds[static_cast<int>(ends)] +
                         ", forms:" + writer.forms();
    // Mangling works on code points before encoding, so lone surrogates and raw bytes reach
    // encoded.
    if (shape == EntryShape::Mangled) {
        Mangler mangler(random, options);
        result.description += ", mangled:" + mangler.mangle(text);
    }
    result.bytes = encoded(text, options.utf16, ends, random);
    // One mangled UTF-16LE file in ten gets one extra byte, leaving half a unit at its end.
    if (shape == EntryShape::Mangled && options.utf16 && random.percent(10)) {
        result.bytes += static_cast<char>(random.below(256));
        result.description += " odd-last-byte";
    }
    return result;
}

} // namespace kzq_reference
