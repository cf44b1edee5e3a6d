// Runs the binary tools (objdump, nm, unzip, ...) that the checks of the built deliverables read
// them with.
#ifndef KZQ_TESTS_SHELL_H
#define KZQ_TESTS_SHELL_H

#include <string>

namespace kzq_test {

// The standard output of a shell command; empty when it cannot be run.
std::string command_output(const std::string &command);

// The exit status of a shell command, -1 when it cannot be run.
int command_status(const std::string &command);

} // namespace kzq_test

#endif
