#include "entry_reader.h"

#include <algorithm>

namespace kzq_host {

EntryStorage::EntryStorage(std::size_t slack)
    : keyOrName(KZQ_TEXT_BYTES + slack), type(KZQ_TEXT_BYTES + slack), data(KZQ_DATA_BYTES + slack) {}

void EntryStorage::fill_with_pattern() {
    isKey = kPatternIsKey;
    byteCount = KZQ_NO_BYTES;
    std::fill(keyOrName.begin(), keyOrName.end(), kPatternByte);
    std::fill(type.begin(), type.end(), kPatternByte);
    std::fill(data.begin(), data.end(), kPatternByte);
}

EntryReader::EntryReader(const Exports &exports, std::size_t slack, Refill refill)
    : exports_(exports), storage_(slack), refill_(refill) {}

kzq_result_t EntryReader::next() {
    if (refill_ == Refill::Pattern) {
        storage_.fill_with_pattern();
    } else {
        storage_.isKey = 0;
        storage_.byteCount = KZQ_NO_BYTES;
    }
    kzq_result_t result =
        exports_.next(&storage_.isKey, storage_.keyOrName.data(), storage_.data.data(),
                      storage_.type.data(), &storage_.byteCount);
    if (result == KZQ_SUCCESS) {
        entry_.isKey = storage_.isKey != 0;
        entry_.keyOrName = storage_.keyOrName.data();
        entry_.type = storage_.type.data();
        entry_.data = storage_.data.data();
        // Keys write byteCount too (0), so the rule tells bytes from text for values only.
        entry_.hasBytes = !entry_.isKey && storage_.byteCount != KZQ_NO_BYTES;
        entry_.byteCount = entry_.hasBytes ? storage_.byteCount : 0;
    }
    return result;
}

} // namespace kzq_host
