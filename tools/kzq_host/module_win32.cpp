#include "module.h"

#include "system_dlls.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace kzq_host {

const char kLibraryFileName[] = "kzqtools.dll";

// By its full path in this program's folder: a name alone would be looked for in the system's
// folders, the current folder and every folder of PATH too wherever this folder lacks it.
void *load_module() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    const char *folderEnd = std::strrchr(path, '\\');
    std::size_t folderLength =
        folderEnd == nullptr ? 0 : static_cast<std::size_t>(folderEnd - path) + 1;
    if (folderLength + sizeof kLibraryFileName > MAX_PATH) {
        return nullptr;
    }
    std::memcpy(path + folderLength, kLibraryFileName, sizeof kLibraryFileName);
    return LoadLibraryA(path);
}

void *find_export(void *module, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void free_module(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }

namespace {

// The file version of the file at `path` ("1.0.0.0"), read through VERSION.DLL, which this
// program loads from the system folder for the purpose; empty, with `problem` saying why, when
// it cannot be read.
std::string file_version(const char *path, std::string &problem) {
    HMODULE versionDll = kzq::load_system_dll("version.dll");
    if (versionDll == nullptr) {
        problem = "the system's version.dll did not load";
        return {};
    }
    auto infoSize = kzq::find_function<decltype(&GetFileVersionInfoSizeA)>(
        versionDll, "GetFileVersionInfoSizeA");
    auto infoOf = kzq::find_function<decltype(&GetFileVersionInfoA)>(versionDll,
                                                                      "GetFileVersionInfoA");
    auto query = kzq::find_function<decltype(&VerQueryValueA)>(versionDll, "VerQueryValueA");
    std::string version;
    if (infoSize == nullptr || infoOf == nullptr || query == nullptr) {
        problem = "the system's version.dll lacks a function";
    } else {
        DWORD ignored = 0;
        DWORD size = infoSize(path, &ignored);
        std::vector<char> info(size);
        void *value = nullptr;
        UINT valueSize = 0;
        if (size == 0 || !infoOf(path, 0, size, info.data()) ||
            !query(info.data(), "\\", &value, &valueSize) ||
            valueSize < sizeof(VS_FIXEDFILEINFO)) {
            problem = "it has no version resource";
        } else {
            const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
            version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                      std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                      std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                      std::to_string(LOWORD(fixed->dwFileVersionLS));
        }
    }
    FreeLibrary(versionDll);
    return version;
}

} // namespace

std::string describe_module(void *module) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        return "kzqtools.dll (its file name is not known)";
    }
    std::string where = " (" + std::string(path, length) + ")";
    std::string problem;
    std::string version = file_version(path, problem);
    if (version.empty()) {
        return "kzqtools.dll of unknown file version" + where + ": " + problem;
    }
    return "kzqtools.dll " + version + where;
}

} // namespace kzq_host
