// The fuzzer's mutations, made for exports: besides libFuzzer's own byte-level changes, which
// still make a third of them, it works on lines and entries (duplicate, drop, swap and move
// lines; wrap and unwrap a hex value, or write it anew up to and past the most bytes a value
// delivers; put a chosen character of a line right at the 4094-character cut; add or remove a
// backslash at a line's end), switches the whole input between 8-bit and UTF-16LE with its mark,
// inserts the bytes the reader gives a meaning (zero bytes, lone CRs, Ctrl-Z, line feeds,
// quotation marks, brackets) and two-byte characters whose second byte is one of them, and
// brings in lines of well-formed generated exports.
#include "export_generator.h"
#include "export_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size,
                                        std::size_t maxSize);

namespace kzq_fuzz {
namespace {

// The most characters that one read of a line delivers, and the most bytes of a hex value.
constexpr std::size_t kCut = 4094;
constexpr std::size_t kHexLimit = 4096;
constexpr std::uint64_t kGeneratedSeed = 0x6B7A71;

// Exports from the generator, well formed and mangled, a quarter of them with names and texts
// in the characters of a double-byte code page. They are made once, on first use, and kept:
// making one costs more than reading it several times over.
constexpr std::size_t kGeneratedCount = 64;

const ExportText &generated_export(std::size_t index) {
    static const std::vector<ExportText> made = [] {
        static const int kCodePages[] = {0, 0, 0, 0, 0, 932, 936, 950};
        std::vector<ExportText> exports;
        for (std::size_t i = 0; i < kGeneratedCount; ++i) {
            exports.push_back(ExportText::from_bytes(
                kzq_reference::generate_export(kGeneratedSeed, i, kCodePages[i % 8]).bytes));
        }
        return exports;
    }();
    return made[index];
}

// The lines [first, last) of `units`, whose lines are `all`.
std::u16string line_run(const std::u16string &units, const std::vector<LineSpan> &all,
                        std::size_t first, std::size_t last) {
    first = std::min(first, all.size());
    last = std::min(std::max(first, last), all.size());
    if (first == last) {
        return {};
    }
    return units.substr(all[first].begin, all[last - 1].end - all[first].begin);
}

class Mutator {
public:
    Mutator(ExportText &text, unsigned seed) : text_(text), units_(text.units), random_(seed) {}

    // Makes one change; false when the input has nothing it could apply to.
    bool mutate_once() {
        switch (below(16)) {
        case 0:
            return duplicate_line();
        case 1:
            return drop_lines();
        case 2:
            return swap_lines();
        case 3:
            return move_lines();
        case 4:
            return wrap_hex();
        case 5:
            return unwrap_hex();
        case 6:
        case 7:
            return stretch_to_cut();
        case 8:
            return rewrite_hex();
        case 9:
            return toggle_backslash();
        case 10:
            text_.switch_encoding();
            return true;
        case 11:
            return insert_special();
        case 12:
        case 13:
            return toggle_line_end();
        case 14:
            return insert_generated();
        default:
            return insert_double_byte();
        }
    }

    std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

private:
    std::vector<LineSpan> lines() const { return lines_of(units_); }

    std::u16string line_text(const LineSpan &line) const {
        return units_.substr(line.begin, line.end - line.begin);
    }

    // A line ending as the line at `line` has it, or a random one where it has none.
    std::u16string line_end(const LineSpan &line) {
        std::size_t visible = visible_end(units_, line);
        if (visible < line.end) {
            return units_.substr(visible, line.end - visible);
        }
        return below(2) == 0 ? u"\r\n" : u"\n";
    }

    bool duplicate_line() {
        auto all = lines();
        if (all.empty()) {
            return false;
        }
        std::u16string copy = line_text(all[below(all.size())]);
        units_.insert(all[below(all.size())].begin, copy);
        return true;
    }

    bool drop_lines() {
        auto all = lines();
        if (all.size() < 2) {
            return false;
        }
        std::size_t first = below(all.size());
        std::size_t last = std::min(all.size() - 1, first + below(3));
        units_.erase(all[first].begin, all[last].end - all[first].begin);
        return true;
    }

