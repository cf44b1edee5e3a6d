// The platform's side of loading the library: its file name and the system's loader calls.
#ifndef KZQ_HOST_MODULE_H
#define KZQ_HOST_MODULE_H

#include <string>

namespace kzq_host {

extern const char kLibraryFileName[];

// Loads the library that lies beside this program, by its full path there and from no other
// folder; null when it cannot be loaded.
void *load_module();
// The address of an export, or null.
void *find_export(void *module, const char *name);
void free_module(void *module);
// See Library::describe().
std::string describe_module(void *module);

} // namespace kzq_host

#endif
