// A second, independent reading of registry exports as the registry editor imports them, for the
// tests of the entry API (KZQRegFileOpenW, KZQRegFileNext) only. It is written for plainness, not
// speed: the whole file is held in memory, split into lines, and each line is read by an obvious
// loop over its UTF-16 characters. It shares no code with the library, only the public header's
// numbers, so that a fault in one is not copied into the other.
#ifndef KZQ_REFERENCE_ENTRIES_H
#define KZQ_REFERENCE_ENTRIES_H

#include "kzqtools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kzq_reference {

// One entry as KZQRegFileNext hands it out; the texts without their terminating zero.
struct EditorEntry {
    std::uint32_t kind = 0;
    std::uint32_t root = KZQ_ROOT_NONE;
    std::u16string path;
    std::u16string name;
    std::uint32_t type = 0;
    std::string data;
    std::uint32_t line = 0;
    std::uint32_t flags = 0;
};

bool operator==(const EditorEntry &a, const EditorEntry &b);
inline bool operator!=(const EditorEntry &a, const EditorEntry &b) { return !(a == b); }

struct EditorReading {
    // False where the file starts with no header that the editor accepts: the open is refused
    // with KZQ_ERR_NOT_AN_EXPORT.
    bool accepted = false;
    std::vector<EditorEntry> entries;
};

// Every entry of a file, in the order in which KZQRegFileNext delivers them.
EditorReading read_editor_entries(const std::string &fileBytes);

// An 8-bit text of an export in UTF-16: from the ANSI code page on Windows, from UTF-8 on Linux,
// where each maximal part of an ill-formed sequence becomes one U+FFFD.
std::u16string widen_text(const std::string &bytes);

// An entry in one line of ASCII, for the messages of a failed comparison.
std::string describe_entry(const EditorEntry &entry);

} // namespace kzq_reference

#endif
