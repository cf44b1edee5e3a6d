/*
 * Starts one std::thread per piece, each spinning on `go`, then releases them all together and
 * joins every one. If creating a thread throws, the threads already started are released with
 * `cancelled` set and end without running their piece.
 */
#include "threads.h"

#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>

namespace kzq_test {

bool run_on_threads_at_once(const std::vector<std::function<void()>> &work) {
    std::atomic<bool> go{false};
    std::atomic<bool> cancelled{false};
    std::vector<std::thread> threads;
    try {
        for (const std::function<void()> &piece : work) {
            threads.emplace_back([&go, &cancelled, &piece] {
                while (!go.load()) {
                    std::this_thread::yield();
                }
                if (!cancelled.load()) {
                    piece();
                }
            });
        }
    } catch (const std::system_error &) {
        cancelled = true;
    }
    go = true;
    for (std::thread &thread : threads) {
        thread.join();
    }
    return !cancelled;
}

} // namespace kzq_test
