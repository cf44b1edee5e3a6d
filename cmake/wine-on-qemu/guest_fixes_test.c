/* Checks the guest library where it is used: an i386 program run under qemu-i386 with
 * guest_fixes.so preloaded, as Wine's 32-bit loader runs. Each check fails without the part of
 * the library that it names. Prints what failed and ends with status 1, or ends with status 0.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/ucontext.h>
#include <sys/wait.h>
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

/* Runs `body` in a child process, without core files; the child's wait status. A fault in the
 * child, which the default disposition of SIGSEGV ends there, then fails the check that looks
 * at the status instead of ending the checks. */
static int status_in_child(void (*body)(void))
{
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(SIGSEGV, SIG_DFL);
        body();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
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

/* 2. SIG_DFL and SIG_IGN given with SA_SIGINFO are dispositions, not handlers to call. */
static void set_disposition(int sig, void (*disposition)(int))
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = disposition;
    action.sa_flags = SA_SIGINFO;
    sigaction(sig, &action, NULL);
}

static void ignore_a_trap(void)
{
    set_disposition(SIGTRAP, SIG_IGN);
    raise(SIGTRAP);
}

static void take_the_default_for_a_floating_point_error(void)
{
    set_disposition(SIGFPE, SIG_DFL);
    raise(SIGFPE);
}

static void dispositions(void)
{
    int status = status_in_child(ignore_a_trap);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "SIGTRAP set to SIG_IGN with SA_SIGINFO is ignored");
    status = status_in_child(take_the_default_for_a_floating_point_error);
    check(WIFSIGNALED(status) && WTERMSIG(status) == SIGFPE,
          "SIGFPE set to SIG_DFL with SA_SIGINFO ends the process by SIGFPE");
}

/* 3. Each thread keeps its own thread-local storage across signals, whose return reloads %gs. */
static __thread volatile int own_value;

static void on_signal(int sig) { (void)sig; }

/* Whether the calling thread's thread-local value stays `value` across signals. */
static int keeps_across_signals(int value)
{
    int kept = 1;
    for (int round = 0; round < 2000 && kept; ++round) {
        raise(SIGUSR1);
        kept = own_value == value;
    }
    return kept;
}

static void *keep_own_value(void *param)
{
    int value = (int)(long)param;
    own_value = value;
    return (void *)(long)keeps_across_signals(value);
}

static void *end_at_once(void *param)
{
    return param;
}

/* Starts and ends more threads, one after another, than the LDT has entries for them, so that
 * the threads started afterwards get entries that ended threads held. */
static void use_every_entry(void)
{
    for (int i = 0; i < 600; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, end_at_once, NULL) == 0)
            pthread_join(thread, NULL);
    }
}

static void thread_storage(void)
{
    signal(SIGUSR1, on_signal);
    use_every_entry();
    pthread_t threads[4];
    for (long i = 0; i < 4; ++i)
        check(pthread_create(&threads[i], NULL, keep_own_value, (void *)(i + 1)) == 0,
              "a thread starts");
    own_value = 100;
    check(keeps_across_signals(100),
          "the first thread keeps its thread-local value across signals");
    for (int i = 0; i < 4; ++i) {
        void *result = NULL;
        pthread_join(threads[i], &result);
        check(result != NULL, "each started thread keeps its thread-local value across signals");
    }
}

/* 3. A thread that is ending still runs on its own %gs, so a thread started meanwhile must not
 * take its entry. The ending thread looks at its thread-local value, across a signal, from a
 * destructor of its thread-specific data while a second thread has just started: that destructor
 * runs after those of every key made before it, the preloaded library's included. */
static pthread_key_t ending_key;
static sem_t ending, started, looked;
static volatile int kept_while_ending;

static void look_while_ending(void *value)
{
    (void)value;
    sem_post(&ending);
    sem_wait(&started);
    raise(SIGUSR1);
    kept_while_ending = own_value == 1;
    sem_post(&looked);
}

static void *end_and_look(void *param)
{
    own_value = 1;
    pthread_setspecific(ending_key, param);
    return NULL;
}

static void *start_while_another_ends(void *param)
{
    own_value = 2;
    sem_post(&started);
    sem_wait(&looked);
    return param;
}

static void look_from_an_ending_thread(void)
{
    signal(SIGUSR1, on_signal);
    sem_init(&ending, 0, 0);
    sem_init(&started, 0, 0);
    sem_init(&looked, 0, 0);
    pthread_key_create(&ending_key, look_while_ending);
    pthread_t ender, starter;
    if (pthread_create(&ender, NULL, end_and_look, &ending_key) != 0)
        _exit(2);
    sem_wait(&ending);
    if (pthread_create(&starter, NULL, start_while_another_ends, NULL) != 0)
        _exit(2);
    pthread_join(ender, NULL);
    pthread_join(starter, NULL);
    _exit(kept_while_ending ? 0 : 1);
}

static void ending_thread(void)
{
    int status = status_in_child(look_from_an_ending_thread);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "an ending thread keeps its thread-local value while another starts");
}

/* 3. A forked child runs on the entry of the thread that forked, under another thread id, and
 * keeps it while the threads it starts take the entries that ended threads held. */
static void keep_own_value_after_a_fork(void)
{
    own_value = 3;
    use_every_entry();
    _exit(keeps_across_signals(3) ? 0 : 1);
}

static void forked_child(void)
{
    int status = status_in_child(keep_own_value_after_a_fork);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "a forked child keeps its thread-local value once its threads reuse entries");
}

int main(void)
{
    map_fixed_noreplace();
    trap_number();
    dispositions();
    thread_storage();
    ending_thread();
    forked_child();
    if (failures == 0)
        puts("guest library: all checks passed");
    return failures == 0 ? 0 : 1;
}
