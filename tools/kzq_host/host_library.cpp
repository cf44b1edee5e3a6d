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
        !resolve(module, "KZQGetHostIPList", exports_.hostList) ||
        !resolve(module, "KZQRegFileOpenW", entryExports_.openW) ||
        !resolve(module, "KZQRegFileOpenUtf8", entryExports_.openUtf8) ||
        !resolve(module, "KZQRegFileNext", entryExports_.next) ||
        !resolve(module, "KZQRegFileClose", entryExports_.close)) {
        problem_ = std::string(kLibraryFileName) + " lacks one of its exports";
        free_module(module);
        exports_ = Exports{};
        entryExports_ = EntryExports{};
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
    entryExports_ = EntryExports{};
}

std::string Library::describe() const {
    return loaded() ? describe_module(module_) : std::string();
}

} // namespace kzq_host
