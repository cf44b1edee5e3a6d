/*
 * Holds fixed tables that pair characters with their two-byte forms in code pages 932, 936 and
 * 950, and looks them up. double_byte_characters picks a table by code page number and hands back
 * its length through `count`. double_byte_form builds on it, scanning the chosen table from the
 * start for one character. The tables are static arrays, so the returned pointers stay valid for
 * the whole run.
 */
#include "double_byte_characters.h"

namespace kzq_reference {
namespace {

// Each code page's forms, as Windows converts them.
const DoubleByteCharacter kJapanese[] = {
    {U'\x30BD', "\x83\x5C"}, // katakana so
    {U'\x8868', "\x95\x5C"}, {U'\x5341', "\x8F\x5C"}, {U'\x7533', "\x90\x5C"},
    {U'\x4E88', "\x97\x5C"}, {U'\x80FD', "\x94\x5C"}, {U'\x69CB', "\x8D\x5C"},
    {U'\x30BE', "\x83\x5D"}, {U'\x8EE2', "\x93\x5D"}, // second byte ']'
    {U'\x30FC', "\x81\x5B"}, {U'\x5145', "\x8F\x5B"}, // second byte '['
    {U'\x30A1', "\x83\x40"}, {U'\x9662', "\x89\x40"}, // second byte '@'
    {U'\x3042', "\x82\xA0"}, {U'\x65E5', "\x93\xFA"}, {U'\x672C', "\x96\x7B"},
};

const DoubleByteCharacter kSimplifiedChinese[] = {
    {U'\x4E57', "\x81\x5C"}, {U'\x6DFA', "\x9C\x5C"}, {U'\x64FB', "\x94\x5C"},
    {U'\x596C', "\x8A\x5C"}, {U'\x5861', "\x89\x5C"},
    {U'\x4E5A', "\x81\x5D"}, {U'\x4FD4', "\x82\x5D"}, {U'\x4E55', "\x81\x5B"},
    {U'\x4E02', "\x81\x40"}, {U'\x4E2D', "\xD6\xD0"}, {U'\x6587', "\xCE\xC4"},
    {U'\x6570', "\xCA\xFD"},
};

const DoubleByteCharacter kTraditionalChinese[] = {
    {U'\x529F', "\xA5\x5C"}, {U'\x8A31', "\xB3\x5C"}, {U'\x4E48', "\xA4\x5C"},
    {U'\x84CB', "\xBB\x5C"}, {U'\x9910', "\xC0\x5C"}, {U'\x6DDA', "\xB2\x5C"},
    {U'\x5305', "\xA5\x5D"}, {U'\x4E5F', "\xA4\x5D"}, {U'\x4E45', "\xA4\x5B"},
    {U'\x4E00', "\xA4\x40"}, {U'\x4E16', "\xA5\x40"}, {U'\x4E2D', "\xA4\xA4"},
    {U'\x6587', "\xA4\xE5"},
};

// Deduces the length N from the array type, so the count written is always the length of the table
// returned; `count` must point to writable storage.
template <std::size_t N>
const DoubleByteCharacter *table(const DoubleByteCharacter (&characters)[N], std::size_t *count) {
    *count = N;
    return characters;
}

} // namespace

const DoubleByteCharacter *double_byte_characters(int codePage, std::size_t *count) {
    switch (codePage) {
    case 932:
        return table(kJapanese, count);
    case 936:
        return table(kSimplifiedChinese, count);
    case 950:
        return table(kTraditionalChinese, count);
    // Any other code page gives null with a count of 0, so a caller that loops up to the count
    // does nothing.
    default:
        *count = 0;
        return nullptr;
    }
}

const char *double_byte_form(int codePage, char32_t c) {
    // Starts at 0 so that the loop stays correct even if the lookup returns without writing; it
    // always writes on the paths shown.
    std::size_t count = 0;
    const DoubleByteCharacter *characters = double_byte_characters(codePage, &count);
    // For an unknown code page the count is 0, so the loop does not run and the result is null,
    // the same as for a character absent from a known table.
    for (std::size_t i = 0; i < count; ++i) {
        // The first match wins, and the search is linear, which suits tables of a dozen or so
        // entries.
        if (characters[i].character == c) {
            return characters[i].bytes;
        }
    }
    return nullptr;
}

} // namespace kzq_reference
