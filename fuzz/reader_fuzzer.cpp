// Feeds any bytes at all to the reader the way a host does and holds every call against the
// reference reader of the tests: the input is opened, read to its end and one call beyond,
// closed, read once more and closed again. Every result code and every byte of the caller's
// storage must be what the reference says, so a wrong entry stops the run as a crash does. The
// caller's buffers are heap blocks of exactly the most that a call may write into them, so a
// write one byte past that most lands in the address sanitizer's red zone.
//
// Most inputs reach the library's core through a reading slot over a file held in memory, which
// hands the input out in reads of a size that the input picks, and one in four of those is read
// as a system with a double-byte code page (932, 936 or 950) reads it; one in a hundred goes
// through a real file and the library's exports, so that the whole path stays in the run. Which
// way an input goes depends on its bytes alone, so a saved input replays the same way.
//
// Every input is also read through the entry API and held against the plain reference of the
// registry editor's rules: in memory through the core's table of entry files, in the same reads
// as above, or with the one in a hundred through the real file and the library's exports.
//
// The asan preset builds it (option KZQ_FUZZ) and the test command runs it for 60 seconds;
// CONTRIBUTING.md says how to run it for longer and what to do with an input that fails.
#include "entry_check.h"
#include "kzqtools.h"
#include "memory_entries.h"
#include "memory_exports.h"
#include "reference_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

void fail(const std::string &what) {
    std::fprintf(stderr, "reader fuzzer: %s\n", what.c_str());
    std::abort();
}

// FNV-1a: the input's own choice of its way and its read size.
std::uint32_t input_hash(const std::string &bytes) {
    std::uint32_t hash = 2166136261u;
    for (char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// The real file: one for the whole run, made in the temporary folder without a name, so that
// nothing is left there however the run ends, a failing input included. The library opens it
// by the name the process's descriptor table gives it.
struct UnnamedFile {
    int descriptor = -1;
    std::string path;
};

const UnnamedFile &unnamed_file() {
    static const UnnamedFile file = [] {
        const char *dir = std::getenv("TMPDIR");
        UnnamedFile made;
        made.descriptor =
            ::open(dir != nullptr && *dir != '\0' ? dir : "/tmp", O_TMPFILE | O_RDWR, 0600);
        if (made.descriptor < 0) {
            fail("cannot make a file in the temporary folder");
        }
        made.path = "/proc/self/fd/" + std::to_string(made.descriptor);
        return made;
    }();
    return file;
}

const std::string &written_file(const std::string &bytes) {
    const UnnamedFile &file = unnamed_file();
    if (::ftruncate(file.descriptor, 0) != 0 ||
        ::pwrite(file.descriptor, bytes.data(), bytes.size(), 0) !=
            static_cast<ssize_t>(bytes.size())) {
        fail("cannot write the input file");
    }
    return file.path;
}

std::string compare_through_file(const std::string &bytes) {
    const kzq_host::Exports exports{KZQOpenRegFileRead, KZQGetNextRegFileLine, KZQCloseRegFile,
                                    KZQGetHostIPList};
    return kzq_reference::compare_with_reference(exports, written_file(bytes), bytes, 0);
}

std::string compare_entries_through_file(const std::string &bytes) {
    const kzq_host::EntryExports exports{KZQRegFileOpenW, KZQRegFileOpenUtf8, KZQRegFileNext,
                                         KZQRegFileClose};
    return kzq_reference::compare_entries_with_reference(exports, written_file(bytes), bytes);
}

// Most inputs are handed out whole, as a file is; the others in reads of up to a few
// kilobytes, or of a few bytes, so that lines, marks and pairs of UTF-16 bytes fall across
// the reader's refills.
std::size_t read_size(std::uint32_t hash) {
    switch (hash >> 8 & 7) {
    case 0:
        return 1 + (hash >> 16) % 16;
    case 1:
        return 1 + (hash >> 16) % 5000;
    default:
        return static_cast<std::size_t>(-1);
    }
}

// One in four inputs read in memory is read with the lead bytes of a double-byte code page.
int code_page(std::uint32_t hash) {
    static const int kDoubleByte[] = {932, 936, 950};
    return (hash >> 12 & 3) == 0 ? kDoubleByte[(hash >> 24) % 3] : 0;
}

} // namespace

// The address sanitizer keeps freed blocks away from new requests for a while, so that a use
// after a release finds them poisoned: 256 MB by default, through which the thousands of inputs
// a second would cycle and keep faulting fresh pages in. Every block of one input is freed and
// used within a few megabytes of allocations, well inside 16 MB.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::uint32_t hash = input_hash(bytes);
    const std::string difference = hash % 100 == 0
                                       ? compare_through_file(bytes)
                                       : kzq_fuzz::compare_in_memory(bytes, read_size(hash),
                                                                     code_page(hash));
    if (!difference.empty()) {
        fail("the library and the reference disagree: " + difference);
    }
    const std::string entryDifference = hash % 100 == 0
                                            ? compare_entries_through_file(bytes)
                                            : kzq_fuzz::compare_entries_in_memory(
                                                  bytes, read_size(hash));
    if (!entryDifference.empty()) {
        fail("the entry API and the reference of the editor's rules disagree: " +
             entryDifference);
    }
    return 0;
}
