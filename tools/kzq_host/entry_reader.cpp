#include "entry_reader.h"

#include <algorithm>

namespace kzq_host {

EntryStorage::EntryStorage(std::size_t slack)
    : keyOrName(KZQ_TEXT_BYTES + slack),
      type(KZQ_TEXT_BYTES + slack),
      data(KZQ_DATA_BYTES + slack) {}

void EntryStorage::fill_with_pattern() {
    isKey = kPatternIsKey;
    byteCount = KZQ_NO_BYTES;
    std::fill(keyOrName.begin(), keyOrName.end(), kPatternByte);
    std::fill(type.begin(), type.end(), kPatternByte);
    std::fill(data.begin(), data.end(), kPatternByte);
}

EntryReader::EntryReader(const Exports &exports, std::size_t slack, Refill refill)
    : exports_(exports), storage_(slack), refill_(refill) {
    // The buffers stay where they are for the reader's life.
    entry_.keyOrName = storage_.keyOrName.data();
    entry_.type = storage_.type.data();
    entry_.data = storage_.data.data();
}

} // namespace kzq_host
