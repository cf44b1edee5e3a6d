/*
 * kzqtools: registry export reading and the host's IPv4 address list for a host program.
 *
 * A host loads kzqtools.dll (libkzqtools.so on Linux) and calls its functions by their
 * undecorated names, with the C calling convention (cdecl). An export can be read in two ways:
 * through the four functions below, with 8-bit texts in buffers of fixed sizes and one file for
 * the whole process; or through the entry API at the end of this header, which hands each entry
 * in UTF-16, of any length, as the registry editor imports it, through a handle for each file.
 * Each function returns a result code; any code other than KZQ_SUCCESS has the bit 0x10000000
 * set, so a loop that stops at the first nonzero result stops at the end of a file and at every
 * failure alike.
 *
 * Buffers and integers are the caller's. No size is passed: each of the four functions writes at
 * most the sizes named below, and the caller provides at least that much. A function writes its
 * outputs only when it returns KZQ_SUCCESS; any other result leaves every buffer and integer as
 * it was (a failed open of the entry API sets the handle to null).
 *
 * Threads: the three reader functions of the four share one file for the whole process. Call
 * them from one thread at a time and read one file at a time; an open on any thread replaces the
 * file for all. KZQGetHostIPList keeps no state and may run on any thread at any time, each
 * caller with a buffer of its own. The entry API's handles are files of their own (see there).
 *
 * The four functions' texts are zero-terminated 8-bit strings in the system's ANSI code page
 * (UTF-8 on Linux). In a double-byte code page (932 Japanese, 936 and 950 Chinese, 949 Korean) a
 * character's second byte may be a backslash or a bracket in ASCII; it is read as part of its
 * character, never as an escape or a delimiter. A line's 4094-character pieces may still end
 * between the two bytes.
 */
#ifndef KZQTOOLS_H
#define KZQTOOLS_H

/*
 * KZQ_API marks the four functions for import by a host that links the library. The library's
 * own build defines KZQTOOLS_BUILDING: on Windows its module-definition file then makes the
 * export table, and elsewhere the mark gives the functions default visibility. KZQ_CALL fixes
 * the calling convention: the C convention (cdecl) on Windows, whatever the compiler's default.
 */
#if defined(_WIN32)
#  define KZQ_CALL __cdecl
#  if defined(KZQTOOLS_BUILDING)
#    define KZQ_API
#  else
#    define KZQ_API __declspec(dllimport)
#  endif
#else
#  define KZQ_CALL
#  if defined(KZQTOOLS_BUILDING)
#    define KZQ_API __attribute__((visibility("default")))
#  else
#    define KZQ_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The 32-bit integers of the interface. Where <stdint.h> is certain (C99 and later, C++11 and
 * later, Visual C++ 2010 and later) they are its types. Visual C++ 6.0 to 2008 have no
 * <stdint.h>: there they are int and unsigned int, which Microsoft's compilers keep at 32 bits
 * on every Windows and which their later <stdint.h> names int32_t and uint32_t, so no header is
 * needed. A strict C89 compiler takes the types of <limits.h> that hold 32 bits.
 */
#if defined(_MSC_VER) && _MSC_VER < 1600
typedef int kzq_int32_t;
typedef unsigned int kzq_uint32_t;
#elif (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L) || \
    (defined(__cplusplus) && __cplusplus >= 201103L) || defined(_MSC_VER)
#  include <stdint.h>
typedef int32_t kzq_int32_t;
typedef uint32_t kzq_uint32_t;
#else
#  include <limits.h>
#  if INT_MAX == 0x7FFFFFFF
typedef int kzq_int32_t;
typedef unsigned int kzq_uint32_t;
#  elif LONG_MAX == 0x7FFFFFFF
typedef long kzq_int32_t;
typedef unsigned long kzq_uint32_t;
#  else
#    error "kzqtools.h: this compiler has no 32-bit integer type"
#  endif
#endif

typedef kzq_uint32_t kzq_result_t;

/*
 * The most bytes that each buffer receives, its zero byte included. A line of a file holds at
 * most 4094 characters, so a name, a type or a text arrives in 4094 characters and a zero byte;
 * a hex value delivers at most 4096 bytes and a zero byte. The address list takes
 * KZQ_ADDRESS_BYTES for each address of the host and one byte more that ends the list.
 */
#define KZQ_TEXT_BYTES    4095 /* keyOrName and type */
#define KZQ_DATA_BYTES    4097 /* data */
#define KZQ_ADDRESS_BYTES 16   /* one address of the host list: 15 characters and a zero byte */

