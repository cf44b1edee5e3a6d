#include "core_exports.h"

#include <cstdlib>

namespace kzq_test {
namespace {

kzq::ReadingSlot *living = nullptr;

kzq_result_t KZQ_CALL open(const char *fileName) { return living->open(fileName); }

kzq_result_t KZQ_CALL next(int32_t *isKey, char *keyOrName, char *data, char *type,
                           uint32_t *byteCount) {
    return living->next(isKey, keyOrName, data, type, byteCount);
}

kzq_result_t KZQ_CALL close() { return living->close(); }

} // namespace

CoreExports::CoreExports(kzq::FileApi &files, kzq::Memory &memory, const kzq::LeadBytes &leads)
    : slot_(files, memory, leads) {
    if (living != nullptr) {
        std::abort();
    }
    living = &slot_;
    exports_.open = open;
    exports_.next = next;
    exports_.close = close;
}

CoreExports::~CoreExports() { living = nullptr; }

} // namespace kzq_test
