// Loads kzqtools the way any host should: by its full path in the program's own folder, with
// each export resolved by name once: the four 8-bit exports and the four of the entry API.
// kzqdump, the benchmark and the tests reach the library through it.
#ifndef KZQ_HOST_LIBRARY_H
#define KZQ_HOST_LIBRARY_H

#include "kzqtools.h"

#include <cstddef>
#include <string>

namespace kzq_host {

// The four exports, however a host reached them: resolved from the loaded library, or taken
// from a program that links the library's code itself (the fuzz target).
struct Exports {
    kzq_result_t(KZQ_CALL *open)(const char *) = nullptr;
    kzq_result_t(KZQ_CALL *next)(int32_t *, char *, char *, char *, uint32_t *) = nullptr;
    kzq_result_t(KZQ_CALL *close)(void) = nullptr;
    kzq_result_t(KZQ_CALL *hostList)(char *) = nullptr;
};

// The entry API's four exports.
struct EntryExports {
    kzq_result_t(KZQ_CALL *openW)(const kzq_char16_t *, KZQRegFile **) = nullptr;
    kzq_result_t(KZQ_CALL *openUtf8)(const char *, KZQRegFile **) = nullptr;
    kzq_result_t(KZQ_CALL *next)(KZQRegFile *, KZQRegEntry *) = nullptr;
    kzq_result_t(KZQ_CALL *close)(KZQRegFile *) = nullptr;
};

// No host can know the number of its addresses before the call; this is room for 4096.
constexpr std::size_t kHostListBytes = KZQ_ADDRESS_BYTES * 4096 + 1;

// The library that lies beside this program, loaded on construction and unloaded on
// destruction or by unload().
class Library {
public:
    Library() { load(); }
    ~Library() { unload(); }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // Loads the library unless it is loaded; false, with problem() naming why, on failure.
    bool load();
    void unload();

    bool loaded() const { return module_ != nullptr; }
    const std::string &problem() const { return problem_; }
    const Exports &exports() const { return exports_; }
    const EntryExports &entryExports() const { return entryExports_; }
    const Exports *operator->() const { return &exports_; }

    // Names the file the library was loaded from with the file version its version resource
    // gives ("kzqtools.dll 1.0.0.0 (C:\path\kzqtools.dll)"), so that a user sees which build
    // answered; where the version cannot be read, "kzqtools.dll of unknown file version
    // (C:\path\kzqtools.dll): " and why. Empty on Linux, where a shared object carries no
    // version resource.
    std::string describe() const;

private:
    void *module_ = nullptr;
    Exports exports_;
    EntryExports entryExports_;
    std::string problem_;
};

} // namespace kzq_host

#endif