/*
 * byteCount is written only for keys (0) and hex values. A host that sets it to KZQ_NO_BYTES
 * before each KZQGetNextRegFileLine knows, after a value, that data holds byteCount bytes when
 * the number changed, and a zero-terminated text when it did not. No hex value has that many
 * bytes.
 */
#define KZQ_NO_BYTES 0xFFFFFFFFu

#define KZQ_SUCCESS             0x00000000u /* the call did its work and wrote its results */
#define KZQ_ERR_FILE_OPEN       0x10000002u /* the file cannot be opened for reading; no file is open now */
#define KZQ_ERR_FILE_READ       0x10000005u /* a read failed before the end of the file, or no file is open */
#define KZQ_ERR_WINSOCK_STARTUP 0x10000007u /* Windows Sockets did not start */
#define KZQ_ERR_WINSOCK_VERSION 0x10000008u /* Windows Sockets started with a version other than 1.1 */
#define KZQ_ERR_HOST_NAME       0x10000009u /* the local host's name was not obtained */
#define KZQ_ERR_HOST_LOOKUP     0x1000000Au /* the local host's name did not resolve */
#define KZQ_ERR_NO_MEMORY       0x1000000Cu /* no memory to assemble a hex value */
#define KZQ_ERR_NO_FILE_NAME    0x1000000Du /* the file name is null or empty */
#define KZQ_ERR_FILE_CLOSE      0x1000000Eu /* no file is open, or closing it failed */
#define KZQ_END_OF_FILE         0x1000000Fu /* the file holds no further entry: the normal end of a read loop */

/*
 * Opens a registry export file for reading and makes it the file that KZQGetNextRegFileLine
 * reads. fileName (in) is its path. A file opened before and not closed stays open, out of
 * reach, until the library is unloaded.
 * Returns KZQ_SUCCESS; KZQ_ERR_NO_FILE_NAME for a null or empty name (an open file stays
 * readable); KZQ_ERR_FILE_OPEN when the file cannot be opened (no file is open afterwards).
 *
 * Files that start with the bytes FF FE are read as UTF-16LE and converted to the 8-bit code
 * page; a leading UTF-8 byte order mark is skipped; any other file is read byte for byte.
 */
KZQ_API kzq_result_t KZQ_CALL KZQOpenRegFileRead(const char *fileName);

/*
 * Delivers the next key or value of the open file; lines that start with neither '[' nor '"'
 * (nor '@=', a default value) are skipped. A line of more than 4094 characters arrives in
 * pieces of at most 4094, each read as a line of its own, except inside a hex value, which
 * takes its lines whole.
 *   isKey     (out) 1 for a key, 0 for a value.
 *   keyOrName (out) the key's path (a leading HKEY_LOCAL_MACHINE cut off) or the value's name;
 *                   at most KZQ_TEXT_BYTES.
 *   data      (out) a string value's text; a dword value as signed decimal text (its 32-bit
 *                   pattern); a hex value's bytes followed by one zero byte; empty for a key and
 *                   for other values; at most KZQ_DATA_BYTES.
 *   type      (out) the type word (dword, hex, hex(2), ...), the whole right side of a value of
 *                   another kind, empty for keys and string values; at most KZQ_TEXT_BYTES.
 *   byteCount (out) the number of bytes of a hex value (at most 4096), 0 for a key; not written
 *                   for any other entry (see KZQ_NO_BYTES).
 * Returns KZQ_SUCCESS; KZQ_END_OF_FILE at the end of the file (and on every later call);
 * KZQ_ERR_FILE_READ when a read fails or no file is open; KZQ_ERR_NO_MEMORY when a hex value
 * cannot be assembled (the next call goes on after that value's first line).
 */
KZQ_API kzq_result_t KZQ_CALL KZQGetNextRegFileLine(kzq_int32_t *isKey, char *keyOrName,
                                                    char *data, char *type,
                                                    kzq_uint32_t *byteCount);

/*
 * Closes the open file.
 * Returns KZQ_SUCCESS; KZQ_ERR_FILE_CLOSE when no file is open (never opened, already closed,
 * or the last open failed) or when closing reports a failure.
 */
KZQ_API kzq_result_t KZQ_CALL KZQCloseRegFile(void);

/*
 * Writes the local host's IPv4 addresses into ipList (out) as dotted-decimal texts, each
 * followed by its zero byte, back to back, then one further zero byte that ends the list. At
 * most KZQ_ADDRESS_BYTES per address plus 1 are written. A null ipList is accepted: every step
 * runs and nothing is written.
 * Returns KZQ_SUCCESS (the list may be empty); KZQ_ERR_WINSOCK_STARTUP, KZQ_ERR_WINSOCK_VERSION,
 * KZQ_ERR_HOST_NAME or KZQ_ERR_HOST_LOOKUP when the matching step fails.
 */
