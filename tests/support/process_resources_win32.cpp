#include "process_resources.h"

#include <windows.h>

#include <vector>

namespace kzq_test {
namespace {

// The system's table of every process's handles, as the system information call of the native
// layer gives it. Wine answers GetProcessHandleCount with zero, but keeps this table as Windows
// does.
constexpr ULONG kExtendedHandleInformation = 64;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// The table is a count and a word kept free, then the entries.
struct HandleTableEntry {
    void *object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT objectType;
    ULONG attributes;
    ULONG reserved;
};

using QuerySystemInformation = LONG(WINAPI *)(ULONG, void *, ULONG, ULONG *);

} // namespace

std::uint64_t address_space_bytes() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::uint64_t bytes = 0;
    auto *address = static_cast<char *>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (address < system.lpMaximumApplicationAddress &&
           VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State != MEM_FREE) {
            bytes += region.RegionSize;
        }
        address = static_cast<char *>(region.BaseAddress) + region.RegionSize;
    }
    return bytes;
}

std::uint64_t allocated_bytes() {
    std::uint64_t committed = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char *address = nullptr;
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char *>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            committed += region.RegionSize;
        }
        // The last region ends at the top of the address space.
        if (static_cast<const char *>(region.BaseAddress) + region.RegionSize <= address) {
            break;
        }
    }
    return committed;
}

std::uint64_t open_handles() {
    auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        return 0;
    }
    std::vector<ULONG_PTR> table(64 * 1024);
    LONG status;
    ULONG needed = 0;
    while ((status = query(kExtendedHandleInformation, table.data(),
                           static_cast<ULONG>(table.size() * sizeof table[0]), &needed)) ==
           kInfoLengthMismatch) {
        table.resize(table.size() * 2);
    }
    if (status != 0) {
        return 0;
    }
    const auto *entries = reinterpret_cast<const HandleTableEntry *>(table.data() + 2);
    std::uint64_t count = 0;
    for (ULONG_PTR i = 0; i < table[0]; ++i) {
        if (entries[i].processId == GetCurrentProcessId()) {
            ++count;
        }
    }
    return count;
}

// A process may hold as many handles as the system has room for.
bool allow_handles(std::uint64_t) { return true; }

} // namespace kzq_test