    bool swap_lines() {
        auto all = lines();
        if (all.size() < 2) {
            return false;
        }
        std::size_t a = below(all.size());
        std::size_t b = below(all.size());
        if (a == b) {
            return false;
        }
        if (a > b) {
            std::swap(a, b);
        }
        std::u16string first = line_text(all[a]);
        std::u16string second = line_text(all[b]);
        units_.replace(all[b].begin, second.size(), first);
        units_.replace(all[a].begin, first.size(), second);
        return true;
    }

    // Splices a run of lines in elsewhere: an entry's lines under another key, or a hex value's
    // continuation lines after another value.
    bool move_lines() {
        auto all = lines();
        if (all.size() < 3) {
            return false;
        }
        std::size_t first = below(all.size());
        std::size_t last = std::min(all.size() - 1, first + below(8));
        std::u16string run = line_run(units_, all, first, last + 1);
        units_.erase(all[first].begin, run.size());
        auto rest = lines();
        std::size_t at = rest.empty() ? 0 : rest[below(rest.size())].begin;
        units_.insert(at, run);
        return true;
    }

    // The lines that hold a hex value's type word and colon.
    std::vector<std::size_t> hex_lines(const std::vector<LineSpan> &all) const {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::u16string_view line(units_.data() + all[i].begin, all[i].end - all[i].begin);
            std::size_t word = line.find(u"=hex");
            if (word != std::u16string_view::npos && line.find(u':', word) != line.npos) {
                found.push_back(i);
            }
        }
        return found;
    }

    // Breaks a line after one of its commas, as the registry editor wraps a value.
    bool wrap_hex() {
        auto all = lines();
        std::vector<std::size_t> commas;
        for (const LineSpan &line : all) {
            for (std::size_t i = line.begin; i < visible_end(units_, line); ++i) {
                if (units_[i] == u',') {
                    commas.push_back(i);
                }
            }
        }
        if (commas.empty()) {
            return false;
        }
        std::size_t at = commas[below(commas.size())] + 1;
        auto line = std::find_if(all.begin(), all.end(),
                                 [&](const LineSpan &l) { return at <= l.end; });
        units_.insert(at, u"\\" + line_end(*line) + u"  ");
        return true;
    }

    // Joins a line that ends in a backslash with the next, without the backslash, the line
    // end and the next line's leading blanks.
    bool unwrap_hex() {
        auto all = lines();
        std::vector<std::size_t> wrapped;
        for (std::size_t i = 0; i + 1 < all.size(); ++i) {
            std::size_t visible = visible_end(units_, all[i]);
            if (visible > all[i].begin && units_[visible - 1] == u'\\') {
                wrapped.push_back(i);
            }
        }
        if (wrapped.empty()) {
            return false;
        }
        std::size_t i = wrapped[below(wrapped.size())];
        std::size_t from = visible_end(units_, all[i]) - 1;
        std::size_t to = all[i + 1].begin;
        while (to < units_.size() && units_[to] == u' ') {
            ++to;
        }
        units_.erase(from, to - from);
        return true;
    }

    // Writes a hex value's bytes anew on the line of its type word, in place of its old data and
    // continuation lines: wrapped at 80 columns, on one line, or on one line without commas,
    // which a UTF-16LE input of the most bytes a value delivers needs to stay within -max_len.
    // Mostly about as many bytes as a value may deliver, often one more or one fewer.
    bool rewrite_hex() {
        auto all = lines();
        std::vector<std::size_t> found = hex_lines(all);
        if (found.empty()) {
            return false;
        }
        std::size_t first = found[below(found.size())];
        std::size_t last = first;
        while (last + 1 < all.size()) {
            std::size_t visible = visible_end(units_, all[last]);
            if (visible == all[last].begin || units_[visible - 1] != u'\\') {
                break;
            }
            ++last;
        }
        std::size_t colon = units_.find(u':', units_.find(u"=hex", all[first].begin));
        std::size_t count = below(4) == 0 ? below(300) : kHexLimit - 3 + below(7);
        std::size_t form = below(3); // 0: wrapped, 1: one line, 2: without commas
        std::u16string end = line_end(all[last]);
        std::u16string data;
        static const char16_t kDigits[] = u"0123456789abcdef";
        for (std::size_t n = 0; n < count; ++n) {
            auto byte = static_cast<unsigned>(random_());
            data += kDigits[byte >> 4 & 15];
            data += kDigits[byte & 15];
            if (n + 1 < count && form != 2) {
                data += u',';
                if (form == 0 && n % 25 == 24) {
                    data += u"\\" + end + u"  ";
                }
            }
        }
        units_.replace(colon + 1, all[last].end - (colon + 1), data + end);
        return true;
    }

