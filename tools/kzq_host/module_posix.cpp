#include "module.h"

#include <dlfcn.h>

namespace kzq_host {

const char kLibraryFileName[] = "libkzqtools.so";

// The program's run path ($ORIGIN) makes the library beside it the one found.
void *load_module() { return dlopen(kLibraryFileName, RTLD_NOW | RTLD_LOCAL); }

void *find_export(void *module, const char *name) { return dlsym(module, name); }

void free_module(void *module) { dlclose(module); }

std::string describe_module(void *) { return {}; }

} // namespace kzq_host
