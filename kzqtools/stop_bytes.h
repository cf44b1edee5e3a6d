// Where a value line's split and its unescaping have something to decide: the bytes that are
// quotation marks or backslashes, and where the code page has lead bytes, every byte from 0x80
// up (which holds them all). Every other byte is copied as it is, so the reader goes from one
// such byte to the next instead of through every character.
#ifndef KZQ_STOP_BYTES_H
#define KZQ_STOP_BYTES_H

#include "lead_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kzq {

class StopBytes {
public:
    StopBytes(std::string_view line, const LeadBytes &leads)
        : line_(line), high_(leads.any()) {}

    std::string_view line() const { return line_; }

    // The offset of the first stop byte at or after `i`, or the line's size if none follows.
    std::size_t next(std::size_t i) {
        while (i < line_.size()) {
            std::size_t block = i & ~(kBlock - 1);
            if (block != block_) {
                find_block(block);
            }
            if (std::uint64_t later = stops_ >> (i - block)) {
                return i + static_cast<std::size_t>(__builtin_ctzll(later));
            }
            i = block + kBlock;
        }
        return line_.size();
    }

private:
    // The line is searched a block at a time, as far as the reader asks.
    static constexpr std::size_t kBlock = 64;

    void find_block(std::size_t block);

    std::string_view line_;
    bool high_;
    std::size_t block_ = 1; // the offset of the block that stops_ describes; 1 for none yet
    std::uint64_t stops_ = 0; // bit k: the byte at block_ + k is a stop
};

} // namespace kzq

#endif
