// kzqdump's command line: what it is asked to do, or what is wrong with what it was given.
#ifndef KZQDUMP_COMMAND_LINE_H
#define KZQDUMP_COMMAND_LINE_H

#include <string>

namespace kzqdump {

// The usage, with the options and the exit statuses: on standard output when asked for, on
// standard error after a wrong command line.
extern const char kUsage[];

enum class Action { DumpFile, HostList, Version, Help, Wrong };

struct CommandLine {
    Action action = Action::Wrong;
    bool json = false;          // DumpFile: one JSON object a line
    bool entries = false;       // DumpFile: read through the entry API
    const char *file = nullptr; // DumpFile: the export to read
    int fileArgument = 0;       // DumpFile: FILE's index in argv
    std::string problem;        // Wrong: what is wrong, for the line before the usage
};

// Options come before the file and are taken in their order: the first -h or --help, or the
// first unknown option, decides. "--" ends the options; "-" alone is a file name.
CommandLine parse_command_line(int argc, char **argv);

} // namespace kzqdump

#endif
