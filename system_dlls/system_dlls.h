// How our images reach the system's DLLs that Windows does not map itself. Windows looks for a
// DLL named without a path in the program's own folder before the system folder, for all but
// its "known DLLs" (KERNEL32, ADVAPI32, MSVCRT and WS2_32 among them); a file of the same name
// placed beside a program or a host would run with its rights as soon as it is loaded. So our
// images import known DLLs only and load any other system DLL by its full path when needed.
#ifndef KZQ_SYSTEM_DLLS_H
#define KZQ_SYSTEM_DLLS_H

#include <windows.h>

namespace kzq {

// Loads the DLL `fileName` ("wsock32.dll") from the system folder by its full path. The DLLs
// that it imports itself are looked for in the system folder first, not in the program's
// folder. Null when it cannot be loaded; GetLastError() then says why. Free it with
// FreeLibrary.
HMODULE load_system_dll(const char *fileName);

// The address of the function `name` of a loaded DLL, as the function type Fn; null when the
// DLL lacks it.
template <typename Fn> Fn find_function(HMODULE module, const char *name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// For programs only, first thing at their start: takes the current folder out of the search
// for DLLs that are named without a path, for the whole process. A library must leave this to
// its host, whose search it would change.
void leave_current_folder_out_of_dll_search();

} // namespace kzq

#endif
