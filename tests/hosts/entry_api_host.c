/*
 * A C host of the entry API, as a host program uses it, run against the shipped library on
 * Windows (under Wine) and natively:
 *
 *   entry_api_host FOLDER
 *
 * In FOLDER it makes a folder named in Cyrillic and Japanese with an emoji, writes two exports
 * there and reads them through two handles at once, one entry from each in turn:
 *   - a UTF-16LE export with characters outside any ANSI code page in its key path, value names
 *     and data, a surrogate pair among them;
 *   - an 8-bit export with a string of a million characters and a hex value of 10 MB wrapped
 *     over continuation lines.
 * Every unit and byte is checked against what was written. It prints one line for each check
 * that fails and ends with status 1, or prints "ok" and ends with status 0.
 */
#include "kzqtools.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#define STRING_UNITS 1000000UL
#define HEX_BYTES (10UL * 1024UL * 1024UL)

static int failures = 0;

static void check(int holds, const char *what) {
    if (!holds) {
        printf("failed: %s\n", what);
        ++failures;
    }
}

/* UTF-16 texts of the wide export, as units. */
static const kzq_char16_t kFolder[] = {0x041F, 0x0430, 0x043F, 0x043A, 0x0430, ' ', 0x540D,
                                       0x524D, ' ', 0xD83D, 0xDE00, 0};
static const kzq_char16_t kKeyPath[] = {'S', 'o', 'f', 't', 'w', 'a', 'r', 'e', '\\', 0x041A,
                                        0x043B, 0x044E, 0x0447, '\\', 0x65E5, 0x672C, 0x8A9E,
                                        ' ', 0xD83D, 0xDE00, 0};
static const kzq_char16_t kName[] = {0x0399, 0x03BD, 0x03B4, 0x03B9, 0x03BA, 0x03CC, ' ',
                                     0x540D, 0x524D, 0xD83D, 0xDE00, 0};
static const kzq_char16_t kData[] = {0x0414, 0x0430, 0x043D, 0x043D, 0x044B, 0x0435, ' ',
                                     0x30C7, 0x30FC, 0x30BF, ' ', 0xD83D, 0xDE00, ' ', 0x00E9,
                                     0};

static size_t units_of(const kzq_char16_t *text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

static void put_units(FILE *out, const kzq_char16_t *text) {
    size_t i;
    for (i = 0; text[i] != 0; ++i) {
        fputc(text[i] & 0xFF, out);
        fputc(text[i] >> 8, out);
    }
}

static void put_ascii16(FILE *out, const char *text) {
    for (; *text != '\0'; ++text) {
        fputc(*text, out);
        fputc(0, out);
    }
}

static int same_units(const kzq_char16_t *got, kzq_uint32_t length, const kzq_char16_t *want) {
    size_t n = units_of(want);
    return length == n && memcmp(got, want, n * sizeof *want) == 0 && got[n] == 0;
}

/* A path in the host's own form: UTF-16 units, and on POSIX their UTF-8 for the system. */
typedef struct {
    kzq_char16_t units[512];
    char utf8[1536];
} Path;

static void path_append(Path *path, const kzq_char16_t *units) {
    size_t at = units_of(path->units);
    size_t i;
    for (i = 0; units[i] != 0 && at + 1 < sizeof path->units / sizeof path->units[0]; ++i) {
        path->units[at++] = units[i];
    }
    path->units[at] = 0;
}

static void path_append_ascii(Path *path, const char *text) {
    kzq_char16_t units[256];
    size_t i;
    for (i = 0; text[i] != '\0' && i + 1 < 256; ++i) {
        units[i] = (unsigned char)text[i];
    }
    units[i] = 0;
    path_append(path, units);
}

#ifndef _WIN32
static void path_to_utf8(Path *path) {
    unsigned char *o = (unsigned char *)path->utf8;
    const kzq_char16_t *u = path->units;
    for (; *u != 0; ++u) {
        unsigned long c = *u;
        if (c >= 0xD800 && c <= 0xDBFF && u[1] >= 0xDC00 && u[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[1] - 0xDC00);
            ++u;
        }
        if (c < 0x80) {
            *o++ = (unsigned char)c;
        } else if (c < 0x800) {
            *o++ = (unsigned char)(0xC0 | (c >> 6));
            *o++ = (unsigned char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = (unsigned char)(0xE0 | (c >> 12));
            *o++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (c & 0x3F));
        } else {
            *o++ = (unsigned char)(0xF0 | (c >> 18));
            *o++ = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
            *o++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (c & 0x3F));
        }
    }
    *o = '\0';
}
#endif

static FILE *open_for_writing(Path *path) {
#ifdef _WIN32
    return _wfopen((const wchar_t *)path->units, L"wb");
#else
    path_to_utf8(path);
    return fopen(path->utf8, "wb");
#endif
}

static void make_folder(Path *path) {
#ifdef _WIN32
    CreateDirectoryW((const wchar_t *)path->units, NULL);
#else
    path_to_utf8(path);
    mkdir(path->utf8, 0700);
#endif
}

/* Takes the file, or with `folder` the folder, away again. */
static void remove_path(Path *path, int folder) {
#ifdef _WIN32
    if (folder) {
        RemoveDirectoryW((const wchar_t *)path->units);
    } else {
        DeleteFileW((const wchar_t *)path->units);
    }
#else
    path_to_utf8(path);
    (void)folder;
    remove(path->utf8);
#endif
}

