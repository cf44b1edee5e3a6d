/* Preloaded into Wine's 32-bit loader when it runs as a guest of qemu-i386 (7.2), on machines
 * whose kernel runs no 32-bit programs. Each part works around one limit of that qemu, from the
 * guest's side:
 *
 * 1. MAP_FIXED_NOREPLACE is taken for a mere hint, so Wine, finding its shared user data
 *    elsewhere, stops ("failed to map the shared user data"). mmap() here maps with the hint
 *    and, where the result is not the address asked for, unmaps it and fails with EEXIST, as
 *    the kernel does.
 *
 * 2. The trap number in the signal context is always -1, and Wine tells faults apart by it
 *    ("Got unexpected trap -1": access violations become illegal instructions). The handlers
 *    that Wine installs are wrapped, and the trap number is set from the signal and its si_code
 *    before they run.
 *
 * 3. One emulated GDT serves every guest thread, so a set_thread_area() entry holds the base of
 *    whichever thread set it last, and any reload of a segment register (at sigreturn, in
 *    Wine's system calls) picks up another thread's TLS (%gs) or TEB (%fs). Every thread's %gs
 *    therefore gets an LDT entry of its own (the main thread's at load, each new thread's as it
 *    starts, given up only once the thread is gone), and the free TLS entries of the GDT are
 *    filled, so that Wine's set_thread_area() with entry -1 fails and Wine falls back to its
 *    per-thread LDT entries for %fs. Wine then also leaves the LDT's first 512 entries to the C
 *    library, which is where ours lie.
 *
 * 4. Emulated, a process takes long to end: the C library's exit() runs the finalisers of every
 *    library loaded, each translated anew. Wine's server gives a process whose last thread has
 *    ended half a second to disappear and then kills it, so that on a busy machine a program's
 *    exit status became 137 (SIGKILL). exit() here flushes the C library's streams and ends the
 *    process at once; Wine has already ended every Windows thread and closed every handle by then.
 *
 * A further limit, Wine starting each child through the wine-preloader beside its own binary,
 * which goes straight to the kernel, is worked around by the folder that set-up.sh makes.
 */
#define _GNU_SOURCE
#include <asm/ldt.h>
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <unistd.h>

#ifndef __i386__
#error "guest_fixes.c is for i386 guests only"
#endif

/* ---- 1. MAP_FIXED_NOREPLACE ---------------------------------------------------------------- */

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

static void *map_pages(void *addr, size_t length, int prot, int flags, int fd, uint64_t offset)
{
    if (offset & 4095) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    long result = syscall(SYS_mmap2, addr, length, prot, flags, fd, (unsigned long)(offset >> 12));
    return (void *)result;
}

static void *map_without_replacing(void *addr, size_t length, int prot, int flags, int fd,
                                   uint64_t offset)
{
    if (!(flags & MAP_FIXED_NOREPLACE))
        return map_pages(addr, length, prot, flags, fd, offset);
    void *mapped = map_pages(addr, length, prot, flags & ~MAP_FIXED_NOREPLACE, fd, offset);
    if (mapped != MAP_FAILED && mapped != addr) {
        syscall(SYS_munmap, mapped, length);
        errno = EEXIST;
        return MAP_FAILED;
    }
    return mapped;
}

void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    return map_without_replacing(addr, length, prot, flags, fd, (uint32_t)offset);
}

void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off64_t offset)
{
    return map_without_replacing(addr, length, prot, flags, fd, (uint64_t)offset);
}

/* ---- 2. Trap numbers ------------------------------------------------------------------------ */

enum { TRAP_DIVIDE = 0, TRAP_DEBUG = 1, TRAP_BREAKPOINT = 3, TRAP_INVALID_OPCODE = 6,
       TRAP_PROTECTION = 13, TRAP_PAGE_FAULT = 14, TRAP_FLOATING_POINT = 16,
       TRAP_ALIGNMENT = 17 };

/* The trap a processor raises for this signal, as the kernel would report it. */
static int trap_for(int sig, const siginfo_t *info)
{
    switch (sig) {
    case SIGSEGV:
        return info->si_code == SI_KERNEL ? TRAP_PROTECTION : TRAP_PAGE_FAULT;
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? TRAP_ALIGNMENT : TRAP_PAGE_FAULT;
    case SIGILL:
        return TRAP_INVALID_OPCODE;
    case SIGTRAP:
        return info->si_code == TRAP_TRACE ? TRAP_DEBUG : TRAP_BREAKPOINT;
    case SIGFPE:
        return info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF ? TRAP_DIVIDE
                                                                         : TRAP_FLOATING_POINT;
    default:
        return -1;
    }
}

