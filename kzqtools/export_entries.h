// Reads an export's entries as the registry editor imports them, for the entry API: which key
// it creates, deletes or writes values into, and which lines it does not act on. Texts are
// UTF-16, of any length; the bytes of a value are those the editor hands the registry.
#ifndef KZQ_EXPORT_ENTRIES_H
#define KZQ_EXPORT_ENTRIES_H

#include "export_lines.h"
#include "growing_buffer.h"
#include "kzqtools.h"
#include "platform/memory.h"

#include <cstddef>
#include <cstdint>

namespace kzq {

// One entry, with the meanings of KZQRegEntry's fields. Its pointers stay valid until the next
// call of the reader that filled it.
struct ExportEntry {
    std::uint32_t kind = 0;
    std::uint32_t root = KZQ_ROOT_NONE;
    const char16_t *path = nullptr;
    std::size_t pathLength = 0;
    const char16_t *name = nullptr;
    std::size_t nameLength = 0;
    std::uint32_t type = 0;
    const unsigned char *data = nullptr;
    std::size_t dataBytes = 0;
    std::uint32_t line = 0;
    std::uint32_t flags = 0;
};

class ExportEntries {
public:
    ExportEntries(ByteSource &bytes, Memory &memory);

    // Reads the header. Returns KZQ_SUCCESS, KZQ_ERR_NOT_AN_EXPORT, KZQ_ERR_FILE_READ or
    // KZQ_ERR_NO_MEMORY.
    kzq_result_t start();

    // Reads lines until one gives an entry. Returns KZQ_SUCCESS, KZQ_END_OF_FILE,
    // KZQ_ERR_FILE_READ (and so on every later call) or KZQ_ERR_NO_MEMORY (the entry that did
    // not fit is skipped).
    kzq_result_t next(ExportEntry &entry);

private:
    enum class Outcome { Entry, Nothing, Failed };

    Outcome read_line(UnitLine &line, ExportEntry &entry);
    Outcome read_old_format_line(UnitLine &line, ExportEntry &entry);
    Outcome read_key(char16_t *text, const UnitLine &line, ExportEntry &entry);
    Outcome read_value(char16_t *rest, const char16_t *name, std::size_t nameLength,
                       UnitLine &line, ExportEntry &entry);
    Outcome read_string(char16_t *text, const char16_t *end, ExportEntry &entry);
    Outcome read_dword(char16_t *text, ExportEntry &entry);
    Outcome read_hex(char16_t *text, std::uint32_t type, ExportEntry &entry);
    bool prepare_text(std::uint32_t type, ExportEntry &entry);
    bool set_key(std::uint32_t root, const char16_t *path, std::size_t length);
    Outcome value_entry(std::uint32_t kind, const char16_t *name, std::size_t nameLength,
                        ExportEntry &entry);
    void malformed(ExportEntry &entry, std::uint32_t flags = 0);
    kzq_result_t failure(ReadStatus status);

    ExportLines lines_;
    GrowingBuffer<char16_t> path_; // the open key's path
    GrowingBuffer<char16_t> name_; // the value's name
    GrowingBuffer<unsigned char> data_;
    GrowingBuffer<unsigned char> widened_; // an 8-bit file's text bytes widened, then swapped in
    std::size_t dataBytes_ = 0;
    bool keyOpen_ = false;
    std::uint32_t root_ = KZQ_ROOT_NONE;
    std::size_t pathLength_ = 0;
    bool oldFormat_ = false;
    bool valueDue_ = false; // the old format's value follows the key just delivered
    std::uint32_t dueLine_ = 0;
    std::uint32_t dueFlags_ = 0;
    kzq_result_t stuck_ = KZQ_SUCCESS; // the end, or a failed read, that every call returns now
};

} // namespace kzq

#endif
