/*
 * Imports a registry export through the entry API, with the registry functions that the
 * registry editor calls, to be compared with the editor's own import of the same file:
 *
 *   kzq_entry_importer FILE BITS
 *
 * A key line creates its key, which the values after it are written into; a deletion deletes;
 * a malformed line is named on standard output with its line number and writes nothing; a line
 * at which the editor ends its import ends this one too, and so does one that the editor reads
 * past when BITS, the word size of the editor that it is compared with, is 64; a file that is no export imports
 * nothing, as in the editor. Exit status: 0 when the file was read to its end, 1 when opening
 * or reading it failed (the result is named on standard error).
 */
#include "kzqtools.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static HKEY root_key(kzq_uint32_t root) {
    switch (root) {
    case KZQ_ROOT_LOCAL_MACHINE:
        return HKEY_LOCAL_MACHINE;
    case KZQ_ROOT_CURRENT_USER:
        return HKEY_CURRENT_USER;
    case KZQ_ROOT_CLASSES_ROOT:
        return HKEY_CLASSES_ROOT;
    case KZQ_ROOT_USERS:
        return HKEY_USERS;
    case KZQ_ROOT_CURRENT_CONFIG:
        return HKEY_CURRENT_CONFIG;
    case KZQ_ROOT_DYN_DATA:
        return HKEY_DYN_DATA;
    default:
        return NULL;
    }
}

int wmain(int argc, wchar_t **argv) {
    KZQRegFile *file = NULL;
    KZQRegEntry entry;
    HKEY key = NULL;
    kzq_result_t result;
    int stopsAtOverruns;

    if (argc != 3) {
        fprintf(stderr, "usage: kzq_entry_importer FILE BITS\n");
        return 2;
    }
    stopsAtOverruns = wcscmp(argv[2], L"64") == 0;
    result = KZQRegFileOpenW((const kzq_char16_t *)argv[1], &file);
    if (result == KZQ_ERR_NOT_AN_EXPORT) {
        printf("not an export: nothing to import\n");
        return 0;
    }
    if (result != KZQ_SUCCESS) {
        fprintf(stderr, "kzq_entry_importer: the file was not opened: %08lX\n",
                (unsigned long)result);
        return 1;
    }
    memset(&entry, 0, sizeof entry);
    entry.size = sizeof entry;
    while ((result = KZQRegFileNext(file, &entry)) == KZQ_SUCCESS) {
        const wchar_t *path = (const wchar_t *)entry.path;
        const wchar_t *name = entry.nameLength > 0 ? (const wchar_t *)entry.name : NULL;
        if ((entry.flags & KZQ_FLAG_EDITOR_STOPS) ||
            (stopsAtOverruns && (entry.flags & KZQ_FLAG_EDITOR_OVERRUNS))) {
            printf("line %lu: the editor stops here\n", (unsigned long)entry.line);
            break;
        }
        if (entry.kind == KZQ_ENTRY_MALFORMED) {
            printf("line %lu: malformed (flags %lx)\n", (unsigned long)entry.line,
                   (unsigned long)entry.flags);
            continue;
        }
        if (entry.kind == KZQ_ENTRY_KEY || entry.kind == KZQ_ENTRY_KEY_DELETION) {
            /* Either one closes the key that was open, as in the editor. */
            if (key != NULL) {
                RegCloseKey(key);
                key = NULL;
            }
        }
        switch (entry.kind) {
        case KZQ_ENTRY_KEY:
            if (RegCreateKeyExW(root_key(entry.root), path, 0, NULL, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS) {
                key = NULL;
            }
            break;
        case KZQ_ENTRY_KEY_DELETION:
            RegDeleteTreeW(root_key(entry.root), path);
            break;
        case KZQ_ENTRY_VALUE:
            RegSetValueExW(key, name, 0, entry.type, entry.data, entry.dataBytes);
            break;
        case KZQ_ENTRY_VALUE_DELETION:
            RegDeleteValueW(key, name);
            break;
        }
    }
    if (key != NULL) {
        RegCloseKey(key);
    }
    KZQRegFileClose(file);
    if (result != KZQ_SUCCESS && result != KZQ_END_OF_FILE) {
        fprintf(stderr, "kzq_entry_importer: reading stopped: %08lX\n", (unsigned long)result);
        return 1;
    }
    return 0;
}
