// A block of the heap that grows with what it must hold, taken through `Memory` so that tests can
// refuse it; the entry reader keeps its lines, texts and bytes in such blocks, and so needs memory
// for its largest line and entry, whatever the file's size.
#ifndef KZQ_GROWING_BUFFER_H
#define KZQ_GROWING_BUFFER_H

#include "platform/memory.h"

#include <cstddef>
#include <cstring>

namespace kzq {

template <typename T> class GrowingBuffer {
public:
    explicit GrowingBuffer(Memory &memory) : memory_(memory) {}
    ~GrowingBuffer() {
        if (data_ != nullptr) {
            memory_.release(data_);
        }
    }
    GrowingBuffer(const GrowingBuffer &) = delete;
    GrowingBuffer &operator=(const GrowingBuffer &) = delete;

    T *data() { return data_; }
    const T *data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

    // Exchanges the blocks of two buffers of the same memory.
    void swap(GrowingBuffer &other) {
        T *data = data_;
        std::size_t capacity = capacity_;
        data_ = other.data_;
        capacity_ = other.capacity_;
        other.data_ = data;
        other.capacity_ = capacity;
    }

    // Makes room for at least `count` elements and keeps the first `keep` of those it holds.
    // Grows by doubling, so that a text that grows piece by piece is copied a few times only.
    // Returns false, with the buffer as it was, when the heap refuses or `count` elements
    // could not be counted in bytes.
    bool reserve(std::size_t count, std::size_t keep) {
        if (count <= capacity_) {
            return true;
        }
        constexpr std::size_t kMost = static_cast<std::size_t>(-1) / sizeof(T);
        if (count > kMost) {
            return false;
        }
        std::size_t grown = capacity_ < kMost / 2 ? capacity_ * 2 : kMost;
        if (grown < count) {
            grown = count;
        }
        if (grown < kSmallest) {
            grown = kSmallest;
        }
        void *block = memory_.allocate(grown * sizeof(T));
        if (block == nullptr && grown > count) {
            block = memory_.allocate(count * sizeof(T)); // the doubling was too much; the need is not
            grown = count;
        }
        if (block == nullptr) {
            return false;
        }
        if (data_ != nullptr) {
            std::memcpy(block, data_, keep * sizeof(T));
            memory_.release(data_);
        }
        data_ = static_cast<T *>(block);
        capacity_ = grown;
        return true;
    }

private:
    static constexpr std::size_t kSmallest = 256;

    Memory &memory_;
    T *data_ = nullptr;
    std::size_t capacity_ = 0;
};

} // namespace kzq

#endif
