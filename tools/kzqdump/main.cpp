// kzqdump: prints every entry that kzqtools delivers for a registry export file, or the host's
// address list. Its usage (command_line.cpp) names the options and the exit statuses.
//
// For a file, the last line on standard output names the result that ended the read:
// KZQ_END_OF_FILE, or the failure. A failure is named on standard error too, with the system's
// reason when the file could not be opened or read; a failed address list prints its result's
// name there.
#include "command_line.h"
#include "entry_format.h"
#include "entry_reader.h"
#include "host_library.h"
#include "result_names.h"
#include "unreadable_reason.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include "system_dlls.h"

#include <fcntl.h>
#include <io.h>
#endif

namespace {

void print_line(const std::string &line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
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

// "kzqdump: FILE: RESULT", and after a failed open or read the system's reason.
void report_failure(const char *path, kzq_result_t result) {
    std::string line = std::string("kzqdump: ") + path + ": " + kzq::result_name(result);
    if (result == KZQ_ERR_FILE_OPEN || result == KZQ_ERR_FILE_READ) {
        std::string reason = kzqdump::unreadable_reason(path);
        if (!reason.empty()) {
            line += ": " + reason;
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

int dump_file(const kzq_host::Exports &library, const char *path, bool json) {
    kzq_result_t result = library.open(path);
    if (result != KZQ_SUCCESS) {
        report_failure(path, result);
        return 1;
    }
    kzq_host::EntryReader reader(library);
    result = kzq_host::read_entries(reader, [json](const kzq_host::Entry &entry) {
        print_line(json ? kzqdump::format_entry_json(entry) : kzqdump::format_entry(entry));
    });
    const char *name = kzq::result_name(result);
    print_line(json ? kzqdump::format_end_json(name) : kzqdump::format_end(name));
    library.close();
    if (result != KZQ_END_OF_FILE) {
        std::fflush(stdout);
        report_failure(path, result);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
    // kzqdump is run from whatever folder a user is in: no DLL may be taken from there.
    kzq::leave_current_folder_out_of_dll_search();
    // The same bytes as on any other system: no CR before each line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const kzqdump::CommandLine line = kzqdump::parse_command_line(argc, argv);
    if (line.action == kzqdump::Action::Help) {
        std::fputs(kzqdump::kUsage, stdout);
        return 0;
    }
    if (line.action == kzqdump::Action::Wrong) {
        std::fprintf(stderr, "kzqdump: %s\n%s", line.problem.c_str(), kzqdump::kUsage);
        return 2;
    }
    if (line.action == kzqdump::Action::Version) {
        print_line("kzqdump " KZQ_VERSION);
    }

    kzq_host::Library library;
    if (!library.loaded()) {
        std::fprintf(stderr, "kzqdump: %s\n", library.problem().c_str());
        return 3;
    }
    int status = 0;
    if (line.action == kzqdump::Action::Version) {
        std::string described = library.describe();
        if (!described.empty()) {
            print_line(described);
        }
    } else if (line.action == kzqdump::Action::HostList) {
        status = dump_host_list(library.exports());
    } else {
        status = dump_file(library.exports(), line.file, line.json);
    }
    std::fflush(stdout);
    return status;
}
