#include "platform/sockets_api.h"
#include "system_dlls.h"

#include <winsock.h>

#include <cstring>

namespace kzq {
namespace {

// Windows Sockets 1.1 from the system folder's WSOCK32, which the library does not import:
// WSOCK32 is no known DLL, and an import of it would be looked for in the host's folder first
// (see system_dlls.h). It is loaded by its full path at the first start-up and given back at
// the last clean-up, so that the library holds it only while a call needs it: giving it back
// when the library is unloaded would be a call that the system forbids there. The host entry
// and the address texts that it hands out are kept per thread by the sockets layer itself, so
// one object serves every thread.
class Win32SocketsApi final : public SocketsApi {
public:
    Win32SocketsApi() { InitializeCriticalSection(&lock_); }
    ~Win32SocketsApi() { DeleteCriticalSection(&lock_); }
    Win32SocketsApi(const Win32SocketsApi &) = delete;
    Win32SocketsApi &operator=(const Win32SocketsApi &) = delete;

    // A WSOCK32 that cannot be loaded, or lacks a function, fails like a start-up that the
    // sockets layer refused.
    int startup(std::uint16_t version, std::uint16_t &reportedVersion) override {
        if (!acquire()) {
            return WSASYSNOTREADY;
        }
        WSADATA data;
        int result = functions_.startup(version, &data);
        if (result != 0) {
            release();
            return result;
        }
        reportedVersion = data.wVersion;
        return 0;
    }

    int host_name(char *name, int length) override { return functions_.hostName(name, length); }

    const char *const *lookup(const char *name) override {
        hostent *entry = functions_.lookup(name);
        return entry == nullptr ? nullptr : entry->h_addr_list;
    }

    const char *address_to_text(const char *address) override {
        in_addr value;
        std::memcpy(&value, address, sizeof value);
        return functions_.addressToText(value);
    }

    void cleanup() override {
        functions_.cleanup();
        release();
    }

private:
    // The functions of the loaded WSOCK32, with the types that the system's header declares.
    struct Functions {
        decltype(&WSAStartup) startup = nullptr;
        decltype(&gethostname) hostName = nullptr;
        decltype(&gethostbyname) lookup = nullptr;
        decltype(&inet_ntoa) addressToText = nullptr;
        decltype(&WSACleanup) cleanup = nullptr;
    };

    // Counts one more user, loading WSOCK32 for the first; false, counting nobody, when it
    // cannot be loaded or lacks a function. The functions change only while nobody uses them,
    // so each user reads them between its acquire() and release() without the lock.
    bool acquire() {
        EnterCriticalSection(&lock_);
        if (users_ == 0 && !load()) {
            LeaveCriticalSection(&lock_);
            return false;
        }
        ++users_;
        LeaveCriticalSection(&lock_);
        return true;
    }

    void release() {
        EnterCriticalSection(&lock_);
        if (--users_ == 0) {
            unload();
        }
        LeaveCriticalSection(&lock_);
    }

    bool load() {
        module_ = load_system_dll("wsock32.dll");
        if (module_ == nullptr) {
            return false;
        }
        functions_.startup = find_function<decltype(functions_.startup)>(module_, "WSAStartup");
        functions_.hostName = find_function<decltype(functions_.hostName)>(module_, "gethostname");
        functions_.lookup = find_function<decltype(functions_.lookup)>(module_, "gethostbyname");
        functions_.addressToText =
            find_function<decltype(functions_.addressToText)>(module_, "inet_ntoa");
        functions_.cleanup = find_function<decltype(functions_.cleanup)>(module_, "WSACleanup");
        if (functions_.startup == nullptr || functions_.hostName == nullptr ||
            functions_.lookup == nullptr || functions_.addressToText == nullptr ||
            functions_.cleanup == nullptr) {
            unload();
            return false;
        }
        return true;
    }

    void unload() {
        FreeLibrary(module_);
        module_ = nullptr;
        functions_ = Functions{};
    }

    CRITICAL_SECTION lock_;
    unsigned users_ = 0;       // calls between a successful start-up and their clean-up
    HMODULE module_ = nullptr; // WSOCK32 while users_ is above zero
    Functions functions_;
};

Win32SocketsApi api;

} // namespace

SocketsApi &system_sockets_api() { return api; }

} // namespace kzq
