/*
 * A stand-in for a system DLL, as someone might plant it beside a program: copied under the
 * names of system DLLs (version.dll, wsock32.dll, ...), it leaves NAME.loaded beside itself as
 * soon as a process loads it, and its exports carry the names that our images once imported
 * from those DLLs, so that a loader that binds them by name takes this copy whole.
 */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    char path[MAX_PATH + sizeof ".loaded"];
    DWORD length;
    HANDLE marker;

    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    length = GetModuleFileNameA(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return TRUE;
    lstrcpyA(path + length, ".loaded");
    marker = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (marker != INVALID_HANDLE_VALUE)
        CloseHandle(marker);
    return TRUE;
}

/* Every export: a program that calls one has taken this copy for the system's, so it ends at
 * once, with a status of its own, before it can go on with a made-up answer. */
void planted_function(void)
{
    ExitProcess(0xBAD);
}
