#include "module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

namespace kzq_host {

const char kLibraryFileName[] = "libkzqtools.so";

// By its full path in this program's folder: a name alone would be looked for in every folder of
// LD_LIBRARY_PATH first, and in the system's folders wherever this folder lacks it.
void *load_module() {
    char program[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof program) {
        return nullptr;
    }
    std::string path(program, static_cast<std::size_t>(length));
    path.erase(path.rfind('/') + 1);
    path += kLibraryFileName;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *find_export(void *module, const char *name) { return dlsym(module, name); }

void free_module(void *module) { dlclose(module); }

std::string describe_module(void *) { return {}; }

} // namespace kzq_host
