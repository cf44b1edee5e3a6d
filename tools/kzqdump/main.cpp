// kzqdump: prints every entry that kzqtools delivers for a registry export file, or the host's
// address list.
//
//   kzqdump FILE          one line an entry, for people
//   kzqdump --json FILE   one JSON object a line, for scripts
//   kzqdump --ip          the host's IPv4 addresses, one a line, in the library's order
//   kzqdump --version     its own version and, on Windows, the loaded DLL's file version
//
// For a file, the last line names the result that ended the read: KZQ_END_OF_FILE, or the
// failure. A failed address list prints its result's name on standard error. The exit status is
// 0 at the end of the file, after the list or the version, 1 on a failure of the library, 2 on a
// usage error and 3 when the library cannot be loaded.
#include "entry_format.h"
#include "entry_reader.h"
#include "host_library.h"
#include "result_names.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void print_line(const std::string &line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int usage() {
    std::fputs("usage: kzqdump [--json] FILE\n       kzqdump --ip\n       kzqdump --version\n",
               stderr);
    return 2;
}

int dump_host_list(const kzq_host::Exports &library) {
    std::vector<char> list(kzq_host::kHostListBytes);
    kzq_result_t result = library.hostList(list.data());
    if (result != KZQ_SUCCESS) {
        std::fprintf(stderr, "kzqdump: --ip: %s\n", kzq::result_name(result));
        return 1;
    }
    for (const char *text = list.data(); *text != '\0'; text += std::strlen(text) + 1) {
        print_line(text);
    }
    return 0;
}

int dump_file(const kzq_host::Exports &library, const char *path, bool json) {
    kzq_result_t result = library.open(path);
    if (result != KZQ_SUCCESS) {
        std::fprintf(stderr, "kzqdump: %s: %s\n", path, kzq::result_name(result));
        return 1;
    }
    kzq_host::EntryReader reader(library);
    result = kzq_host::read_entries(reader, [json](const kzq_host::Entry &entry) {
        print_line(json ? kzqdump::format_entry_json(entry) : kzqdump::format_entry(entry));
    });
    const char *name = kzq::result_name(result);
    print_line(json ? kzqdump::format_end_json(name) : kzqdump::format_end(name));
    library.close();
    return result == KZQ_END_OF_FILE ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
    // The same bytes as on any other system: no CR before each line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    bool hostList = argc > 1 && std::strcmp(argv[1], "--ip") == 0;
    bool version = argc > 1 && std::strcmp(argv[1], "--version") == 0;
    bool json = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--json") == 0) {
        json = true;
        first = 2;
    }
    if (hostList || version ? argc != 2 : argc - first != 1) {
        return usage();
    }
    if (version) {
        print_line("kzqdump " KZQ_VERSION);
    }

    kzq_host::Library library;
    if (!library.loaded()) {
        std::fprintf(stderr, "kzqdump: %s\n", library.problem().c_str());
        return 3;
    }
    int status = 0;
    if (version) {
        std::string described = library.describe();
        if (!described.empty()) {
            print_line(described);
        }
    } else {
        status = hostList ? dump_host_list(library.exports())
                          : dump_file(library.exports(), argv[first], json);
    }
    std::fflush(stdout);
    return status;
}
