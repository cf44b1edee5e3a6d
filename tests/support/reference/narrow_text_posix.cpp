#include "reference_reader.h"
#include "utf8_append.h"

namespace kzq_reference {

// UTF-8 has no lead bytes: a byte after a character's first is 0x80 or above.
LeadSet system_lead_set() { return {}; }

// On Linux the 8-bit texts are UTF-8.
std::string narrow_text(const std::u16string &units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        append_utf8(out, c);
    }
    return out;
}

} // namespace kzq_reference
