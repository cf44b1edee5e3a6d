// Why a file cannot be read, in the system's own words. The library answers a failed open or
// read with its result code alone, so kzqdump asks the system itself afterwards.
#ifndef KZQDUMP_UNREADABLE_REASON_H
#define KZQDUMP_UNREADABLE_REASON_H

#include <string>

namespace kzqdump {

// Opens the file for reading as the library does and reads its first byte. Returns the
// system's message for the first of the two that fails ("No such file or directory" from the
// C library; "The system cannot find the file specified." on Windows), or an empty text when
// both succeed now. Windows gives a folder the error of a file without rights; its reason then
// ends with " (a folder, not a file)".
std::string unreadable_reason(const char *path);
#ifdef _WIN32
// The same for a path in UTF-16, as the entry API opens it.
std::string unreadable_reason(const wchar_t *path);
#endif

} // namespace kzqdump

#endif
