#include "process.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kzq_test {

std::vector<std::string> golden_fixtures(const std::string &folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(data_file(folder), error)) {
        const fs::path &path = entry.path();
        if (path.extension() == ".reg" &&
            fs::exists(fs::path(path).replace_extension(".expected"), error)) {
            names.push_back(folder + path.stem().string());
        }
    }
    // The directory's order is the file system's; a sorted list keeps the tests' order stable.
    std::sort(names.begin(), names.end());
    return names;
}

int fixture_code_page(const std::string &name) {
    std::size_t slash = name.rfind('/');
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    return file.rfind("cp", 0) == 0 ? std::atoi(file.c_str() + 2) : 0;
}

} // namespace kzq_test