    // Pads a line so that one of its characters falls just before, at or just after the cut.
    // The padding goes at a place of the same kind as the chosen character where that keeps the
    // line's meaning: inside a key's path or a value's name, or among a hex value's pairs.
    bool stretch_to_cut() {
        auto all = lines();
        if (all.empty()) {
            return false;
        }
        const LineSpan line = all[below(all.size())];
        std::size_t visible = visible_end(units_, line);
        if (visible == line.begin) {
            return false;
        }
        std::size_t length = visible - line.begin;
        std::size_t target = line.begin + interesting_position(line.begin, visible);
        // The chosen character, or the line end, goes to this offset from the line's start.
        std::size_t offset = kCut - 2 + below(5);
        std::size_t before = target - line.begin;
        if (before >= offset) {
            return false;
        }
        std::size_t padding = offset - before;
        if (length + padding > 3 * kCut) {
            return false;
        }
        std::size_t at = line.begin + 1;
        char16_t fill = u'a';
        std::size_t colon = units_.find(u':', line.begin);
        if (colon < target && below(2) == 0) {
            at = colon + 1;
            fill = u'0';
        } else if (target == line.begin) {
            at = line.begin;
            fill = u' ';
        }
        units_.insert(at, padding, fill);
        return true;
    }

    // An offset into [begin, end) of a character that the reader looks at, or of any.
    std::size_t interesting_position(std::size_t begin, std::size_t end) {
        static const std::u16string_view kMarks = u":\"=[]\\,@";
        std::vector<std::size_t> marks;
        for (std::size_t i = begin; i < end; ++i) {
            if (kMarks.find(units_[i]) != kMarks.npos) {
                marks.push_back(i - begin);
            }
        }
        if (!marks.empty() && below(4) != 0) {
            return marks[below(marks.size())];
        }
        return below(end - begin + 1);
    }

    bool toggle_backslash() {
        auto all = lines();
        if (all.empty()) {
            return false;
        }
        const LineSpan &line = all[below(all.size())];
        std::size_t visible = visible_end(units_, line);
        if (visible > line.begin && units_[visible - 1] == u'\\') {
            units_.erase(visible - 1, 1);
        } else {
            units_.insert(visible, 1, u'\\');
        }
        return true;
    }

    // One unit the reader gives a meaning, anywhere or at a line's end.
    bool insert_special() {
        static const char16_t kSpecial[] = {0,    u'\r', 0x1A, u'\n', u'"',  u'\\', u'[',
                                            u']', u'=',  u':', u',',  u'@',  0xD800, 0xDC00,
                                            0xE9, 0x20AC};
        char16_t unit = kSpecial[below(sizeof kSpecial / sizeof kSpecial[0])];
        if (!text_.utf16) {
            unit &= 0xFF;
        }
        auto all = lines();
        std::size_t at = below(units_.size() + 1);
        if (!all.empty() && below(2) == 0) {
            at = visible_end(units_, all[below(all.size())]);
        }
        units_.insert(at, 1, unit);
        return true;
    }

    // A two-byte character of a double-byte code page whose second byte is one the reader gives
    // a meaning in ASCII (a backslash, a bracket, '@'), or a lead byte before a byte that cannot
    // follow it; in UTF-16LE, such a character's unit.
    bool insert_double_byte() {
        static const unsigned char kLeads[] = {0x81, 0x8F, 0x95, 0x9F, 0xA5, 0xE0, 0xFC, 0xFE};
        static const unsigned char kSeconds[] = {'\\', '[', ']', '@', 0x7F, 0xA1, '"', '='};
        static const char16_t kWide[] = {0x8868, 0x30BD, 0x529F, 0x8A31, 0x4E48, 0x4E57};
        std::u16string character;
        if (text_.utf16) {
            character = kWide[below(sizeof kWide / sizeof kWide[0])];
        } else {
            character += kLeads[below(sizeof kLeads)];
            character += kSeconds[below(sizeof kSeconds)];
        }
        auto all = lines();
        std::size_t at = below(units_.size() + 1);
        if (!all.empty() && below(2) == 0) {
            // Right before a line's closing quotation mark, bracket or backslash, if it has one.
            const LineSpan &line = all[below(all.size())];
            at = visible_end(units_, line);
            if (at > line.begin) {
                --at;
            }
        }
        units_.insert(at, character);
        return true;
    }

