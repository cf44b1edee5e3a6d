// The reading exports served by the library's core inside the test program, over a file layer,
// a heap and lead bytes of the test's choosing: the way to read as a system with a double-byte
// code page does on a system that has none, or to read files held in memory.
#ifndef KZQ_TESTS_CORE_EXPORTS_H
#define KZQ_TESTS_CORE_EXPORTS_H

#include "host_library.h"
#include "lead_bytes.h"
#include "platform/file_api.h"
#include "platform/memory.h"
#include "reading_slot.h"

namespace kzq_test {

// One at a time: its exports are plain functions, which reach the one that lives.
class CoreExports {
public:
    CoreExports(kzq::FileApi &files, kzq::Memory &memory, const kzq::LeadBytes &leads);
    // Over the platform's own files and heap.
    explicit CoreExports(const kzq::LeadBytes &leads)
        : CoreExports(kzq::system_file_api(), kzq::system_memory(), leads) {}
    ~CoreExports();
    CoreExports(const CoreExports &) = delete;
    CoreExports &operator=(const CoreExports &) = delete;

    // Open, next and close; no host list.
    const kzq_host::Exports &exports() const { return exports_; }
    const kzq::ReadingSlot &slot() const { return slot_; }

private:
    kzq::ReadingSlot slot_;
    kzq_host::Exports exports_;
};

} // namespace kzq_test

#endif
