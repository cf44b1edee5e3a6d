#include "export_lines.h"

#include "line_end_search.h"
#include "text_decoding.h"

#include <cstring>

namespace kzq {
namespace {

// The first read's size, and the least room that a refill asks the file to fill.
constexpr std::size_t kFirstCapacity = 64 * 1024;

} // namespace

// Moves what is not yet taken to the start of the raw block, grows the block when that fills
// it, and reads more. False when the heap refuses room; the file's end and a failed read end
// the reading (finished_).
bool ExportLines::fill() {
    if (pos_ > 0) {
        std::memmove(raw_.data(), raw_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        scanned_ -= pos_;
        zeroAt_ -= sawZero_ ? pos_ : 0;
        pos_ = 0;
    }
    std::size_t want = end_ + kFirstCapacity / 2;
    if (raw_.capacity() < kFirstCapacity) {
        want = kFirstCapacity;
    }
    if (raw_.capacity() - end_ < kFirstCapacity / 2 && !raw_.reserve(want, end_)) {
        return false;
    }
    std::ptrdiff_t got = bytes_.read(raw_.data() + end_, raw_.capacity() - end_);
    if (got <= 0) {
        finished_ = true;
        failed_ = got < 0;
    } else {
        end_ += static_cast<std::size_t>(got);
    }
    return true;
}

// Finds the next line's bounds, reading as much as it takes. False at the end of the file, after
// a failed read, and when the heap refuses room for the line (refused_): the line's bytes read so
// far are then dropped, and the search goes on for its end.
bool ExportLines::find_line(RawLine &line) {
    for (;;) {
        std::size_t usable = end_ - (end_ - pos_) % width_;
        std::size_t i = scanned_;
        // Zero characters are rare: the search passes over each one it stops at, taking note of
        // the first, until it finds a line end or the text at hand ends.
        for (;;) {
            const unsigned char *from = raw_.data() + i;
            i += width_ == 1 ? find_stop_byte(from, usable - i) : find_stop_unit(from, usable - i);
            if (i == usable || unit_at(i) != 0) {
                break;
            }
            if (!sawZero_) {
                sawZero_ = true;
                zeroAt_ = i;
            }
            i += width_;
        }
        scanned_ = i;
        if (i < usable) {
            std::size_t next = i + width_;
            if (unit_at(i) == '\r') {
                // Whether an LF follows may need another read.
                if (next == usable && !finished_) {
                    if (!fill()) {
                        refused_ = true;
                        return false;
                    }
                    continue;
                }
                if (next < usable && unit_at(next) == '\n') {
                    next += width_;
                }
            }
            line = {pos_, sawZero_ ? zeroAt_ : i, i, next};
            return true;
        }
        if (finished_) {
            if (failed_ || pos_ == usable) {
                return false;
            }
            line = {pos_, sawZero_ ? zeroAt_ : usable, usable, usable};
            return true;
        }
        if (!fill()) {
            refused_ = true;
            return false;
        }
    }
}

// Takes the line out of the raw bytes and decodes it after `prefix` units that units_ holds
// already.
ReadStatus ExportLines::deliver(const RawLine &raw, std::size_t prefix, UnitLine &line) {
    std::size_t count = (raw.textEnd - raw.begin) / width_;
    ++number_;
    pos_ = raw.next;
    scanned_ = pos_;
    sawZero_ = false;
    if (!units_.reserve(prefix + count + 1, prefix)) {
        return ReadStatus::NoMemory;
    }
    char16_t *out = units_.data() + prefix;
    if (width_ == 2) {
        copy_utf16le(raw_.data() + raw.begin, count, out);
    } else {
        count = widen_line(reinterpret_cast<const char *>(raw_.data() + raw.begin), count, out);
    }
    out[count] = 0;
    line.text = units_.data();
    line.length = prefix + count;
    line.number = number_;
    line.zero = raw.textEnd < raw.end;
    return ReadStatus::Line;
}

ReadStatus ExportLines::read_line(UnitLine &line) {
    RawLine raw{};
    if (find_line(raw)) {
        return deliver(raw, 0, line);
    }
    if (!refused_) {
        return failed_ ? ReadStatus::Failure : ReadStatus::End;
    }
    // The heap has no room for the line: what is held of it is dropped, and its end is looked
    // for with the room there is. The next read goes on after it.
    bool found = false;
    do {
        refused_ = false;
        pos_ = end_;
        scanned_ = end_;
        sawZero_ = false;
        found = find_line(raw);
    } while (!found && refused_);
    ++number_;
    if (found) {
        pos_ = raw.next;
        scanned_ = pos_;
    }
    return ReadStatus::NoMemory;
}

ReadStatus ExportLines::read_header(UnitLine &line) {
    while (end_ < 2 && !finished_) {
        if (!fill()) {
            return ReadStatus::NoMemory;
        }
    }
    if (end_ < 2) {
        return failed_ ? ReadStatus::Failure : ReadStatus::End;
    }
    const unsigned char *b = raw_.data();
    pos_ = 2;
    scanned_ = 2;
    if (b[0] == 0xFF && b[1] == 0xFE) {
        width_ = 2;
        return read_line(line);
    }
    if (!units_.reserve(3, 0)) {
        return ReadStatus::NoMemory;
    }
    units_.data()[0] = b[0];
    units_.data()[1] = b[1];
    RawLine raw{};
    if (find_line(raw)) {
        return deliver(raw, 2, line);
    }
    if (refused_ || failed_) {
        return refused_ ? ReadStatus::NoMemory : ReadStatus::Failure;
    }
    // Only the two bytes: the editor's header is those alone.
    units_.data()[2] = 0;
    line.text = units_.data();
    line.length = 2;
    line.number = ++number_;
    line.zero = false;
    return ReadStatus::Line;
}

} // namespace kzq
