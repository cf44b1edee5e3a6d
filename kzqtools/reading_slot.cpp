#include "reading_slot.h"

#include "line_source.h"

#include <new>

namespace kzq {

// One open file. The slot's own stream also has its line splitting, which works in a block of
// half a megabyte; a stream that a later open pushed out of the slot can never be read again,
// so it keeps nothing but its handle, which the contract keeps open until the unload.
struct ReadStream final : ByteSource {
    ReadStream(FileApi &api, FileHandle h) : files(api), handle(h) {}

    std::ptrdiff_t read(void *buffer, std::size_t capacity) override {
        return files.read(handle, buffer, capacity);
    }

    FileApi &files;
    FileHandle handle;
    LineSource *lines = nullptr; // at the start of its block; null once out of the slot
    ReadStream *next = nullptr;
};

namespace {

constexpr std::size_t kLinesSize =
    (sizeof(LineSource) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);

} // namespace

ReadingSlot::~ReadingSlot() {
    while (streams_ != nullptr) {
        files_.close(streams_->handle);
        release(streams_);
    }
}

kzq_result_t ReadingSlot::open(const char *fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        return KZQ_ERR_NO_FILE_NAME;
    }
    // Whatever happens now, the slot lets go of the stream it held; that stream stays open,
    // and its buffers go back to the heap before the new stream takes its own.
    if (state_ == State::Open) {
        release_lines(current_);
    }
    state_ = State::Empty;
    current_ = nullptr;

    void *node = memory_.allocate(sizeof(ReadStream));
    if (node == nullptr) {
        return KZQ_ERR_FILE_OPEN;
    }
    void *block = memory_.allocate(kLinesSize + LineSource::kStorageSize);
    FileHandle handle = block != nullptr ? files_.open_read(fileName) : kNoFile;
    if (handle == kNoFile) {
        if (block != nullptr) {
            memory_.release(block);
        }
        memory_.release(node);
        return KZQ_ERR_FILE_OPEN;
    }
    auto *stream = new (node) ReadStream(files_, handle);
    stream->lines =
        new (block) LineSource(*stream, static_cast<unsigned char *>(block) + kLinesSize);
    stream->next = streams_;
    streams_ = stream;
    current_ = stream;
    state_ = State::Open;
    return KZQ_SUCCESS;
}

kzq_result_t ReadingSlot::next(int32_t *isKey, char *keyOrName, char *data, char *type,
                               uint32_t *byteCount) {
    if (state_ != State::Open) {
        return KZQ_ERR_FILE_READ;
    }
    return read_entry(*current_->lines, memory_, leads_,
                      EntryOutput{isKey, keyOrName, data, type, byteCount});
}

kzq_result_t ReadingSlot::close() {
    if (state_ != State::Open) {
        return KZQ_ERR_FILE_CLOSE;
    }
    bool closed = files_.close(current_->handle);
    release(current_);
    current_ = nullptr;
    state_ = State::Closed;
    return closed ? KZQ_SUCCESS : KZQ_ERR_FILE_CLOSE;
}

std::size_t ReadingSlot::open_streams() const {
    std::size_t count = 0;
    for (ReadStream *s = streams_; s != nullptr; s = s->next) {
        ++count;
    }
    return count;
}

// Gives back a stream's line splitting and the block it works in, if it still has them.
void ReadingSlot::release_lines(ReadStream *stream) {
    if (stream->lines != nullptr) {
        stream->lines->~LineSource();
        memory_.release(stream->lines);
        stream->lines = nullptr;
    }
}

// Unlinks a stream whose handle is closed and gives back all it holds.
void ReadingSlot::release(ReadStream *stream) {
    ReadStream **link = &streams_;
    while (*link != stream) {
        link = &(*link)->next;
    }
    *link = stream->next;
    release_lines(stream);
    stream->~ReadStream();
    memory_.release(stream);
}

} // namespace kzq
