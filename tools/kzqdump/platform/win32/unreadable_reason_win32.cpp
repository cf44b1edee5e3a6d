#include "unreadable_reason.h"

#include <windows.h>

namespace kzqdump {
namespace {

// The system's message for an error, in the user's language, without its line end.
std::string system_message(DWORD error) {
    char *text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string message(text != nullptr ? text : "", text != nullptr ? length : 0);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "Windows error " + std::to_string(error) : message;
}

// An ANSI path and a UTF-16 path each take the system's calls of their own form.
HANDLE open_for_reading(const char *path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE open_for_reading(const wchar_t *path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
DWORD attributes_of(const char *path) { return GetFileAttributesA(path); }
DWORD attributes_of(const wchar_t *path) { return GetFileAttributesW(path); }

template <typename Char> std::string reason_for(const Char *path) {
    HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        std::string reason = system_message(error);
        // Windows refuses to open a folder as a file with the error it gives a file without
        // rights, and not every version has a message for a folder: say which it was.
        DWORD attributes = attributes_of(path);
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            reason += " (a folder, not a file)";
        }
        return reason;
    }
    char byte;
    DWORD got = 0;
    bool read = ReadFile(file, &byte, 1, &got, nullptr) != 0;
    DWORD error = GetLastError();
    CloseHandle(file);
    return read ? std::string() : system_message(error);
}

} // namespace

std::string unreadable_reason(const char *path) { return reason_for(path); }

std::string unreadable_reason(const wchar_t *path) { return reason_for(path); }

} // namespace kzqdump