typedef void (*info_handler)(int, siginfo_t *, void *);
typedef int (*sigaction_fn)(int, const struct sigaction *, struct sigaction *);

static info_handler installed[_NSIG];

static void with_trap_number(int sig, siginfo_t *info, void *context)
{
    ucontext_t *uc = context;
    if ((int)uc->uc_mcontext.gregs[REG_TRAPNO] == -1)
        uc->uc_mcontext.gregs[REG_TRAPNO] = trap_for(sig, info);
    installed[sig](sig, info, context);
}

static int is_fault_signal(int sig)
{
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGTRAP || sig == SIGFPE;
}

/* A handler that the signal's delivery calls: with SA_SIGINFO, sa_sigaction shares its storage
 * with sa_handler, so SIG_DFL and SIG_IGN given with that flag are dispositions, not functions. */
static int calls_a_function(const struct sigaction *act)
{
    return (act->sa_flags & SA_SIGINFO) && act->sa_handler != SIG_DFL &&
           act->sa_handler != SIG_IGN;
}

/* Installs a handler that takes a siginfo_t through with_trap_number; reports it as installed. */
int sigaction(int sig, const struct sigaction *act, struct sigaction *old)
{
    static sigaction_fn next;
    if (!next)
        next = (sigaction_fn)dlsym(RTLD_NEXT, "sigaction");
    if (!is_fault_signal(sig))
        return next(sig, act, old);
    info_handler previous = installed[sig];
    struct sigaction wrapped;
    if (act && calls_a_function(act)) {
        wrapped = *act;
        wrapped.sa_sigaction = with_trap_number;
        installed[sig] = act->sa_sigaction;
        act = &wrapped;
    }
    int result = next(sig, act, old);
    if (result != 0)
        installed[sig] = previous;
    else if (old && (old->sa_flags & SA_SIGINFO) && old->sa_sigaction == with_trap_number)
        old->sa_sigaction = previous;
    return result;
}

/* ---- 3. Thread-local segments in the LDT ------------------------------------------------- */

enum { FIRST_TLS_ENTRY = 6, LAST_TLS_ENTRY = 8,
       /* Wine leaves entries below 512 to the C library once %gs is an LDT selector. */
       FIRST_OWN_ENTRY = 16, OWN_ENTRIES = 512 - FIRST_OWN_ENTRY };

/* The kernel's id of the thread whose %gs each of our entries is, 0 where the entry is free.
 * A thread runs on its %gs to its very last instruction: the C library's thread-specific-data
 * destructors and exit code use it, and the return from any signal that arrives meanwhile loads
 * it again. No point inside a thread is late enough to give its entry up, so an entry stays
 * taken after its thread ends, until an allocation that finds none free asks the kernel which
 * owners are gone. */
static pthread_mutex_t entries_lock = PTHREAD_MUTEX_INITIALIZER;
static pid_t entry_owner[OWN_ENTRIES];

static pid_t current_thread_id(void)
{
    return (pid_t)syscall(SYS_gettid);
}

/* Whether no thread of this process has the id any longer: a signal 0 to it finds none. Where
 * the kernel has given the id to a new thread of the process, the entry stays taken until that
 * thread is gone too, which wastes an entry for a while but never frees one in use. */
static int thread_is_gone(pid_t thread)
{
    return syscall(SYS_tgkill, getpid(), thread, 0) != 0 && errno == ESRCH;
}

static int free_entry(void)
{
    for (int index = 0; index < OWN_ENTRIES; ++index)
        if (entry_owner[index] == 0)
            return index;
    return -1;
}

/* Takes an entry for the calling thread: its index, or -1 where none is free. Called with
 * entries_lock held. */
static int take_entry(void)
{
    int index = free_entry();
    if (index < 0) {
        for (int each = 0; each < OWN_ENTRIES; ++each)
            if (thread_is_gone(entry_owner[each]))
                entry_owner[each] = 0;
        index = free_entry();
    }
    if (index >= 0)
        entry_owner[index] = current_thread_id();
    return index;
}

static struct user_desc data_segment(unsigned entry, uintptr_t base)
{
    struct user_desc desc;
    memset(&desc, 0, sizeof desc);
    desc.entry_number = entry;
    desc.base_addr = base;
    desc.limit = 0xfffff;
    desc.seg_32bit = 1;
    desc.limit_in_pages = 1;
    desc.useable = 1;
    return desc;
}

