#include "process.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kzq_test {

std::vector<std::string> golden_fixtures() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(data_file(""), error)) {
        const fs::path &path = entry.path();
        if (path.extension() == ".reg" &&
            fs::exists(fs::path(path).replace_extension(".expected"), error)) {
            names.push_back(path.stem().string());
        }
    }
    // The directory's order is the file system's; a sorted list keeps the tests' order stable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kzq_test
