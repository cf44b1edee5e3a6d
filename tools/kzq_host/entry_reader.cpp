#include "entry_reader.h"

namespace kzq_host {

EntryStorage::EntryStorage()
    : keyOrName(KZQ_TEXT_BYTES), type(KZQ_TEXT_BYTES), data(KZQ_DATA_BYTES) {}

EntryReader::EntryReader(const Exports &exports) : exports_(exports) {
    // The buffers stay where they are for the reader's life.
    entry_.keyOrName = storage_.keyOrName.data();
    entry_.type = storage_.type.data();
    entry_.data = storage_.data.data();
}

} // namespace kzq_host
