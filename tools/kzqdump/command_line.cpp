/*
 * Turns argv into a CommandLine in one pass. Options are read left to right until "--", the first
 * argument that is not an option, or the end. What remains must be exactly one file, unless --ip
 * or --version was chosen. Every failure comes back as Action::Wrong with a problem line, built by
 * wrong().
 */
#include "command_line.h"

#include <string_view>
#include <utility>

namespace kzqdump {

const char kUsage[] =
    "usage: kzqdump [--entries] [--json] [--] FILE\n"
    "       kzqdump --ip\n"
    "       kzqdump --version\n"
    "       kzqdump -h | --help\n"
    "\n"
    "Prints every entry that kzqtools reads from the registry export FILE, one line each, and\n"
    "last the result that ended the read.\n"
    "\n"
    "  --entries   read FILE through the entry API instead of the four 8-bit exports: every\n"
    "              character in UTF-8, and each line that the registry editor does not act on\n"
    "  --json      one JSON object a line instead of fields separated by tabs\n"
    "  --ip        print the host's IPv4 addresses instead, one a line\n"
    "  --version   print kzqdump's version and, on Windows, that of the kzqtools.dll it loaded\n"
    "  --          end the options, so that FILE may start with '-'\n"
    "  -h, --help  print this help\n"
    "\n"
    "Exit status: 0 when the file was read to its end, or the addresses, the version or this\n"
    "help were printed; 1 when the library reported a failure; 2 for a wrong command line;\n"
    "3 when kzqtools could not be loaded.\n";

namespace {

CommandLine wrong(std::string problem) {
    CommandLine line;
    line.problem = std::move(problem);
    return line;
}

} // namespace

CommandLine parse_command_line(int argc, char **argv) {
    CommandLine line;
    const char *alone = nullptr; // --ip or --version, which take nothing else
    int next = 1;
    for (; next < argc; ++next) {
        std::string_view arg = argv[next];
        if (arg == "--") {
            ++next;
            break;
        }
        // A lone "-" or any argument not starting with '-' ends the options as a file: "kzqdump
        // --json - x" stops here at "-", leaving two arguments and the error "one FILE at a time".
        if (arg.size() < 2 || arg[0] != '-') {
            break;
        }
        if (arg == "-h" || arg == "--help") {
            line.action = Action::Help;
            return line;
        }
        if (arg == "--json") {
            line.json = true;
        } else if (arg == "--entries") {
            line.entries = true;
        } else if (arg == "--ip" || arg == "--version") {
            // A second --ip or --version is wrong, even when it repeats the first.
            if (alone != nullptr) {
                return wrong(std::string(alone) + " takes no other argument");
            }
            alone = argv[next];
        } else {
            return wrong("unknown option: " + std::string(arg));
        }
    }
    int files = argc - next;
    if (alone != nullptr) {
        // --ip and --version refuse a file and refuse --json or --entries. A -h or --help given
        // after them still wins, because it returns as soon as it is met.
        if (files != 0 || line.json || line.entries) {
            return wrong(std::string(alone) + " takes no other argument");
        }
        line.action = std::string_view(alone) == "--ip" ? Action::HostList : Action::Version;
        return line;
    }
    if (files != 1) {
        return wrong(files == 0 ? "no FILE given" : "one FILE at a time");
    }
    line.action = Action::DumpFile;
    line.file = argv[next];
    line.fileArgument = next;
    return line;
}

} // namespace kzqdump
