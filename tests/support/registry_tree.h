// The registry as a tree of keys and values, for tests that compare two imports of the same
// export whole: what each added below the roots, value by value (type and bytes).
#ifndef KZQ_TESTS_REGISTRY_TREE_H
#define KZQ_TESTS_REGISTRY_TREE_H

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kzq_test {
namespace registry {

struct Stored {
    DWORD type = REG_NONE;
    std::string bytes;
    bool operator==(const Stored &other) const { return type == other.type && bytes == other.bytes; }
};

// Every key below a root of the comparison, by its path ("BASE\\SOFTWARE\\Example"), with its
// values by name.
using Tree = std::map<std::wstring, std::map<std::wstring, Stored>>;

std::map<std::wstring, Stored> values_of(HKEY key);
std::vector<std::wstring> subkeys_of(HKEY key);
// Adds the key `sub` of `parent`, named `path`, and every key below it to `tree`.
void read_tree(HKEY parent, const std::wstring &sub, const std::wstring &path, Tree &tree);
void delete_tree(HKEY parent, const std::wstring &sub);

struct Root {
    HKEY handle;
    const wchar_t *name; // the root's name in the compared trees
    HKEY parent;         // for a key that is a root of its own: its parent and its name there
    const wchar_t *sub;
};

// The roots that an import is compared below: HKEY_LOCAL_MACHINE (named BASE) and its SOFTWARE
// key, HKEY_CURRENT_USER and its Software key, HKEY_CLASSES_ROOT and HKEY_USERS.
const std::vector<Root> &roots();

// What each root holds before an import: its subkeys' and its own values' names.
struct Snapshot {
    std::vector<std::set<std::wstring>> subkeys, values;
};
Snapshot snapshot();

// What an import added to the roots since `before`, as a tree; with `removing`, it is taken out
// of the registry again.
Tree added_since(const Snapshot &before, bool removing);

// A text or a value, printable in a test's message.
std::string printable(const std::wstring &text);
std::string printable(const Stored &value);

// Every key and value that is not the same in both trees, one a line, each side named.
std::string differences(const Tree &expected, const Tree &actual, const char *expectedName,
                        const char *actualName);

} // namespace registry
} // namespace kzq_test

#endif
