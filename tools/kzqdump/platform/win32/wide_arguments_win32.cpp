#include "wide_arguments.h"

#include "utf16_text.h"

#include <cwchar>

// The C run-time's own splitter, which the start-up code of a wmain() program calls: MSVCRT
// exports it from Windows 2000 on, and it follows the very rules that split the ANSI command
// line for main(), so that the UTF-16 arguments stand where the ANSI ones do.
extern "C" {
struct kzq_crt_startupinfo {
    int newmode;
};
__declspec(dllimport) void __cdecl __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env,
                                                 int expandWildcards, kzq_crt_startupinfo *info);
}

namespace kzqdump {

static_assert(sizeof(wchar_t) == sizeof(kzq_char16_t), "wchar_t is a UTF-16 unit on Windows");

bool WideArguments::read() {
    int argc = 0;
    wchar_t **argv = nullptr;
    wchar_t **environment = nullptr;
    kzq_crt_startupinfo info{0};
    // Like main()'s arguments, with no wildcards expanded. Not every version of MSVCRT returns a
    // status, so only the arguments tell whether the split worked.
    __wgetmainargs(&argc, &argv, &environment, 0, &info);
    if (argc < 1 || argv == nullptr) {
        return false;
    }
    for (int i = 0; i < argc; ++i) {
        wide_.push_back(argv[i]);
        utf8_.push_back(utf16_to_utf8(reinterpret_cast<const kzq_char16_t *>(argv[i]),
                                      std::wcslen(argv[i]),
                                      [](std::string &out, const Character &c) {
                                          if (!c.unpaired) {
                                              return false;
                                          }
                                          append_utf8(out, 0xFFFD);
                                          return true;
                                      }));
    }
    for (std::string &argument : utf8_) {
        pointers_.push_back(&argument[0]);
    }
    pointers_.push_back(nullptr);
    return true;
}

} // namespace kzqdump
