// Feeds any bytes at all to the reader the way a host does and holds every call against the
// reference reader of the tests: the input becomes a file, which is opened, read to its end
// through the exports and one call beyond, closed, read once more and closed again. Every result
// code and every byte of the caller's storage must be what the reference says, so a wrong entry
// stops the run as a crash does. The caller's buffers are heap blocks of exactly the most that a
// call may write into them, so a write one byte past that most lands in the address sanitizer's
// red zone.
//
// The asan preset builds it (option KZQ_FUZZ) and the test command runs it for 60 seconds;
// README.md says how to run it for longer and what to do with an input that fails.
#include "kzqtools.h"
#include "reference_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

void fail(const char *what) {
    std::fprintf(stderr, "reader fuzzer: %s\n", what);
    std::abort();
}

// One file for the whole run, named after the process so that parallel jobs keep apart, and
// removed when the run ends.
char inputPath[512];

void remove_input() { std::remove(inputPath); }

const char *input_path() {
    if (inputPath[0] == '\0') {
        const char *dir = std::getenv("TMPDIR");
        std::snprintf(inputPath, sizeof inputPath, "%s/kzq-fuzz-%d.reg",
                      dir != nullptr && *dir != '\0' ? dir : "/tmp", static_cast<int>(getpid()));
        std::atexit(remove_input);
    }
    return inputPath;
}

bool write_input(const uint8_t *bytes, std::size_t size) {
    std::FILE *f = std::fopen(input_path(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool whole = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    if (!write_input(bytes, size)) {
        fail("cannot write the input file");
    }
    const kzq_reference::ReaderExports exports{KZQOpenRegFileRead, KZQGetNextRegFileLine,
                                               KZQCloseRegFile};
    std::string difference = kzq_reference::compare_with_reference(
        exports, input_path(), std::string(reinterpret_cast<const char *>(bytes), size), 0);
    if (!difference.empty()) {
        fail(("the library and the reference disagree: " + difference).c_str());
    }
    return 0;
}
