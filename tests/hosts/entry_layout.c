/*
 * Prints where each field of KZQRegEntry lies in this compiler's layout and how big it is, one
 * "field offset size" line each in the order of kzqtools.h, then the structure's size; a host in
 * another language prints the same of its own declaration and the two must agree
 * (entry_host_checks.sh layout).
 */
#include "kzqtools.h"

#include <stddef.h>
#include <stdio.h>

#define FIELD(name)                                                        \
    printf(#name " %lu %lu\n", (unsigned long)offsetof(KZQRegEntry, name), \
           (unsigned long)sizeof(((KZQRegEntry *)0)->name))

int main(void) {
    FIELD(size);
    FIELD(kind);
    FIELD(root);
    FIELD(path);
    FIELD(pathLength);
    FIELD(name);
    FIELD(nameLength);
    FIELD(type);
    FIELD(data);
    FIELD(dataBytes);
    FIELD(line);
    FIELD(flags);
    printf("sizeof %lu\n", (unsigned long)sizeof(KZQRegEntry));
    return 0;
}
