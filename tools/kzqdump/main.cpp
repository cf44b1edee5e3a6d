// kzqdump: prints every entry that kzqtools delivers for a registry export file, through the
// four 8-bit exports or, with --entries, through the entry API; or the host's address list. Its
// usage (command_line.cpp) names the options and the exit statuses.
//
// For a file, the last line on standard output names the result that ended the read:
// KZQ_END_OF_FILE, or the failure. A failure is named on standard error too, with the system's
// reason when the file could not be opened or read; a failed address list prints its result's
// name there.
#include "command_line.h"
#include "entry_format.h"
#include "entry_reader.h"
#include "host_library.h"
#include "reg_entry_format.h"
#include "reg_file_reader.h"
#include "result_names.h"
#include "unreadable_reason.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#ifdef _WIN32
#include "system_dlls.h"
#include "wide_arguments.h"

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

// "kzqdump: FILE: RESULT", and after a failed open or read the system's reason, which it gives
// for `opened`, the path as the library was given it.
template <typename Path>
void report_failure(const char *path, Path opened, kzq_result_t result) {
    std::string line = std::string("kzqdump: ") + path + ": " + kzq::result_name(result);
    if (result == KZQ_ERR_FILE_OPEN || result == KZQ_ERR_FILE_READ) {
        std::string reason = kzqdump::unreadable_reason(opened);
        if (!reason.empty()) {
            line += ": " + reason;
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The line that names the result that ended a read, and the exit status it gives.
template <typename Path>
int finish_read(const char *path, Path opened, kzq_result_t result, bool json) {
    const char *name = kzq::result_name(result);
    print_line(json ? kzqdump::format_end_json(name) : kzqdump::format_end(name));
    if (result != KZQ_END_OF_FILE) {
        std::fflush(stdout);
        report_failure(path, opened, result);
        return 1;
    }
    return 0;
}

int dump_file(const kzq_host::Exports &library, const char *path, bool json) {
    kzq_result_t result = library.open(path);
    if (result != KZQ_SUCCESS) {
        report_failure(path, path, result);
        return 1;
    }
    kzq_host::EntryReader reader(library);
    result = kzq_host::read_entries(reader, [json](const kzq_host::Entry &entry) {
        print_line(json ? kzqdump::format_entry_json(entry) : kzqdump::format_entry(entry));
    });
    library.close();
    return finish_read(path, path, result, json);
}

// `path` names the file in messages; `opened` is what the entry API opens: the path in UTF-16
// on Windows, the same UTF-8 bytes elsewhere.
template <typename Path>
int dump_file_entries(const kzq_host::EntryExports &library, const char *path, Path opened,
                      bool json) {
    kzq_host::RegFileReader reader(library);
    kzq_result_t result;
    if constexpr (std::is_same_v<Path, const char *>) {
        result = reader.open_utf8(opened);
    } else {
        result = reader.open_w(reinterpret_cast<const kzq_char16_t *>(opened));
    }
    if (result != KZQ_SUCCESS) {
        report_failure(path, opened, result);
        return 1;
    }
    result = kzq_host::read_reg_entries(reader, [json](const KZQRegEntry &entry) {
        print_line(json ? kzqdump::format_reg_entry_json(entry)
                        : kzqdump::format_reg_entry(entry));
    });
    int status = finish_read(path, opened, result, json);
    kzq_result_t closed = reader.close();
    if (closed != KZQ_SUCCESS) {
        report_failure(path, opened, closed);
        return 1;
    }
    return status;
}

} // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
    // kzqdump is run from whatever folder a user is in: no DLL may be taken from there.
    kzq::leave_current_folder_out_of_dll_search();
    // The same bytes as on any other system: no CR before each line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    kzqdump::CommandLine line = kzqdump::parse_command_line(argc, argv);
#ifdef _WIN32
    // The entry API opens any path: --entries reads the command line again in UTF-16, where no
    // character of the path was lost, and its messages name the path in UTF-8.
    kzqdump::WideArguments wide;
    if (line.action == kzqdump::Action::DumpFile && line.entries) {
        if (!wide.read()) {
            std::fprintf(stderr, "kzqdump: the command line's UTF-16 form is not available\n");
            return 2;
        }
        line = kzqdump::parse_command_line(wide.count(), wide.utf8());
    }
#endif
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
    } else if (!line.entries) {
        status = dump_file(library.exports(), line.file, line.json);
    } else {
#ifdef _WIN32
        status = dump_file_entries(library.entryExports(), line.file,
                                   wide.wide(line.fileArgument), line.json);
#else
        status = dump_file_entries(library.entryExports(), line.file, line.file, line.json);
#endif
    }
    std::fflush(stdout);
    return status;
}