KZQ_API kzq_result_t KZQ_CALL KZQGetHostIPList(char *ipList);

/* ------------------------------------------------------------------------------------------
 * The entry API: every character, any length, several files at once.
 *
 * Beside the four functions above, which keep their contract (8-bit texts, 4094-character lines,
 * one file at a time), these read an export as the registry editor imports it and hand the host
 * each entry ready for the registry's own functions (RegCreateKeyExW, RegSetValueExW,
 * RegDeleteTreeW, RegDeleteValueW):
 *   - texts in UTF-16, every character whole (surrogate pairs included): a UTF-16LE export's as
 *     they stand, an 8-bit export's decoded from the ANSI code page (UTF-8 on Linux);
 *   - no limit on a line's length or a value's size: memory grows with the largest entry;
 *   - the registry editor's rules: escapes (\\ \" \n \r), "@", deletions ([-key], "name"=-),
 *     roots in any case, blanks around "=", comments after values, dword:, hex: and hex(N):
 *     with continuation lines, and every line that it does not act on, reported as
 *     KZQ_ENTRY_MALFORMED with its line number;
 *   - any number of files open at once, each through its own handle. A handle is used by one
 *     thread at a time; different handles may be used on different threads at the same time.
 *
 * A file that does not start with a header that the registry editor accepts ("REGEDIT4",
 * "Windows Registry Editor Version 5.00", or "REGEDIT" for the old format of lines that start
 * with HKEY_CLASSES_ROOT) is refused when it is opened: the editor imports nothing from it.
 * ---------------------------------------------------------------------------------------- */

/* A UTF-16 code unit: 16 bits on every platform (wchar_t on Windows). */
typedef unsigned short kzq_char16_t;

/* An open export. Opaque: a handle that only the functions below take. */
typedef struct KZQRegFile KZQRegFile;

#define KZQ_ERR_INVALID_HANDLE   0x10000010u /* the handle is null, closed, or none of this library's */
#define KZQ_ERR_INVALID_ARGUMENT 0x10000011u /* a null pointer, or an entry whose size is too small */
#define KZQ_ERR_NOT_AN_EXPORT    0x10000012u /* the file does not start with a registry export's header */

/* KZQRegEntry.kind */
#define KZQ_ENTRY_KEY            1u /* [root\path]: create (or open) the key; values follow */
#define KZQ_ENTRY_KEY_DELETION   2u /* [-root\path]: delete the key with all below it */
#define KZQ_ENTRY_VALUE          3u /* set the value name of the key root\path */
#define KZQ_ENTRY_VALUE_DELETION 4u /* "name"=-: delete the value name of the key root\path */
#define KZQ_ENTRY_MALFORMED      5u /* a line that the registry editor does not act on */

/* KZQRegEntry.root; KZQ_ROOT_NONE where an entry names no root. */
#define KZQ_ROOT_NONE            0u
#define KZQ_ROOT_LOCAL_MACHINE   1u /* HKEY_LOCAL_MACHINE */
#define KZQ_ROOT_CURRENT_USER    2u /* HKEY_CURRENT_USER */
#define KZQ_ROOT_CLASSES_ROOT    3u /* HKEY_CLASSES_ROOT */
#define KZQ_ROOT_USERS           4u /* HKEY_USERS */
#define KZQ_ROOT_CURRENT_CONFIG  5u /* HKEY_CURRENT_CONFIG */
#define KZQ_ROOT_DYN_DATA        6u /* HKEY_DYN_DATA */

/* KZQRegEntry.flags: what was irregular about an entry. */
#define KZQ_FLAG_NO_KEY          0x0001u /* a value line where no key is open (none yet, or the
                                            last key line was a deletion or named no known root):
                                            kind KZQ_ENTRY_MALFORMED, nothing to write */
#define KZQ_FLAG_EDITOR_STOPS    0x0002u /* the registry editor ends its import at this entry,
                                            without acting on it: a deletion of a root or under no
                                            known root (malformed), a hex(1), hex(2) or hex(7)
                                            value with no bytes before a comment or a
                                            continuation, or of one byte in a UTF-16LE file */
#define KZQ_FLAG_ZERO_CHARACTER  0x0004u /* a zero character ended the text of one of the entry's
                                            lines; the rest of that line was not read */
#define KZQ_FLAG_FILE_ENDED      0x0008u /* the file ended where a hex value's next line was due;
                                            the value holds the bytes before */
