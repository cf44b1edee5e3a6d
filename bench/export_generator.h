// Registry exports for the reading benchmark, generated the way the registry editor writes them.
#ifndef KZQ_BENCH_EXPORT_GENERATOR_H
#define KZQ_BENCH_EXPORT_GENERATOR_H

#include <cstdint>
#include <string>

namespace kzqbench {

enum class Content {
    Mixed,    // what a typical export holds: strings, dwords, hex values of every size
    HexHeavy, // mostly binary values of hundreds of bytes to several kilobytes
};

enum class Encoding {
    Bytes,   // 8-bit text (UTF-8 where a character is not ASCII)
    Utf16le, // a byte order mark, then UTF-16LE, as the registry editor writes by default
};

// Writes an export of `content` to `path`: at least `textBytes` bytes of its 8-bit text, ending
// with a whole key. The same content and size give the same text in either encoding, so the
// two files hold the same entries. Returns false when the file cannot be written.
bool generate_export(const std::string &path, Content content, Encoding encoding,
                     std::uint64_t textBytes);

} // namespace kzqbench

#endif
