#include "platform/lock.h"

#include <windows.h>

namespace kzq {
namespace {

CRITICAL_SECTION *section(unsigned char *storage) {
    static_assert(sizeof(CRITICAL_SECTION) <= 64, "the lock's storage holds a critical section");
    return reinterpret_cast<CRITICAL_SECTION *>(storage);
}

} // namespace

// On Windows XP, InitializeCriticalSection cannot fail (it raises no exception from Vista on
// either), and it is available everywhere the library runs.
Lock::Lock() { InitializeCriticalSection(section(storage_)); }
Lock::~Lock() { DeleteCriticalSection(section(storage_)); }
void Lock::take() { EnterCriticalSection(section(storage_)); }
void Lock::give_back() { LeaveCriticalSection(section(storage_)); }

} // namespace kzq