#define KZQ_FLAG_EDITOR_OVERRUNS 0x0020u /* string data that holds \0 or ends its line in a
                                            backslash (malformed): the registry editor reads on
                                            past its line's end, and what follows is its own; the
                                            64-bit one ends its import there, the 32-bit one
                                            reads on with the next line */
#define KZQ_FLAG_ODD_TEXT        0x0010u /* hex(1), hex(2) or hex(7) bytes of a UTF-16LE file
                                            that hold no whole number of code units: delivered
                                            as written, with no terminating zero added */

/*
 * One entry. The caller sets size to sizeof(KZQRegEntry) before the first KZQRegFileNext;
 * the library fills in the rest. Pointers point into the handle's memory and stay valid until
 * the next call with that handle. Every text is zero-terminated, and its length (in code
 * units, without the zero) is given too, as a text may hold a zero of its own.
 *   kind        KZQ_ENTRY_...
 *   root        the key's root: for a key, a key deletion, a value and a value deletion
 *   path        the key below the root ("" for the root itself), as RegCreateKeyExW takes it
 *   name        the value's name; empty for the default value ("@" or "")
 *   type        the registry type: 1 (REG_SZ) for a string, 4 (REG_DWORD) for dword:, 3
 *               (REG_BINARY) for hex:, N for hex(N):; 0 for other entries
 *   data        the value's bytes as RegSetValueExW takes them: a string in UTF-16 with its
 *               terminating zero, a dword as 4 little-endian bytes, hex bytes as written, and
 *               an 8-bit file's hex(1), hex(2) and hex(7) bytes widened from the ANSI code page
 *               to UTF-16 (with a terminating zero where the bytes end in none), as the
 *               registry editor stores them
 *   line        the file's line where the entry starts, counted from 1 (a line ends at CR LF,
 *               LF or CR)
 *   flags       KZQ_FLAG_...
 */
typedef struct KZQRegEntry {
    kzq_uint32_t size;
    kzq_uint32_t kind;
    kzq_uint32_t root;
    const kzq_char16_t *path;
    kzq_uint32_t pathLength;
    const kzq_char16_t *name;
    kzq_uint32_t nameLength;
    kzq_uint32_t type;
    const unsigned char *data;
    kzq_uint32_t dataBytes;
    kzq_uint32_t line;
    kzq_uint32_t flags;
} KZQRegEntry;

/*
 * Open an export by its path, in UTF-16 (KZQRegFileOpenW; on Linux converted to UTF-8) or in
 * UTF-8 (KZQRegFileOpenUtf8), and write its handle into *file. The header is read here.
 * Returns KZQ_SUCCESS; KZQ_ERR_INVALID_ARGUMENT for a null file; KZQ_ERR_NO_FILE_NAME for a
 * null or empty path; KZQ_ERR_FILE_OPEN when the file cannot be opened (or its path is no valid
 * UTF-16 or UTF-8); KZQ_ERR_FILE_READ when reading its header fails; KZQ_ERR_NOT_AN_EXPORT;
 * KZQ_ERR_NO_MEMORY. On any failure *file is set to null and nothing stays open.
 */
KZQ_API kzq_result_t KZQ_CALL KZQRegFileOpenW(const kzq_char16_t *path, KZQRegFile **file);
KZQ_API kzq_result_t KZQ_CALL KZQRegFileOpenUtf8(const char *path, KZQRegFile **file);

/*
 * Fill *entry with the file's next entry. Blank lines and comments (lines that start with ";"
 * or "#") give none.
 * Returns KZQ_SUCCESS; KZQ_END_OF_FILE at the end (and on every later call);
 * KZQ_ERR_INVALID_HANDLE; KZQ_ERR_INVALID_ARGUMENT for a null entry or one whose size is below
 * sizeof(KZQRegEntry) of this header; KZQ_ERR_FILE_READ when a read fails (the entry that was
 * being read is lost, and so is the rest of the file); KZQ_ERR_NO_MEMORY when the entry does
 * not fit in memory (the next call goes on after it). *entry is written only on KZQ_SUCCESS.
 */
KZQ_API kzq_result_t KZQ_CALL KZQRegFileNext(KZQRegFile *file, KZQRegEntry *entry);

/*
 * Close the file and free all that its handle holds; the handle is invalid afterwards.
 * Returns KZQ_SUCCESS; KZQ_ERR_INVALID_HANDLE; KZQ_ERR_FILE_CLOSE when the system reports a
 * failure to close (the handle is gone all the same).
 */
KZQ_API kzq_result_t KZQ_CALL KZQRegFileClose(KZQRegFile *file);

#ifdef __cplusplus
}
#endif

#endif /* KZQTOOLS_H */
