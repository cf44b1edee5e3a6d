// The stop bytes of a value line, found sixteen at once where the processor has SSE2 and one by
// one otherwise (the scalar build), against a byte-by-byte account of the same line.
#include "stop_bytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace kzq_test {
namespace {

bool is_stop(char c, bool high) {
    return c == '"' || c == '\\' || (high && static_cast<unsigned char>(c) >= 0x80);
}

// The first stop at or after `i`, the slow way.
std::size_t expected_next(const std::string &line, std::size_t i, bool high) {
    while (i < line.size() && !is_stop(line[i], high)) {
        ++i;
    }
    return i < line.size() ? i : line.size();
}

kzq::LeadBytes cp932_leads() {
    kzq::LeadBytes leads;
    leads.add_range(0x81, 0x9F);
    leads.add_range(0xE0, 0xFC);
    return leads;
}

// Lines of every length up to three blocks and a bit, made of stops and the bytes around them,
// each held in a heap block of exactly its own size, so that the sanitizer build catches a read
// past either end. Every offset is asked, in order and backwards, as the reader asks them.
TEST(StopBytes, FindsEveryStopAndReadsOnlyTheLine) {
    const char alphabet[] = {'"', '\\', 'a', '=', '\n', '\0', '\x7F', '\x80', '\x81', '\xE9',
                             '\xFF'};
    std::mt19937 random(20261213);
    const kzq::LeadBytes none;
    const kzq::LeadBytes cp932 = cp932_leads();
    for (std::size_t size = 0; size <= 200; ++size) {
        for (int sample = 0; sample < 8; ++sample) {
            std::string line(size, 'x');
            // Some lines are dense with stops, some hold one or none.
            unsigned density = sample % 4 == 0 ? 0 : 1u << (sample % 4 * 2);
            for (char &c : line) {
                if (density != 0 && random() % density == 0) {
                    c = alphabet[random() % sizeof alphabet];
                }
            }
            auto exact = std::make_unique<char[]>(size);
            if (size != 0) {
                std::memcpy(exact.get(), line.data(), size);
            }
            for (const kzq::LeadBytes *leads : {&none, &cp932}) {
                SCOPED_TRACE("size " + std::to_string(size) + ", sample " +
                             std::to_string(sample) + (leads->any() ? ", 932" : ", 1252"));
                kzq::StopBytes forward({exact.get(), size}, *leads);
                kzq::StopBytes backward({exact.get(), size}, *leads);
                for (std::size_t i = 0; i <= size + 1; ++i) {
                    ASSERT_EQ(forward.next(i), expected_next(line, i, leads->any())) << "at " << i;
                    std::size_t j = size + 1 - i;
                    ASSERT_EQ(backward.next(j), expected_next(line, j, leads->any())) << "at " << j;
                }
            }
        }
    }
}

} // namespace
} // namespace kzq_test
