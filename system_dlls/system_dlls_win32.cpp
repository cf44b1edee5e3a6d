#include "system_dlls.h"

#include <cstring>

namespace kzq {

HMODULE load_system_dll(const char *fileName) {
    char path[MAX_PATH];
    UINT folderLength = GetSystemDirectoryA(path, MAX_PATH);
    std::size_t nameLength = std::strlen(fileName);
    // A length of MAX_PATH or more is the room the folder's name would need: it did not fit.
    if (folderLength == 0 || folderLength + 1 + nameLength >= MAX_PATH) {
        if (folderLength != 0) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        }
        return nullptr;
    }
    path[folderLength] = '\\';
    std::memcpy(path + folderLength + 1, fileName, nameLength + 1);
    // With the altered search path, the DLL's own imports are looked for in its folder, the
    // system folder, where the program's folder would otherwise come first.
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace kzq
