// Registry exports made up from a seed for the entry API's tests, beside export_generator.h's for
// the four exports: every character (Cyrillic, Greek, CJK, Hangul, emoji as surrogate pairs),
// lines past 4094 characters, hex values past 4096 bytes, and the forms that the registry
// editor reads but does not write. A shape, a seed and an index give one file, the same on every
// platform and in every run.
#ifndef KZQ_ENTRY_EXPORT_GENERATOR_H
#define KZQ_ENTRY_EXPORT_GENERATOR_H

#include <cstdint>
#include <string>

namespace kzq_reference {

enum class EntryShape {
    // As the editor writes exports and as people edit them: REGEDIT4 or Version 5.00, 8-bit or
    // UTF-16LE, CR LF, LF, lone CR or mixed line ends; keys of every root, deep and sometimes
    // longer than 4094 characters, roots in lower case, key and value deletions (now and then
    // of a root, where the editor stops); default values; names and texts with every escape;
    // long texts; dwords of 1 to 8 digits; hex values of every type up to 12,000 bytes, wrapped
    // at 80 columns as the editor wraps them, unwrapped, or wrapped anyhow with comments and
    // blank lines between their lines; blanks around '=' and before lines, a blank after a
    // closing quotation mark, ';' comments after values and after '\', comment lines; and in
    // a few files the old "REGEDIT" format.
    Edited,
    // Edited files mangled: lines cut, joined, duplicated and dropped, characters spliced in
    // (zero characters, brackets, quotation marks, backslashes, '=', ';', '#', line ends, bytes
    // that are no UTF-8, lone surrogates), the file cut short, now and then its header spoiled,
    // and in UTF-16LE an odd last byte.
    Mangled,
    // Only forms that the four exports read as the entry API does: REGEDIT4 or Version 5.00,
    // CR LF or LF, keys of every root in capitals without brackets in their paths, no
    // deletions, names and texts with no escapes but \\ and \", strings, dwords of 8 digits,
    // hex values up to 4096 bytes as the editor wraps them (or on one line when short), hex(2)
    // and hex(7) texts ending in a zero, comment lines and empty lines between entries. Lines
    // stay far below 4094 bytes.
    Shared,
};

// What the 8-bit texts of the platform are, and so what an 8-bit file may hold beyond ASCII:
// UTF-8 on Linux; on Windows, the ANSI code page, in which only ASCII is sure. Shared files keep
// to ASCII in UTF-16LE too where the 8-bit texts are not UTF-8, as the four exports hand out
// their texts in the code page.
enum class EightBitText { Ascii, Utf8 };

struct GeneratedEntryExport {
    std::string bytes;
    std::string description; // the encoding, header, line ends and the forms the file holds
};

GeneratedEntryExport generate_entry_export(EntryShape shape, std::uint64_t seed,
                                           std::uint64_t index, EightBitText eightBit);

} // namespace kzq_reference

#endif
