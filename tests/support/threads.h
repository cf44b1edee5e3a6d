// Starts threads for tests that call the library from several at once. The Windows builds'
// C++ library has no std::thread, so each platform starts them with its own calls.
#ifndef KZQ_TESTS_THREADS_H
#define KZQ_TESTS_THREADS_H

#include <functional>
#include <vector>

namespace kzq_test {

// Runs each piece of work on a new thread of its own and returns once every thread has ended.
// No piece starts before all the threads are running, so their calls overlap. Returns false,
// having run nothing, when a thread cannot be started.
bool run_on_threads_at_once(const std::vector<std::function<void()>> &work);

} // namespace kzq_test

#endif
