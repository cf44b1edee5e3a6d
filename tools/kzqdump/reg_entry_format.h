// How kzqdump --entries prints what the entry API delivers: for people (tab-separated fields) or,
// with --json, one JSON object a line for scripts. Every character arrives in UTF-8.
#ifndef KZQDUMP_REG_ENTRY_FORMAT_H
#define KZQDUMP_REG_ENTRY_FORMAT_H

#include "kzqtools.h"

#include <string>

namespace kzqdump {

// Text form, one line each, every field always present:
//   KIND  LINE  ROOT  PATH  NAME  TYPE  DATA  FLAGS
// KIND, ROOT and FLAGS by the header's names (KZQ_ENTRY_VALUE, HKEY_CURRENT_USER,
// KZQ_FLAG_NO_KEY|KZQ_FLAG_ZERO_CHARACTER), "-" for no root and for no flag; TYPE as a number.
// DATA is "text:" and the text for a string type (1, 2, 7) whose bytes are whole UTF-16 units
// ending in a zero unit, that zero left out; otherwise "hex:" and the bytes as hex pairs. In
// texts a character below U+0020, from U+007F to U+009F, and '%' are written as %hh, and a
// surrogate without its partner as %uhhhh.
std::string format_reg_entry(const KZQRegEntry &entry);

// {"kind":..,"line":..,"root":..,"path":..,"name":..,"type":..,"data":"01ab",["text":..,]
//  "flags":[..]}: root null where there is none, data the bytes as hex pairs, text where the
// text form shows one. A character below U+0020 and a surrogate without its partner are
// written as \uhhhh.
std::string format_reg_entry_json(const KZQRegEntry &entry);

} // namespace kzqdump

#endif
