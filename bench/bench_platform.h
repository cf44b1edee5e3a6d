// What the benchmark needs of the system: the reading thread's CPU time, a name for its files,
// and a child process whose peak memory it measures.
#ifndef KZQ_BENCH_PLATFORM_H
#define KZQ_BENCH_PLATFORM_H

#include <string>

namespace kzqbench {

// The CPU time of this thread, in user and in system mode: the readers run one after another
// in this thread, and the time counts only while it runs, however busy the machine is.
double thread_cpu_seconds();

// This process's number, so that runs side by side write files of their own.
unsigned process_id();

// Whether the library's 8-bit texts are UTF-8.
bool narrow_text_is_utf8();

// Where exports are written unless --dir says otherwise.
std::string default_directory();

// Runs this program again with the arguments `--child how path`; returns the child's peak
// memory in kilobytes, or -1 when it could not run or failed.
long peak_kilobytes_of_child(const char *how, const std::string &path);

// The child's last step, after its read. On Linux it writes its own peak resident size on
// standard output for the parent: the kernel's figure for a child also counts the pages that it
// shared with its parent between fork and exec, so every reader would show at least the parent's
// size. On Windows the parent asks the system for the child's figure, and this does nothing.
void report_own_peak();

} // namespace kzqbench

#endif
