#include "module.h"

#include <windows.h>

#include <vector>

namespace kzq_host {

const char kLibraryFileName[] = "kzqtools.dll";

void *load_module() { return LoadLibraryA(kLibraryFileName); }

void *find_export(void *module, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void free_module(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }

std::string describe_module(void *module) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        return "kzqtools.dll (its file name is not known)";
    }
    std::string where = " (" + std::string(path, length) + ")";
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    std::vector<char> info(size);
    void *value = nullptr;
    UINT valueSize = 0;
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data()) ||
        !VerQueryValueA(info.data(), "\\", &value, &valueSize) ||
        valueSize < sizeof(VS_FIXEDFILEINFO)) {
        return "kzqtools.dll without a file version" + where;
    }
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    return "kzqtools.dll " + std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionLS)) + where;
}

} // namespace kzq_host
