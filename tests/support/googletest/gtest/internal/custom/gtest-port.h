// googletest's hook for what a platform provides itself, found before googletest's own empty
// one. The Windows builds' C++ library (the compiler's win32 thread model) has no std::mutex or
// std::condition_variable, and googletest builds one class on them: this gives it that class
// over a Windows event instead. googletest's locks are its own Windows ones in any case.
#ifndef KZQ_TESTS_GTEST_CUSTOM_PORT_H
#define KZQ_TESTS_GTEST_CUSTOM_PORT_H

namespace testing {
namespace internal {

// Holds threads that googletest starts until their controller lets them go.
class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification &) = delete;
    Notification &operator=(const Notification &) = delete;

    void Notify();
    void WaitForNotification();

private:
    void *event_; // a manual-reset event
};

} // namespace internal
} // namespace testing

#define GTEST_HAS_NOTIFICATION_ 1

#endif