static void write_wide_export(Path *path) {
    FILE *out = open_for_writing(path);
    check(out != NULL, "the UTF-16LE export is written");
    if (out == NULL) {
        return;
    }
    fputc(0xFF, out);
    fputc(0xFE, out);
    put_ascii16(out, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\");
    put_units(out, kKeyPath);
    put_ascii16(out, "]\r\n\"");
    put_units(out, kName);
    put_ascii16(out, "\"=\"");
    put_units(out, kData);
    put_ascii16(out, "\"\r\n");
    fclose(out);
}

static void write_big_export(Path *path) {
    unsigned long i;
    FILE *out = open_for_writing(path);
    check(out != NULL, "the 8-bit export is written");
    if (out == NULL) {
        return;
    }
    fputs("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Big]\r\n\"s\"=\"", out);
    for (i = 0; i < STRING_UNITS; ++i) {
        fputc('a' + (int)(i % 26), out);
    }
    fputs("\"\r\n\"h\"=hex:", out);
    for (i = 0; i < HEX_BYTES; ++i) {
        fprintf(out, i + 1 < HEX_BYTES ? ((i + 1) % 25 == 0 ? "%02lx,\\\r\n  " : "%02lx,")
                                       : "%02lx\r\n",
                (i * 7) & 0xFF);
    }
    fclose(out);
}

static kzq_result_t open_path(Path *path, KZQRegFile **file) {
#ifdef _WIN32
    return KZQRegFileOpenW(path->units, file);
#else
    /* Both ways, so that both are tried: the second file by its UTF-8 path. */
    static int calls = 0;
    if (calls++ == 0) {
        return KZQRegFileOpenW(path->units, file);
    }
    path_to_utf8(path);
    return KZQRegFileOpenUtf8(path->utf8, file);
#endif
}

static void check_big_entry(const KZQRegEntry *entry, int index) {
    unsigned long i;
    int same = 1;
    if (index == 0) {
        check(entry->kind == KZQ_ENTRY_KEY, "the 8-bit export's key");
        return;
    }
    if (index == 1) {
        check(entry->type == 1 && entry->dataBytes == (STRING_UNITS + 1) * 2,
              "the million-character string arrives whole");
        for (i = 0; same && i < STRING_UNITS; ++i) {
            same = entry->data[2 * i] == 'a' + i % 26 && entry->data[2 * i + 1] == 0;
        }
        check(same, "every character of the million-character string");
        return;
    }
    check(entry->type == 3 && entry->dataBytes == HEX_BYTES, "the 10 MB hex value arrives whole");
    for (i = 0; same && i < HEX_BYTES; ++i) {
        same = entry->data[i] == ((i * 7) & 0xFF);
    }
    check(same, "every byte of the 10 MB hex value");
}

static void check_wide_entry(const KZQRegEntry *entry, int index) {
    kzq_uint32_t units = (kzq_uint32_t)units_of(kData) + 1;
    check(entry->root == KZQ_ROOT_CURRENT_USER, "the wide export's root");
    check(same_units(entry->path, entry->pathLength, kKeyPath), "the wide key path, whole");
    if (index == 0) {
        check(entry->kind == KZQ_ENTRY_KEY, "the wide export's key");
        return;
    }
    check(entry->kind == KZQ_ENTRY_VALUE && entry->type == 1, "the wide export's value");
    check(same_units(entry->name, entry->nameLength, kName), "the wide value name, whole");
    check(entry->dataBytes == units * 2 && memcmp(entry->data, kData, units * 2) == 0,
          "the wide value's data, whole, with its terminating zero");
}

int main(int argc, char **argv) {
    Path folder, wide, big;
    KZQRegFile *files[2] = {NULL, NULL};
    KZQRegEntry entry;
    int counts[2] = {0, 0};
    int open = 2;

    if (argc != 2) {
        fprintf(stderr, "usage: entry_api_host FOLDER\n");
        return 2;
    }
    memset(&folder, 0, sizeof folder);
    path_append_ascii(&folder, argv[1]);
    path_append_ascii(&folder, "/");
    path_append(&folder, kFolder);
    make_folder(&folder);
    wide = folder;
    path_append_ascii(&wide, "/");
    path_append(&wide, kName);
    path_append_ascii(&wide, ".reg");
    big = folder;
    path_append_ascii(&big, "/big.reg");
    write_wide_export(&wide);
    write_big_export(&big);

    check(open_path(&wide, &files[0]) == KZQ_SUCCESS, "the UTF-16LE export opens by its path");
    check(open_path(&big, &files[1]) == KZQ_SUCCESS, "the 8-bit export opens by its path");
    memset(&entry, 0, sizeof entry);
    entry.size = sizeof entry;
    /* One entry from each file in turn, until both have ended. */
    while (open > 0 && failures == 0) {
        int f;
        open = 0;
        for (f = 0; f < 2; ++f) {
            kzq_result_t result;
            if (files[f] == NULL) {
                continue;
            }
            result = KZQRegFileNext(files[f], &entry);
            if (result == KZQ_SUCCESS) {
                if (f == 0) {
                    check_wide_entry(&entry, counts[f]);
                } else {
                    check_big_entry(&entry, counts[f]);
                }
                ++counts[f];
                ++open;
                continue;
            }
            check(result == KZQ_END_OF_FILE, "each file reads to its end");
            check(KZQRegFileClose(files[f]) == KZQ_SUCCESS, "each file closes");
            files[f] = NULL;
        }
    }
    check(counts[0] == 2 && counts[1] == 3, "every entry of both files");
    remove_path(&wide, 0);
    remove_path(&big, 0);
    remove_path(&folder, 1);
    if (failures == 0) {
        printf("ok\n");
    }
    return failures == 0 ? 0 : 1;
}
