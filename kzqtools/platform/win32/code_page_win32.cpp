#include "platform/code_page.h"

#include <windows.h>

namespace kzq {
namespace {

// The ANSI code page's lead-byte ranges, as pairs of first and last byte ending with a zero pair.
LeadBytes read_ansi_lead_bytes() {
    LeadBytes leads;
    CPINFO info;
    if (GetCPInfo(CP_ACP, &info)) {
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
            leads.add_range(info.LeadByte[i], info.LeadByte[i + 1]);
        }
    }
    return leads;
}

} // namespace

LeadBytes system_lead_bytes() { return read_ansi_lead_bytes(); }

std::size_t narrow_from_utf16(const char16_t *units, std::size_t count, char *out) {
    if (count == 0) {
        return 0;
    }
    // No best-fit mapping: a look-alike such as a full-width quotation mark must not turn into
    // a character that the reader gives a meaning. Such characters become the default '?'.
    // Some code pages (the UTF ones among them) take no flags: they convert without.
    auto convert = [&](DWORD flags) {
        return WideCharToMultiByte(CP_ACP, flags, reinterpret_cast<const wchar_t *>(units),
                                   static_cast<int>(count), out,
                                   static_cast<int>(count * kMaxBytesPerUtf16Unit), nullptr,
                                   nullptr);
    };
    int written = convert(WC_NO_BEST_FIT_CHARS);
    if (written == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        written = convert(0);
    }
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

std::size_t widen_to_utf16(const char *text, std::size_t length, char16_t *out) {
    if (length == 0) {
        return 0;
    }
    // No flags: a byte that the code page does not define becomes its default character, as
    // the registry editor's own conversion makes it.
    int written = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length),
                                      reinterpret_cast<wchar_t *>(out), static_cast<int>(length));
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

} // namespace kzq
