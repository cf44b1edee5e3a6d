// A heap that can refuse blocks on demand and knows which blocks are still out.
#ifndef KZQ_TESTS_FAKE_MEMORY_H
#define KZQ_TESTS_FAKE_MEMORY_H

#include "platform/memory.h"

#include <cstdlib>
#include <map>

namespace kzq_test {

class FakeMemory final : public kzq::Memory {
public:
    // Refuse every block of this size (0: refuse none).
    std::size_t refuseSize = 0;
    // Refuse the n-th request (counted from 1; 0: none).
    int refuseNumber = 0;
    // Refuse every block larger than this (0: refuse none).
    std::size_t refuseAbove = 0;

    void *allocate(std::size_t size) override {
        ++allocations[size];
        ++requests;
        if (size == refuseSize || requests == refuseNumber || (refuseAbove > 0 && size > refuseAbove)) {
            return nullptr;
        }
        void *block = std::malloc(size);
        outstanding[block] = size;
        return block;
    }

    void release(void *block) override {
        outstanding.erase(block);
        std::free(block);
    }

    // The bytes of the blocks handed out and not released.
    std::size_t outstanding_bytes() const {
        std::size_t bytes = 0;
        for (const auto &block : outstanding) {
            bytes += block.second;
        }
        return bytes;
    }

    std::map<std::size_t, int> allocations; // requests by size, refused ones included
    int requests = 0;                       // every request, refused ones included
    std::map<void *, std::size_t> outstanding;
};

} // namespace kzq_test

#endif
