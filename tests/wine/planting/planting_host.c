/*
 * A host of the library that takes no care of its own about where DLLs come from: it imports
 * kzqtools.dll, so the library is loaded with it at its start, from its folder.
 *
 *   kzq_planting_host              prints the library's address list, one address a line
 *   kzq_planting_host --load NAME  loads the DLL NAME by its name alone, wherever the system's
 *                                  search finds it first, and prints nothing
 *
 * Exit status 0 when the list was printed or the DLL loaded, 1 otherwise.
 */
#include "kzqtools.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

/* Room for 4096 addresses and the list's ending zero. */
static char addresses[KZQ_ADDRESS_BYTES * 4096 + 1];

int main(int argc, char **argv)
{
    const char *address;
    kzq_result_t result;

    if (argc == 3 && strcmp(argv[1], "--load") == 0)
        return LoadLibraryA(argv[2]) != NULL ? 0 : 1;
    _setmode(_fileno(stdout), _O_BINARY); /* lines as kzqdump prints them, without CR */
    result = KZQGetHostIPList(addresses);
    if (result != KZQ_SUCCESS) {
        fprintf(stderr, "kzq_planting_host: 0x%08lX\n", (unsigned long)result);
        return 1;
    }
    for (address = addresses; *address != '\0'; address += strlen(address) + 1)
        printf("%s\n", address);
    return 0;
}
