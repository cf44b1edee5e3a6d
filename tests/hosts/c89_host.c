/*
 * A host in strict C89 (-std=c89 -pedantic-errors), as an old C code base is built: it includes
 * kzqtools.h, which there takes its 32-bit types from <limits.h>, links the library, reads the
 * export named on its command line and prints every entry in kzqdump's text form, so that its
 * output can be compared with kzqdump's expected dumps. Exit status 0 at the end of the file,
 * 1 on any other result. With --failures it makes each failure that a host can meet and names
 * each call's result instead.
 */
#include <stdio.h>
#include <string.h>

#include "kzqtools.h"

/* The most the library writes into each buffer. */
static char keyOrName[KZQ_TEXT_BYTES], type[KZQ_TEXT_BYTES], data[KZQ_DATA_BYTES];

/* Control bytes, bytes from 0x7F and '%' become %hh, as kzqdump writes them. */
static void put_escaped(const char *text)
{
    for (; *text != '\0'; ++text) {
        unsigned char byte = (unsigned char)*text;
        if (byte < 0x20 || byte >= 0x7F || byte == '%')
            printf("%%%02x", byte);
        else
            putchar(byte);
    }
}

/* The name of a result, by the constants of kzqtools.h. */
static const char *result_name(kzq_result_t result)
{
    static char unknown[16];
    switch (result) {
    case KZQ_SUCCESS: return "KZQ_SUCCESS";
    case KZQ_ERR_FILE_OPEN: return "KZQ_ERR_FILE_OPEN";
    case KZQ_ERR_FILE_READ: return "KZQ_ERR_FILE_READ";
    case KZQ_ERR_WINSOCK_STARTUP: return "KZQ_ERR_WINSOCK_STARTUP";
    case KZQ_ERR_WINSOCK_VERSION: return "KZQ_ERR_WINSOCK_VERSION";
    case KZQ_ERR_HOST_NAME: return "KZQ_ERR_HOST_NAME";
    case KZQ_ERR_HOST_LOOKUP: return "KZQ_ERR_HOST_LOOKUP";
    case KZQ_ERR_NO_MEMORY: return "KZQ_ERR_NO_MEMORY";
    case KZQ_ERR_NO_FILE_NAME: return "KZQ_ERR_NO_FILE_NAME";
    case KZQ_ERR_FILE_CLOSE: return "KZQ_ERR_FILE_CLOSE";
    case KZQ_END_OF_FILE: return "KZQ_END_OF_FILE";
    default:
        sprintf(unknown, "0x%08lX", (unsigned long)result);
        return unknown;
    }
}

static void step(const char *what, kzq_result_t result)
{
    printf("%s\t%s\n", what, result_name(result));
}

/* Every failure that a host can meet here, each named (see failure_codes.sh). */
static void failures(char *missing, char *folder, char *empty)
{
    static char addresses[KZQ_ADDRESS_BYTES * 64 + 1];
    kzq_int32_t isKey;
    kzq_uint32_t byteCount;

    step("close before any open", KZQCloseRegFile());
    step("read before any open", KZQGetNextRegFileLine(&isKey, keyOrName, data, type, &byteCount));
    step("open with an empty name", KZQOpenRegFileRead(""));
    step("open with no name", KZQOpenRegFileRead(NULL));
    step("open a missing file", KZQOpenRegFileRead(missing));
    step("read after the failed open",
         KZQGetNextRegFileLine(&isKey, keyOrName, data, type, &byteCount));
    step("close after the failed open", KZQCloseRegFile());
    step("open a folder", KZQOpenRegFileRead(folder));
    step("read the folder", KZQGetNextRegFileLine(&isKey, keyOrName, data, type, &byteCount));
    step("close the folder", KZQCloseRegFile());
    step("open a file without entries", KZQOpenRegFileRead(empty));
    step("read it", KZQGetNextRegFileLine(&isKey, keyOrName, data, type, &byteCount));
    step("close it", KZQCloseRegFile());
    step("close it again", KZQCloseRegFile());
    step("read after the close", KZQGetNextRegFileLine(&isKey, keyOrName, data, type, &byteCount));
    step("host list", KZQGetHostIPList(addresses));
}

int main(int argc, char **argv)
{
    kzq_result_t result;
    kzq_int32_t isKey;
    kzq_uint32_t byteCount, i;

    if (argc == 5 && strcmp(argv[1], "--failures") == 0) {
        failures(argv[2], argv[3], argv[4]);
        return 0;
    }
    if (argc != 2) {
        fputs("usage: c89_host FILE | c89_host --failures MISSING FOLDER EMPTY\n", stderr);
        return 2;
    }
    result = KZQOpenRegFileRead(argv[1]);
    while (result == KZQ_SUCCESS) {
        byteCount = KZQ_NO_BYTES; /* written only for keys and hex values */
        result = KZQGetNextRegFileLine(&isKey, keyOrName, data, type, &byteCount);
        if (result != KZQ_SUCCESS)
            break;
        if (isKey) {
            fputs("key\t", stdout);
            put_escaped(keyOrName);
        } else {
            fputs("value\t", stdout);
            put_escaped(keyOrName);
            putchar('\t');
            put_escaped(type);
            if (byteCount != KZQ_NO_BYTES) {
                printf("\tbytes\t%lu\t", (unsigned long)byteCount);
                for (i = 0; i < byteCount; ++i)
                    printf("%02x", (unsigned char)data[i]);
            } else {
                fputs("\ttext\t", stdout);
                put_escaped(data);
            }
        }
        putchar('\n');
    }
    if (result == KZQ_END_OF_FILE)
        puts("end\tKZQ_END_OF_FILE");
    else
        printf("end\t0x%08lX\n", (unsigned long)result);
    KZQCloseRegFile();
    return result == KZQ_END_OF_FILE ? 0 : 1;
}
