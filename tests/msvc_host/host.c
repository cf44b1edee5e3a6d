/*
 * A host built the way the Microsoft toolchain builds one: compiled for the Microsoft ABI,
 * linked by lld-link against kzqtools.lib, and without any C run-time, since there is none for
 * that toolchain here. It reads the export named on its command line through the four imports
 * and prints every entry in kzqdump's text form, so its output can be compared with kzqdump's
 * expected dumps. Exit status 0 at the end of the file, 1 on any other result. It is written in
 * C89 and includes no system header, so that it also builds as Visual C++ 2008 would build it.
 */
#include "kzqtools.h"

/* The few kernel32 functions used; kernel32.def beside this file makes their import library. */
typedef void *HANDLE;
typedef unsigned long DWORD;
#define STD_OUTPUT_HANDLE ((DWORD)-11)
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *bytes, DWORD count,
                                              DWORD *written, void *overlapped);
__declspec(dllimport) char *__stdcall GetCommandLineA(void);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

/* The most the library writes into each buffer. */
static char keyOrName[KZQ_TEXT_BYTES], type[KZQ_TEXT_BYTES], data[KZQ_DATA_BYTES];

/* One printed line: each byte of the three texts takes at most three characters. */
static char line[3 * (KZQ_TEXT_BYTES + KZQ_TEXT_BYTES + KZQ_DATA_BYTES) + 64];
static DWORD lineLength;

static void put_char(char c) { line[lineLength++] = c; }

static void put_text(const char *text) {
    while (*text != '\0') {
        put_char(*text++);
    }
}

static void put_hex_byte(unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    put_char(digits[byte >> 4]);
    put_char(digits[byte & 0x0F]);
}

/* Control bytes, bytes above 0x7E and '%' become %XX, as kzqdump writes them. */
static void put_escaped(const char *text) {
    for (; *text != '\0'; ++text) {
        unsigned char byte = (unsigned char)*text;
        if (byte < 0x20 || byte >= 0x7F || byte == '%') {
            put_char('%');
            put_hex_byte(byte);
        } else {
            put_char(*text);
        }
    }
}

static void put_decimal(kzq_uint32_t number) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = (char)('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0) {
        put_char(digits[--count]);
    }
}

static void end_line(void) {
    DWORD written = 0;
    put_char('\n');
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, lineLength, &written, 0);
    lineLength = 0;
}

/* The first argument of the command line, without its quotes; a path holds no quote. */
static const char *first_argument(char *commandLine) {
    char *p = commandLine;
    if (*p == '"') {
        for (++p; *p != '\0' && *p != '"'; ++p) {
        }
        if (*p == '"') {
            ++p;
        }
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            ++p;
        }
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p == '"') {
        char *end = ++p;
        while (*end != '\0' && *end != '"') {
            ++end;
        }
        *end = '\0';
    }
    return p;
}

/* The entry point, named to lld-link by /entry: no run-time calls anything before it. */
void host_main(void) {
    int shift;
    kzq_result_t result = KZQOpenRegFileRead(first_argument(GetCommandLineA()));
    while (result == KZQ_SUCCESS) {
        kzq_int32_t isKey = 0;
        kzq_uint32_t byteCount = KZQ_NO_BYTES; /* written only for keys and hex values */
        kzq_uint32_t i;
        result = KZQGetNextRegFileLine(&isKey, keyOrName, data, type, &byteCount);
        if (result != KZQ_SUCCESS) {
            break;
        }
        if (isKey) {
            put_text("key\t");
            put_escaped(keyOrName);
        } else {
            put_text("value\t");
            put_escaped(keyOrName);
            put_char('\t');
            put_escaped(type);
            if (byteCount != KZQ_NO_BYTES) {
                put_text("\tbytes\t");
                put_decimal(byteCount);
                put_char('\t');
                for (i = 0; i < byteCount; ++i) {
                    put_hex_byte((unsigned char)data[i]);
                }
            } else {
                put_text("\ttext\t");
                put_escaped(data);
            }
        }
        end_line();
    }
    put_text("end\t");
    if (result == KZQ_END_OF_FILE) {
        put_text("KZQ_END_OF_FILE");
    } else {
        put_text("0x");
        for (shift = 24; shift >= 0; shift -= 8) {
            put_hex_byte((unsigned char)(result >> shift));
        }
    }
    end_line();
    KZQCloseRegFile();
    ExitProcess(result == KZQ_END_OF_FILE ? 0 : 1);
}
