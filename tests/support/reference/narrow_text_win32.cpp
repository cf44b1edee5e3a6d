#include "reference_reader.h"

#include <windows.h>

namespace kzq_reference {

// Asked byte by byte of the platform, not read from the code page's ranges as the library reads
// them.
LeadSet system_lead_set() {
    LeadSet leads;
    for (unsigned byte = 0; byte < 256; ++byte) {
        leads[byte] = IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0;
    }
    return leads;
}

// On Windows the 8-bit texts are in the ANSI code page, and the platform's own conversion is the
// authority on which character becomes which byte. Best-fit look-alikes are refused, so that a
// character the code page lacks becomes '?' rather than a quotation mark or a backslash.
std::string narrow_text(const std::u16string &units) {
    if (units.empty()) {
        return {};
    }
    auto wide = reinterpret_cast<const wchar_t *>(units.data());
    int count = static_cast<int>(units.size());
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int size = WideCharToMultiByte(CP_ACP, flags, wide, count, nullptr, 0, nullptr, nullptr);
    if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        size = WideCharToMultiByte(CP_ACP, flags, wide, count, nullptr, 0, nullptr, nullptr);
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide, count, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace kzq_reference
