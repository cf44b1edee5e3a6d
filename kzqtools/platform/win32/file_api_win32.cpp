#include "platform/file_api.h"

#include <windows.h>

#include <cstdlib>

namespace kzq {
namespace {

class Win32FileApi final : public FileApi {
public:
    FileHandle open_read(const char *path) override {
        // Shares reading and writing but not deletion, as the C run-time's own open does.
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr);
        return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(file);
    }

    FileHandle open_read_utf16(const char16_t *path) override {
        return open_wide(reinterpret_cast<const wchar_t *>(path));
    }

    FileHandle open_read_utf8(const char *path) override {
        int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
        if (units <= 0) {
            return kNoFile;
        }
        auto *wide =
            static_cast<wchar_t *>(std::malloc(static_cast<std::size_t>(units) * sizeof(wchar_t)));
        if (wide == nullptr) {
            return kNoFile;
        }
        FileHandle file = kNoFile;
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, units) == units) {
            file = open_wide(wide);
        }
        std::free(wide);
        return file;
    }

    std::ptrdiff_t read(FileHandle file, void *buffer, std::size_t capacity) override {
        DWORD want = capacity > 0x40000000u ? 0x40000000u : static_cast<DWORD>(capacity);
        DWORD got = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, want, &got, nullptr)) {
            // A pipe whose writer has gone ends like a file.
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
        }
        return static_cast<std::ptrdiff_t>(got);
    }

    bool close(FileHandle file) override {
        return CloseHandle(reinterpret_cast<HANDLE>(file)) != 0;
    }

private:
    static FileHandle open_wide(const wchar_t *path) {
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr);
        return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(file);
    }
};

Win32FileApi api;

} // namespace

FileApi &system_file_api() { return api; }

} // namespace kzq
