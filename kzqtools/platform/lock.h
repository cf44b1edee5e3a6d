// A lock for the few structures that threads share: the table of open entry readers.
#ifndef KZQ_PLATFORM_LOCK_H
#define KZQ_PLATFORM_LOCK_H

namespace kzq {

// Not recursive. Made when the library is loaded, with nothing to fail, and never destroyed
// while a thread may still take it.
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    void take();
    void give_back();

private:
    // Room for the system's own lock object, which this header does not name: a critical
    // section on Windows (24 bytes in 32-bit, 40 in 64-bit), a pthread mutex elsewhere (at most
    // 48 bytes on the platforms we build for).
    alignas(void *) unsigned char storage_[64];
};

// Holds a lock for the lifetime of a scope.
class Locked {
public:
    explicit Locked(Lock &lock) : lock_(lock) { lock_.take(); }
    ~Locked() { lock_.give_back(); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    Lock &lock_;
};

} // namespace kzq

#endif