    // CR LF becomes LF, or LF CR LF, for one line or for all.
    bool toggle_line_end() {
        bool every = below(4) == 0;
        auto all = lines();
        std::size_t only = below(all.size());
        for (std::size_t i = all.size(); i-- > 0;) {
            if (!every && i != only) {
                continue;
            }
            const LineSpan &line = all[i];
            if (line.end == line.begin || units_[line.end - 1] != u'\n') {
                continue;
            }
            if (line.end - line.begin >= 2 && units_[line.end - 2] == u'\r') {
                units_.erase(line.end - 2, 1);
            } else {
                units_.insert(line.end - 1, 1, u'\r');
            }
        }
        return !all.empty();
    }

    // A run of lines of a well-formed or mangled generated export, in its own encoding's
    // units, or now and then the whole of it in place of the input.
    bool insert_generated() {
        const ExportText &other = generated_export(below(kGeneratedCount));
        if (below(8) == 0) {
            text_ = other;
            return true;
        }
        auto theirs = lines_of(other.units);
        if (theirs.empty()) {
            return false;
        }
        std::size_t first = below(theirs.size());
        std::size_t last = std::min(theirs.size() - 1, first + below(10));
        std::u16string run = line_run(other.units, theirs, first, last + 1);
        auto all = lines();
        std::size_t at = all.empty() ? 0 : all[below(all.size())].begin;
        units_.insert(at, run);
        return true;
    }

    ExportText &text_;
    std::u16string &units_;
    std::minstd_rand random_;
};

std::size_t put(const std::string &bytes, std::uint8_t *out, std::size_t maxSize) {
    std::size_t size = std::min(bytes.size(), maxSize);
    std::memcpy(out, bytes.data(), size);
    return size;
}

} // namespace
} // namespace kzq_fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    using namespace kzq_fuzz;
    std::minstd_rand random(seed);
    if (random() % 3 == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    ExportText text = ExportText::from_bytes(std::string(reinterpret_cast<char *>(data), size));
    Mutator mutator(text, static_cast<unsigned>(random()));
    bool changed = false;
    for (std::size_t n = 1 + mutator.below(3); n > 0; --n) {
        changed = mutator.mutate_once() || changed;
    }
    if (!changed) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    return put(text.bytes(), data, maxSize);
}

// Joins the first lines of one input with the last lines of another, or puts a run of the
// other's lines into the first, in the first one's encoding.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t *data1, std::size_t size1,
                                                 const std::uint8_t *data2, std::size_t size2,
                                                 std::uint8_t *out, std::size_t maxOutSize,
                                                 unsigned int seed) {
    using namespace kzq_fuzz;
    std::minstd_rand random(seed);
    ExportText first =
        ExportText::from_bytes(std::string(reinterpret_cast<const char *>(data1), size1));
    ExportText second =
        ExportText::from_bytes(std::string(reinterpret_cast<const char *>(data2), size2));
    const std::vector<LineSpan> firstLines = lines_of(first.units);
    const std::vector<LineSpan> secondLines = lines_of(second.units);
    std::size_t cut = random() % (firstLines.size() + 1);
    std::size_t from = random() % (secondLines.size() + 1);
    std::size_t to = random() % 2 == 0 ? secondLines.size() : from + random() % 12;
    std::u16string joined = line_run(first.units, firstLines, 0, cut) +
                            line_run(second.units, secondLines, from, to);
    if (to != secondLines.size()) {
        joined += line_run(first.units, firstLines, cut, firstLines.size());
    }
    first.units = std::move(joined);
    return put(first.bytes(), out, maxOutSize);
}
