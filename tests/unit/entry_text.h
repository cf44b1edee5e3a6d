// The entry API's entries as one line of text each, for tables of expected entries: the kind,
// the line, the key, the name, the type and the data, then the flags.
//   "2 key HKCU\\Software\\A"
//   "3 value HKCU\\Software\\A \"name\" 1 \"text\""          (text types: UTF-8 between quotes)
//   "4 value HKCU\\Software\\A \"\" 3 01 02 ff"              (other types: hex bytes)
//   "5 malformed no-key"
#ifndef KZQ_TESTS_ENTRY_TEXT_H
#define KZQ_TESTS_ENTRY_TEXT_H

#include "kzqtools.h"

#include <string>

namespace kzq_test {

// UTF-16 as UTF-8; a lone surrogate as "\\u" and four hex digits.
std::string utf8_of(const kzq_char16_t *units, std::size_t count);

std::string entry_text(const KZQRegEntry &entry);

} // namespace kzq_test

#endif
