#include "host_library.h"

#include "module.h"

namespace kzq_host {
namespace {

template <typename Fn> bool resolve(void *module, const char *name, Fn &fn) {
    fn = reinterpret_cast<Fn>(find_export(module, name));
    return fn != nullptr;
}

} // namespace

bool Library::load() {
    if (loaded()) {
        return true;
    }
    void *module = load_module();
    if (module == nullptr) {
        problem_ = std::string(kLibraryFileName) + " could not be loaded";
        return false;
    }
    if (!resolve(module, "KZQOpenRegFileRead", exports_.open) ||
        !resolve(module, "KZQGetNextRegFileLine", exports_.next) ||
        !resolve(module, "KZQCloseRegFile", exports_.close) ||
        !resolve(module, "KZQGetHostIPList", exports_.hostList)) {
        problem_ = std::string(kLibraryFileName) + " lacks one of its four exports";
        free_module(module);
        exports_ = Exports{};
        return false;
    }
    module_ = module;
    problem_.clear();
    return true;
}

void Library::unload() {
    if (module_ != nullptr) {
        free_module(module_);
        module_ = nullptr;
    }
    exports_ = Exports{};
}

std::string Library::describe() const {
    return loaded() ? describe_module(module_) : std::string();
}

} // namespace kzq_host
