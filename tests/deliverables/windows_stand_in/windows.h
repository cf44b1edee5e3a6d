/*
 * The few declarations of <windows.h> that the README's C examples use, for a Linux build: it
 * compiles the examples against the real kzqtools.h with these, which checks their use of the
 * library's interface. The Windows builds compile them with the system's header and link them.
 */
#ifndef KZQ_WINDOWS_STAND_IN_H
#define KZQ_WINDOWS_STAND_IN_H

#include <stddef.h>

typedef unsigned long DWORD;
typedef long LONG;
typedef unsigned char BYTE;
typedef struct HINSTANCE__ *HMODULE;
typedef struct HKEY__ *HKEY;
typedef int (*FARPROC)(void);

#define MAX_PATH 260
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define KEY_SET_VALUE 0x0002
#define HKEY_CLASSES_ROOT ((HKEY)(size_t)0x80000000ul)
#define HKEY_CURRENT_USER ((HKEY)(size_t)0x80000001ul)
#define HKEY_LOCAL_MACHINE ((HKEY)(size_t)0x80000002ul)
#define HKEY_USERS ((HKEY)(size_t)0x80000003ul)
#define HKEY_CURRENT_CONFIG ((HKEY)(size_t)0x80000005ul)
#define HKEY_DYN_DATA ((HKEY)(size_t)0x80000006ul)

DWORD GetModuleFileNameA(HMODULE module, char *path, DWORD size);
HMODULE LoadLibraryA(const char *path);
FARPROC GetProcAddress(HMODULE module, const char *name);
int FreeLibrary(HMODULE module);

LONG RegCreateKeyExW(HKEY key, const wchar_t *subKey, DWORD reserved, wchar_t *keyClass,
                     DWORD options, DWORD access, void *security, HKEY *result,
                     DWORD *disposition);
LONG RegSetValueExW(HKEY key, const wchar_t *name, DWORD reserved, DWORD type,
                    const BYTE *data, DWORD size);
LONG RegDeleteTreeW(HKEY key, const wchar_t *subKey);
LONG RegDeleteValueW(HKEY key, const wchar_t *name);
LONG RegCloseKey(HKEY key);

#endif
