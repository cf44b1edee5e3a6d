/* Checks the guest library where it is used: an i386 program run under qemu-i386 with
 * guest_fixes.so preloaded, as Wine's 32-bit loader runs. Each check fails without the part of
 * the library that it names. Prints what failed and ends with status 1, or ends with status 0.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/ucontext.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

static int failures;

static void check(int ok, const char *what)
{
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

/* 1. A mapping that may not replace another fails where the address is taken. */
static void map_fixed_noreplace(void)
{
    long page = sysconf(_SC_PAGESIZE);
    char *taken = mmap(NULL, 2 * page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    errno = 0;
    void *again = mmap(taken, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                       -1, 0);
    check(again == MAP_FAILED && errno == EEXIST, "MAP_FIXED_NOREPLACE on a taken address fails");
    munmap(taken + page, page);
    void *free_page = mmap(taken + page, page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    check(free_page == taken + page, "MAP_FIXED_NOREPLACE on a free address maps it there");
    munmap(taken, 2 * page);
}

/* 2. A fault's signal context names the processor's trap. */
static volatile int trap_seen = -1;
static volatile unsigned long write_seen;

static void on_fault(int sig, siginfo_t *info, void *context)
{
    (void)sig;
    (void)info;
    ucontext_t *uc = context;
    trap_seen = (int)uc->uc_mcontext.gregs[REG_TRAPNO];
    write_seen = uc->uc_mcontext.gregs[REG_ERR] & 2;
    /* Give the page rights, so that the write is made again and succeeds. */
    mprotect(info->si_addr, 1, PROT_READ | PROT_WRITE);
}

static void trap_number(void)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, NULL);
    volatile char *page = mmap(NULL, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    page[0] = 1;
    check(trap_seen == 14, "a write to a read-only page arrives as a page fault (trap 14)");
    check(write_seen != 0, "the page fault says that it was a write");
    struct sigaction installed;
    sigaction(SIGSEGV, NULL, &installed);
    check(installed.sa_sigaction == on_fault, "the handler reads back as the one installed");
    munmap((void *)page, 4096);
}

/* 3. Each thread keeps its own thread-local storage across signals, whose return reloads %gs. */
static __thread volatile int own_value;
static volatile int stop_threads;

static void on_signal(int sig) { (void)sig; }

static void *keep_own_value(void *param)
{
    int value = (int)(long)param;
    own_value = value;
    int kept = 1;
    for (int round = 0; round < 2000 && kept; ++round) {
        raise(SIGUSR1);
        kept = own_value == value;
    }
    return (void *)(long)kept;
}

static void thread_storage(void)
{
    signal(SIGUSR1, on_signal);
    pthread_t threads[4];
    for (long i = 0; i < 4; ++i)
        check(pthread_create(&threads[i], NULL, keep_own_value, (void *)(i + 1)) == 0,
              "a thread starts");
    own_value = 100;
    int kept = 1;
    for (int round = 0; round < 2000 && kept; ++round) {
        raise(SIGUSR1);
        kept = own_value == 100;
    }
    check(kept, "the first thread keeps its thread-local value across signals");
    for (int i = 0; i < 4; ++i) {
        void *result = NULL;
        pthread_join(threads[i], &result);
        check(result != NULL, "each started thread keeps its thread-local value across signals");
    }
}

int main(void)
{
    map_fixed_noreplace();
    trap_number();
    thread_storage();
    if (failures == 0)
        puts("guest library: all checks passed");
    return failures == 0 ? 0 : 1;
}