static unsigned short gs_selector(void)
{
    unsigned short selector;
    __asm__ volatile("movw %%gs, %0" : "=r"(selector));
    return selector;
}

static void load_gs(unsigned short selector)
{
    __asm__ volatile("movw %0, %%gs" : : "r"(selector) : "memory");
}

/* The base of this thread's TLS segment: glibc's thread pointer points at itself. */
static uintptr_t thread_base(void)
{
    uintptr_t base;
    __asm__ volatile("movl %%gs:0, %0" : "=r"(base));
    return base;
}

/* Gives the calling thread's %gs an LDT entry of its own; leaves it as it is where none is free. */
static void move_gs_to_ldt(void)
{
    uintptr_t base = thread_base();
    pthread_mutex_lock(&entries_lock);
    int index = take_entry();
    if (index >= 0) {
        unsigned entry = FIRST_OWN_ENTRY + index;
        struct user_desc desc = data_segment(entry, base);
        if (syscall(SYS_modify_ldt, 1, &desc, sizeof desc) == 0)
            load_gs((unsigned short)(entry << 3 | 7));
        else
            entry_owner[index] = 0;
    }
    pthread_mutex_unlock(&entries_lock);
}

/* A forked child runs on the entry of the thread that forked, under a new thread id; the entries
 * of the parent's other threads, which the child does not have, are seen to be gone by their
 * ids. The lock is held across the fork so that the child's copy of it is free. */
static void lock_entries(void)
{
    pthread_mutex_lock(&entries_lock);
}

static void unlock_entries(void)
{
    pthread_mutex_unlock(&entries_lock);
}

static void own_entry_in_child(void)
{
    unsigned short selector = gs_selector();
    unsigned entry = selector >> 3;
    if ((selector & 4) && entry >= FIRST_OWN_ENTRY && entry < FIRST_OWN_ENTRY + OWN_ENTRIES)
        entry_owner[entry - FIRST_OWN_ENTRY] = current_thread_id();
    pthread_mutex_unlock(&entries_lock);
}

/* glibc hands a new thread the entry number of its creator's %gs, which must be a GDT TLS
 * entry: the creator passes through its own GDT entry while it starts the thread, with every
 * signal blocked so that no reload sees that entry change under it. */
typedef int (*pthread_create_fn)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

struct thread_start {
    void *(*routine)(void *);
    void *argument;
    sigset_t mask;
};

static void *start_thread(void *param)
{
    struct thread_start start = *(struct thread_start *)param;
    free(param);
    move_gs_to_ldt();
    pthread_sigmask(SIG_SETMASK, &start.mask, NULL);
    return start.routine(start.argument);
}

int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *),
                   void *argument)
{
    static pthread_create_fn next;
    if (!next)
        next = (pthread_create_fn)dlsym(RTLD_NEXT, "pthread_create");
    unsigned short own = gs_selector();
    if (!(own & 4))
        return next(thread, attr, routine, argument);

    struct thread_start *start = malloc(sizeof *start);
    if (!start)
        return EAGAIN;
    start->routine = routine;
    start->argument = argument;
    sigset_t all, mask;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &mask);
    start->mask = mask;

    static pthread_mutex_t creating = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&creating);
    struct user_desc desc = data_segment(FIRST_TLS_ENTRY, thread_base());
    int result = EAGAIN;
    if (syscall(SYS_set_thread_area, &desc) == 0) {
        load_gs((unsigned short)(FIRST_TLS_ENTRY << 3 | 3));
        result = next(thread, attr, start_thread, start);
        load_gs(own);
    }
    pthread_mutex_unlock(&creating);
    if (result != 0)
        free(start);
    pthread_sigmask(SIG_SETMASK, &mask, NULL);
    return result;
}

__attribute__((constructor)) static void set_up_guest(void)
{
    /* The 64-bit processes of a run (wineserver, shells) must not see this library. */
    unsetenv("LD_PRELOAD");
    pthread_atfork(lock_entries, unlock_entries, own_entry_in_child);
    move_gs_to_ldt();
    for (unsigned entry = FIRST_TLS_ENTRY; entry <= LAST_TLS_ENTRY; ++entry) {
        struct user_desc desc = data_segment(-1, 0);
        if (syscall(SYS_set_thread_area, &desc) != 0)
            break;
    }
}

/* ---- 4. A quick exit ------------------------------------------------------------------------ */

void exit(int status)
{
    fflush(NULL);
    _exit(status);
}
