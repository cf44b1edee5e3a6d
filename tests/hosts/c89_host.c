/*
 * A host in strict C89 (-std=c89 -pedantic-errors), as an old C code base is built: it includes
 * kzqtools.h, which there takes its 32-bit types from <limits.h>, links the library, reads the
 * export named on its command line and prints every entry in kzqdump's text form, so that its
 * output can be compared with kzqdump's expected dumps. Exit status 0 at the end of the file,
 * 1 on any other result.
 */
#include <stdio.h>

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

int main(int argc, char **argv)
{
    kzq_result_t result;
    kzq_int32_t isKey;
    kzq_uint32_t byteCount, i;

    if (argc != 2) {
        fputs("usage: c89_host FILE\n", stderr);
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
