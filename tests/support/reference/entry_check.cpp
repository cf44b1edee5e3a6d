/*
 * Checks the library's entry API against the reference reading of an export. read_api_entries
 * opens a file by its UTF-8 path, calls next until it has seen the end twice, converts each entry
 * into the reference's EditorEntry form and records the first breach of the call contract as a
 * problem text. compare_entries_with_reference reads the same bytes with the reference first and
 * uses its entry count as the limit for the library's reading. It then reports the first position
 * where the two lists differ, or where the two disagree on accepting the file. An empty result
 * means agreement.
 */
#include "entry_check.h"

#include <cstdio>
#include <cstring>

namespace kzq_reference {
namespace {

// Always eight upper-case digits, for example 5 gives 0x00000005, so result codes line up in
// messages.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// A text of the entry, which must be there and end in a zero unit.
std::u16string text_of(const kzq_char16_t *units, kzq_uint32_t length, const char *what,
                       std::string &problem) {
    if (units == nullptr) {
        problem += std::string(what) + " is null; ";
        return {};
    }
    // Reads the unit just past the text, so the library must supply `length` + 1 readable units; a
    // missing zero is reported, but the text is still returned.
    if (units[length] != 0) {
        problem += std::string(what) + " has no zero after its " + std::to_string(length) +
                   " units; ";
    }
    // The zero itself is left out, so the text holds exactly `length` units.
    return std::u16string(units, units + length);
}

} // namespace

EditorEntry entry_from_api(const KZQRegEntry &entry, std::string &problem) {
    EditorEntry out;
    out.kind = entry.kind;
    out.root = entry.root;
    out.path = text_of(entry.path, entry.pathLength, "path", problem);
    out.name = text_of(entry.name, entry.nameLength, "name", problem);
    out.type = entry.type;
    // Data is only copied when there are bytes; zero bytes with a null pointer is accepted and
    // gives empty data.
    if (entry.dataBytes > 0 && entry.data == nullptr) {
        problem += "data is null with " + std::to_string(entry.dataBytes) + " bytes; ";
    } else if (entry.dataBytes > 0) {
        out.data.assign(reinterpret_cast<const char *>(entry.data), entry.dataBytes);
    }
    out.line = entry.line;
    out.flags = entry.flags;
    // The caller set `size` before the call, so any other value means the library overwrote it.
    if (entry.size != sizeof entry) {
        problem += "size changed to " + std::to_string(entry.size) + "; ";
    }
    return out;
}

ApiReading read_api_entries(const kzq_host::EntryExports &exports, const std::string &path,
                            std::size_t limit) {
    ApiReading reading;
    // The handle starts out as a non-null pointer to this local, so a failed open that leaves it
    // untouched is caught as a leftover handle; it is never dereferenced.
    int sentinel = 0;
    auto *file = reinterpret_cast<KZQRegFile *>(&sentinel);
    reading.opened = exports.openUtf8(path.c_str(), &file);
    if (reading.opened != KZQ_SUCCESS) {
        if (file != nullptr) {
            reading.problem = "the failed open left a handle";
        }
        return reading;
    }
    // On success a handle must have been written; a null one ends the reading without a close.
    if (file == nullptr) {
        reading.problem = "the open succeeded without a handle";
        return reading;
    }
    // `endCalls` only counts end-of-file results, so the loop stops after the second of them or at
    // the first problem.
    for (int endCalls = 0; endCalls < 2;) {
        // A pattern in every byte, so that a call that fails shows whether it wrote anything.
        KZQRegEntry entry;
        // Filled before every call, so that an entry left by an earlier call cannot hide a write.
        std::memset(&entry, 0xA5, sizeof entry);
        // Set after the fill, so the library sees the true struct size rather than the pattern.
        entry.size = sizeof entry;
        const KZQRegEntry before = entry;
        kzq_result_t result = exports.next(file, &entry);
        if (result == KZQ_SUCCESS) {
            std::string problem;
            reading.entries.push_back(entry_from_api(entry, problem));
            if (!problem.empty()) {
                reading.problem =
                    "entry " + std::to_string(reading.entries.size()) + ": " + problem;
                break;
            }
            // The check comes after the push, so the reading holds limit + 1 entries when it stops
            // here, and the extra one shows up in the comparison.
            if (reading.entries.size() > limit) {
                reading.problem = "more than " + std::to_string(limit) + " entries";
                break;
            }
            continue;
        }
        // Any result other than success or end of file ends the reading, and the count of entries
        // read so far is kept for the message.
        if (result != KZQ_END_OF_FILE) {
            reading.problem = "next returned " + hex(result) + " after " +
                              std::to_string(reading.entries.size()) + " entries";
            break;
        }
        // At the end, the entry must match the byte copy taken before the call, pattern and size
        // alike.
        if (std::memcmp(&entry, &before, sizeof entry) != 0) {
            reading.problem = "the end of the file wrote into the entry";
            break;
        }
        ++endCalls;
    }
    // Reached on every path after a successful open with a handle, including a break out of the
    // loop, so each such file is closed exactly once.
    if (kzq_result_t closed = exports.close(file); closed != KZQ_SUCCESS) {
        // A close failure is added after any earlier problem rather than replacing it.
        reading.problem += (reading.problem.empty() ? "close: " : "; close: ") + hex(closed);
    }
    return reading;
}

std::string compare_entries_with_reference(const kzq_host::EntryExports &exports,
                                           const std::string &path, const std::string &fileBytes) {
    // The reference reads the bytes passed in, while the library reads the file at `path`; the
    // caller must keep the two the same.
    EditorReading expected = read_editor_entries(fileBytes);
    // With the reference's count as the limit, a library that yields extra entries is stopped one
    // entry past it.
    ApiReading got = read_api_entries(exports, path, expected.entries.size());
    if (!expected.accepted) {
        // A refusal with KZQ_ERR_NOT_AN_EXPORT passes, and the result is then only any problem
        // from the open, such as a leftover handle.
        return got.opened == KZQ_ERR_NOT_AN_EXPORT
                   ? got.problem
                   : "open: the reference refuses the file, the library returned " +
                         hex(got.opened);
    }
    if (got.opened != KZQ_SUCCESS) {
        return "open: the reference takes the file, the library returned " + hex(got.opened);
    }
    std::size_t count = expected.entries.size();
    // Runs to the longer of the two lists, so an entry on only one side is reported as "no entry"
    // on the other.
    for (std::size_t i = 0; i < count || i < got.entries.size(); ++i) {
        const EditorEntry *reference = i < count ? &expected.entries[i] : nullptr;
        const EditorEntry *library = i < got.entries.size() ? &got.entries[i] : nullptr;
        if (reference != nullptr && library != nullptr && *reference == *library) {
            continue;
        }
        // Entries are numbered from 1 for the message; a problem from the reading is added, since
        // it may explain where the library stopped.
        return "entry " + std::to_string(i + 1) + " of " + std::to_string(count) +
               "\n  reference: " + (reference ? describe_entry(*reference) : "no entry") +
               "\n  library:   " + (library ? describe_entry(*library) : "no entry") +
               (got.problem.empty() ? "" : "\n  then: " + got.problem);
    }
    // All entries agree, so the result is empty unless the reading or the close recorded a
    // problem.
    return got.problem;
}

} // namespace kzq_reference
