// Reads entries through a reading slot over fake files, the way a host does, through the checked
// caller: every buffer holds a pattern before each call, so that any byte written beyond what an
// entry delivers shows.
#ifndef KZQ_TESTS_SLOT_READER_H
#define KZQ_TESTS_SLOT_READER_H

#include "checked_caller.h"
#include "fake_file_api.h"
#include "fake_memory.h"
#include "reading_slot.h"
#include "result_names.h"

#include <gtest/gtest.h>

#include <string>

namespace kzq_test {

// The most each buffer receives, and a guard after it that nothing may touch.
constexpr std::size_t kTextMost = KZQ_TEXT_BYTES;
constexpr std::size_t kDataMost = KZQ_DATA_BYTES;
constexpr std::size_t kGuard = 64;

class SlotReader {
public:
    // Reads texts with the lead bytes `leads`; none by default, as UTF-8 and 1252.
    explicit SlotReader(const kzq::LeadBytes &leads = kzq::kNoLeadBytes)
        : slot(files, memory, leads) {}

    FakeFileApi files;
    FakeMemory memory;
    kzq::ReadingSlot slot;

    kzq_result_t open(const std::string &content, const std::string &name = "test.reg") {
        files.files[name] = content;
        return slot.open(name.c_str());
    }

    // Reads the next entry; checks that nothing was written beyond what it delivered, and on
    // any result but success, that nothing was written at all.
    Delivered next() {
        Delivered d = caller_.take(caller_.call(
            [this](std::int32_t *isKey, char *keyOrName, char *data, char *type,
                   std::uint32_t *byteCount) {
                return slot.next(isKey, keyOrName, data, type, byteCount);
            }));
        EXPECT_EQ(d.problem, "");
        return d;
    }

private:
    CheckedCaller caller_{kGuard};
};

} // namespace kzq_test

#endif
