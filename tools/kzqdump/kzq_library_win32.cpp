/*
 * Loads kzqtools.dll with LoadLibraryA and resolves its four 8-bit exports by name into a
 * KzqLibrary. describe_kzq_library then reads the loaded file's path and its version resource to
 * name which build answered.
 */
#include "kzq_library.h"

#include <windows.h>

#include <vector>

namespace kzqdump {
namespace {

template <typename Fn> bool resolve(HMODULE module, const char *name, Fn &fn) {
    // GetProcAddress returns a function pointer of its own type. Casting through void * lets it
    // become each export's type.
    fn = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    return fn != nullptr;
}

} // namespace

bool load_kzq_library(KzqLibrary &library, const char *&problem) {
    HMODULE module = LoadLibraryA("kzqtools.dll");
    if (module == nullptr) {
        problem = "kzqtools.dll could not be loaded";
        return false;
    }
    library.module = module;
    // At the first missing export the module is freed and every field reset.
    if (!resolve(module, "KZQOpenRegFileRead", library.open) ||
        !resolve(module, "KZQGetNextRegFileLine", library.next) ||
        !resolve(module, "KZQCloseRegFile", library.close) ||
        !resolve(module, "KZQGetHostIPList", library.hostList)) {
        problem = "kzqtools.dll lacks one of its four exports";
        unload_kzq_library(library);
        return false;
    }
    return true;
}

std::string describe_kzq_library(const KzqLibrary &library) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(static_cast<HMODULE>(library.module), path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        return "kzqtools.dll (its file name is not known)";
    }
    std::string where = " (" + std::string(path, length) + ")";
    DWORD ignored = 0;
    // The version data takes two calls: the first gives the size of the block, and the second
    // fills a buffer of that size. VerQueryValueA with "\\" then points into that buffer at the
    // fixed part.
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

void unload_kzq_library(KzqLibrary &library) {
    if (library.module != nullptr) {
        FreeLibrary(static_cast<HMODULE>(library.module));
    }
    library = KzqLibrary{};
}

} // namespace kzqdump
