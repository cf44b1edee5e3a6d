/*
 * Reads whole files as raw bytes and fills marks into template texts, each mark given with the
 * value that takes its place.
 */
#include "process.h"

#include <cstdio>

namespace kzq_test {

std::string read_file(const std::string &path) {
    std::string text;
    // A file that cannot be opened gives an empty text, the same as an empty file.
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
            text.append(buffer, got);
        }
        std::fclose(f);
    }
    return text;
}

std::string fill_in_marks(std::string text,
                          std::initializer_list<std::pair<std::string_view, std::string_view>> marks) {
    for (const auto &[mark, value] : marks) {
        // Only the first occurrence of each mark is replaced, marks are applied in the order
        // given, and a mark that is absent is passed over silently.
        if (std::string::size_type at = text.find(mark); at != std::string::npos) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

} // namespace kzq_test
