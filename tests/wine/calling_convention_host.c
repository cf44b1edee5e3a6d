/*
 * A 32-bit host whose own default calling convention is not the C convention: it is built with
 * -mrtd, so every function it declares without a convention is stdcall (the callee removes its
 * arguments). kzqtools.h must still make its calls of the exports C calls, through KZQ_CALL.
 *
 * Each export is called many times through the header's declarations, linked against the import
 * library, and the stack pointer is read right before and right after each call. Where host and
 * library disagree about who removes the arguments, every call leaves the stack pointer moved by
 * their size, and the host reports the first such call of each export and stops calling it.
 *
 * It is plain C: in C++ the inline functions of the standard headers would be compiled stdcall
 * here and cdecl elsewhere under the same names.
 */
#include "kzqtools.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { kReadRounds = 1000, kHostListRounds = 100 };

/* A macro, so that reading it involves no call of this file's own convention. */
#define READ_STACK_POINTER(sp) __asm__ volatile("movl %%esp, %0" : "=r"(sp) : : "memory")

/* Evaluates `call` into `result` with the stack pointer read on both sides; on a move, reports
 * it and leaves the enclosing function with a failure. */
#define CHECKED_CALL(name, result, call)                                                         \
    do {                                                                                         \
        uintptr_t before_, after_;                                                               \
        READ_STACK_POINTER(before_);                                                             \
        (result) = (call);                                                                       \
        READ_STACK_POINTER(after_);                                                              \
        if (before_ != after_) {                                                                 \
            printf("%s moved the stack pointer by %ld bytes\n", (name),                          \
                   (long)after_ - (long)before_);                                                \
            return 1;                                                                            \
        }                                                                                        \
    } while (0)

static int unexpected(const char *name, kzq_result_t result, int round)
{
    printf("%s returned 0x%08lX in round %d\n", name, (unsigned long)result, round);
    return 1;
}

/* The three reading exports, a full read of the fixture each round. Each such function ends
 * with its frame pointer restoring the stack, so a moved stack pointer cannot outlive it. */
static int read_rounds(void)
{
    static char name[KZQ_TEXT_BYTES], type[KZQ_TEXT_BYTES], data[KZQ_DATA_BYTES];
    int32_t isKey;
    uint32_t byteCount;
    kzq_result_t result;
    int entries = 0;
    for (int round = 0; round < kReadRounds; ++round) {
        CHECKED_CALL("KZQOpenRegFileRead", result, KZQOpenRegFileRead(KZQ_FIXTURE));
        if (result != KZQ_SUCCESS) {
            return unexpected("KZQOpenRegFileRead", result, round);
        }
        int count = 0;
        for (;;) {
            CHECKED_CALL("KZQGetNextRegFileLine", result,
                         KZQGetNextRegFileLine(&isKey, name, data, type, &byteCount));
            if (result != KZQ_SUCCESS) {
                break;
            }
            ++count;
        }
        if (result != KZQ_END_OF_FILE) {
            return unexpected("KZQGetNextRegFileLine", result, round);
        }
        /* The arguments arrive intact only if both sides agree on where they lie. */
        if (count == 0 || (round > 0 && count != entries)) {
            printf("round %d read %d entries, round 0 read %d\n", round, count, entries);
            return 1;
        }
        entries = count;
        CHECKED_CALL("KZQCloseRegFile", result, KZQCloseRegFile());
        if (result != KZQ_SUCCESS) {
            return unexpected("KZQCloseRegFile", result, round);
        }
    }
    printf("%d reads of %d entries, stack pointer unmoved\n", kReadRounds, entries);
    return 0;
}

/* Fewer rounds: each call starts Windows Sockets and resolves the host's name. */
static int host_list_rounds(void)
{
    static char addresses[KZQ_ADDRESS_BYTES * 4096 + 1];
    kzq_result_t result;
    for (int round = 0; round < kHostListRounds; ++round) {
        memset(addresses, 0x5a, sizeof addresses);
        CHECKED_CALL("KZQGetHostIPList", result, KZQGetHostIPList(addresses));
        if (result != KZQ_SUCCESS) {
            return unexpected("KZQGetHostIPList", result, round);
        }
        if (memchr(addresses, '\0', sizeof addresses) == NULL) {
            printf("KZQGetHostIPList wrote no list in round %d\n", round);
            return 1;
        }
    }
    printf("%d host lists, stack pointer unmoved\n", kHostListRounds);
    return 0;
}

/* The run-time calls main in the C convention. */
int __cdecl main(void)
{
    int failed = read_rounds();
    failed |= host_list_rounds();
    return failed;
}
