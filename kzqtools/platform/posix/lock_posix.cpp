#include "platform/lock.h"

#include <new>
#include <pthread.h>

namespace kzq {
namespace {

pthread_mutex_t *mutex(unsigned char *storage) {
    static_assert(sizeof(pthread_mutex_t) <= 64, "the lock's storage holds a mutex");
    return reinterpret_cast<pthread_mutex_t *>(storage);
}

} // namespace

Lock::Lock() { new (storage_) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER); }
Lock::~Lock() { pthread_mutex_destroy(mutex(storage_)); }
void Lock::take() { pthread_mutex_lock(mutex(storage_)); }
void Lock::give_back() { pthread_mutex_unlock(mutex(storage_)); }

} // namespace kzq
