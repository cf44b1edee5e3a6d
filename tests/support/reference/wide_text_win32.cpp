#include "reference_entries.h"

#include <windows.h>

namespace kzq_reference {

// On Windows the 8-bit texts are in the ANSI code page, and the platform's own conversion, as the
// registry editor calls it, is the authority on which bytes become which character.
std::u16string widen_text(const std::string &bytes) {
    if (bytes.empty()) {
        return {};
    }
    int count = static_cast<int>(bytes.size());
    int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, reinterpret_cast<wchar_t *>(out.data()),
                        size);
    return out;
}

} // namespace kzq_reference
