// Registry exports made up from a seed, for the benchmark, the differential test and the fuzz
// target's starting points. A seed and an index give one file, the same on every platform and
// in every run, so a file that shows a disagreement is made again from the two numbers alone.
#ifndef KZQ_EXPORT_GENERATOR_H
#define KZQ_EXPORT_GENERATOR_H

#include <cstdint>
#include <string>

namespace kzq_reference {

enum class Shape {
    // As the registry editor exports a whole system: about 31% keys, 47% strings, 19% dwords,
    // 3% hex values of every kind, a few deletions and default values; 70 to 85 bytes an entry
    // in the 8-bit form. Deep key paths, escapes, some long strings, binaries of several
    // kilobytes now and then. Version 5.00, CR LF.
    RealShaped,
    // Keys each with a fixed set of values: strings with escapes, dwords, a binary of a few
    // bytes to kilobytes, sometimes hex(2) and hex(7); about 200 bytes an entry. Version 5.00,
    // CR LF.
    Typical,
    // Mostly binary values of hundreds of bytes to several kilobytes. Version 5.00, CR LF.
    HexHeavy,
    // REGEDIT4 or Version 5.00 headers; 8-bit, UTF-8 with or without its byte order mark, or
    // UTF-16LE; CR LF or LF; keys with deep paths and deletions; strings with escapes and
    // default values; dwords over the full range; hex, hex(2), hex(7) and other hex(N) values of
    // 0 to 10,000 bytes wrapped at 80 columns; and value deletions.
    WellFormed,
    // Well-formed files mangled: bytes spliced in (zero bytes, Ctrl-Z, lone carriage returns,
    // brackets, quotation marks, backslashes, '"='), lines cut or joined, lines of about 4094
    // characters, hex values of about 4096 bytes, and in UTF-16 lone surrogates and an odd last
    // byte.
    Mangled,
};

// The encodings of the first three shapes. Either gives the same entries for one seed.
enum class Encoding {
    Bytes,   // 8-bit text (UTF-8 where a character is not ASCII)
    Utf16le, // a byte order mark, then UTF-16LE, as the registry editor writes by default
};

struct GeneratedExport {
    std::string bytes;
    std::string description; // how it was made: shape, encoding, line ends, what was mangled
    bool mangled = false;
};

// The differential test's mix: 40% WellFormed, 60% Mangled. With a double-byte `codePage` (932,
// 936 or 950), names, key paths and texts use characters of that code page, many of whose second
// bytes are backslashes and brackets in ASCII, and 8-bit files hold them in its bytes; 0 for
// none.
GeneratedExport generate_export(std::uint64_t seed, std::uint64_t index, int codePage = 0);

// One file of `shape`. Of the first three shapes it is 2 to 32 KiB of 8-bit text, in either
// encoding as the seed and index choose.
GeneratedExport generate_export(Shape shape, std::uint64_t seed, std::uint64_t index);

// Writes an export of RealShaped, Typical or HexHeavy to `path`: at least `textBytes` bytes of
// its 8-bit text, ending with a whole key, in `encoding`. The same shape, seed and size give the
// same entries in either encoding. Returns false when the file cannot be written or the shape
// is of the other two.
bool write_export(const std::string &path, Shape shape, Encoding encoding, std::uint64_t seed,
                  std::uint64_t textBytes);

} // namespace kzq_reference

#endif
