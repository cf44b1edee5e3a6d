/*
 * Converts raw input bytes into code units and back without losing any byte, and splits units into
 * lines. from_bytes treats input that starts with FF FE as UTF-16LE: it pairs the bytes after the
 * mark low byte first and keeps a trailing odd byte aside. Any other input becomes one unit per
 * byte. bytes() reverses either form. lines_of and visible_end work on whatever units they are
 * given.
 */
#include "export_text.h"

namespace kzq_fuzz {

ExportText ExportText::from_bytes(const std::string &bytes) {
    ExportText text;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        text.utf16 = true;
        // Integer division leaves out a trailing odd byte; 7 bytes give the mark, 2 units from
        // bytes 2 to 5, and byte 6 in oddLast.
        text.units.resize((bytes.size() - 2) / 2);
        for (std::size_t k = 0; k < text.units.size(); ++k) {
            // Low byte first: bytes 0x41 0x00 make unit 0x0041.
            text.units[k] = static_cast<char16_t>(byte(2 + 2 * k) | byte(3 + 2 * k) << 8);
        }
        if (bytes.size() % 2 != 0) {
            text.oddByte = true;
            text.oddLast = bytes.back();
        }
        return text;
    }
    text.units.resize(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        text.units[k] = byte(k);
    }
    return text;
}

std::string ExportText::bytes() const {
    if (!utf16) {
        std::string out(units.size(), '\0');
        for (std::size_t k = 0; k < units.size(); ++k) {
            // In the 8-bit form only the low byte of each unit is written, so any unit above 255
            // loses its high byte here.
            out[k] = static_cast<char>(units[k] & 0xFF);
        }
        return out;
    }
    // The mark, two bytes per unit, and one more byte when an odd byte was kept.
    std::string out(2 + 2 * units.size() + (oddByte ? 1 : 0), '\0');
    out[0] = '\xFF';
    out[1] = '\xFE';
    for (std::size_t k = 0; k < units.size(); ++k) {
        out[2 + 2 * k] = static_cast<char>(units[k] & 0xFF);
        out[3 + 2 * k] = static_cast<char>(units[k] >> 8);
    }
    if (oddByte) {
        out.back() = oddLast;
    }
    return out;
}

void ExportText::switch_encoding() {
    // Each unit of 8-bit text is already 0 to 255, so it serves as a UTF-16 unit unchanged;
    // bytes() then adds the mark.
    if (!utf16) {
        utf16 = true;
        return;
    }
    std::u16string narrow;
    for (char16_t u : units) {
        // Each UTF-8 byte becomes one unit of the 8-bit form; unit 0x00E9 gives 0xC0|3 = 0xC3 and
        // 0x80|0x29 = 0xA9.
        auto unit = [&](unsigned b) { narrow += static_cast<char16_t>(b & 0xFF); };
        if (u < 0x80) {
            unit(u);
        } else if (u < 0x800) {
            unit(0xC0 | u >> 6);
            unit(0x80 | (u & 0x3F));
        } else {
            unit(0xE0 | u >> 12);
            unit(0x80 | (u >> 6 & 0x3F));
            unit(0x80 | (u & 0x3F));
        }
    }
    units = narrow;
    utf16 = false;
    // The 8-bit form has no byte pairs, so a kept odd byte is dropped.
    oddByte = false;
}

std::vector<LineSpan> lines_of(const std::u16string &units) {
    std::vector<LineSpan> lines;
    std::size_t begin = 0;
    while (begin < units.size()) {
        std::size_t feed = units.find(u'\n', begin);
        // A last line without a line feed runs to the units' end; empty units give no lines at
        // all.
        std::size_t end = feed == std::u16string::npos ? units.size() : feed + 1;
        lines.push_back({begin, end});
        begin = end;
    }
    return lines;
}

std::size_t visible_end(const std::u16string &units, const LineSpan &line) {
    std::size_t end = line.end;
    if (end > line.begin && units[end - 1] == u'\n') {
        --end;
        // A CR is dropped only right before the line feed; a CR at the end of a line that has no
        // feed stays visible.
        if (end > line.begin && units[end - 1] == u'\r') {
            --end;
        }
    }
    return end;
}

} // namespace kzq_fuzz
