// The export generator's numbers: splitmix64, small and the same on every platform, which the
// standard library's distributions do not promise. A seed and an index start one sequence.
#ifndef KZQ_REFERENCE_GENERATOR_RANDOM_H
#define KZQ_REFERENCE_GENERATOR_RANDOM_H

#include <cstddef>
#include <cstdint>

namespace kzq_reference {

class Random {
public:
    Random(std::uint64_t seed, std::uint64_t index) : state_(seed) {
        state_ = next() ^ (index * 0xD1B54A32D192ED03ull);
    }
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }
    bool percent(unsigned p) { return below(100) < p; }

private:
    std::uint64_t state_;
};

} // namespace kzq_reference

#endif
