// A heap for programs that open thousands of files a second: a released block is kept for the
// next request of its size instead of going back to the system, where the address sanitizer's
// allocator would map and unmap the reader's stream blocks each time. While a block is kept it
// is poisoned, so a use after its release still fails as loudly as with the system's heap.
#ifndef KZQ_TESTS_FAKE_RECYCLING_MEMORY_H
#define KZQ_TESTS_FAKE_RECYCLING_MEMORY_H

#include "platform/memory.h"

#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace kzq_test {

class FakeRecyclingMemory final : public kzq::Memory {
public:
    FakeRecyclingMemory() = default;
    FakeRecyclingMemory(const FakeRecyclingMemory &) = delete;
    FakeRecyclingMemory &operator=(const FakeRecyclingMemory &) = delete;

    ~FakeRecyclingMemory() {
        for (auto &[size, blocks] : kept_) {
            for (void *block : blocks) {
                ASAN_UNPOISON_MEMORY_REGION(block, size);
                std::free(block);
            }
        }
    }

    void *allocate(std::size_t size) override {
        std::vector<void *> &blocks = kept_[size];
        void *block;
        if (blocks.empty()) {
            block = std::malloc(size);
        } else {
            block = blocks.back();
            blocks.pop_back();
            ASAN_UNPOISON_MEMORY_REGION(block, size);
        }
        if (block != nullptr) {
            sizes_[block] = size;
        }
        return block;
    }

    void release(void *block) override {
        auto it = sizes_.find(block);
        if (it == sizes_.end()) {
            std::abort(); // not a block of this heap, or released twice
        }
        ASAN_POISON_MEMORY_REGION(block, it->second);
        kept_[it->second].push_back(block);
        sizes_.erase(it);
    }

    // Blocks handed out and not released.
    std::size_t outstanding() const { return sizes_.size(); }

private:
    std::map<std::size_t, std::vector<void *>> kept_; // released blocks by size
    std::map<void *, std::size_t> sizes_;             // blocks out, with their sizes
};

} // namespace kzq_test

#endif
