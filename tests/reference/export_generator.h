// Registry exports made up from a seed, for holding the library against the reference reader.
// A seed and an index give one file, the same on every platform and in every run, so a file
// that shows a disagreement is made again from the two numbers alone.
#ifndef KZQ_EXPORT_GENERATOR_H
#define KZQ_EXPORT_GENERATOR_H

#include <cstdint>
#include <string>

namespace kzq_reference {

struct GeneratedExport {
    std::string bytes;
    std::string description; // how it was made: encoding, line ends, and what was mangled
    bool mangled = false;
};

// Some files are well formed, as the registry editor writes them: REGEDIT4 or Version 5.00
// headers; 8-bit, UTF-8 with or without its byte order mark, or UTF-16LE; CR LF or LF; keys with
// deep paths and deletions; strings with escapes and default values; dwords over the full range;
// hex, hex(2), hex(7) and other hex(N) values of 0 to 10,000 bytes wrapped at 80 columns; and
// value deletions. The others are such files mangled: bytes spliced in (zero bytes, Ctrl-Z, lone
// carriage returns, brackets, quotation marks, backslashes, '"='), lines cut or joined, lines of
// about 4094 characters, hex values of about 4096 bytes, and in UTF-16 lone surrogates and an
// odd last byte.
GeneratedExport generate_export(std::uint64_t seed, std::uint64_t index);

} // namespace kzq_reference

#endif
