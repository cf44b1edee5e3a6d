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
// A view of the registry, as the access flag that opens a key in it: KEY_WOW64_64KEY or
// KEY_WOW64_32KEY, or 0 for the process's own. A 32-bit process in a 32-bit system reads the one
// view that there is with either flag.
using View = REGSAM;

// Adds the key `sub` of `parent`, named `path`, and every key below it to `tree`.
void read_tree(HKEY parent, const std::wstring &sub, const std::wstring &path, Tree &tree,
               View view = 0);
void delete_tree(HKEY parent, const std::wstring &sub, View view = 0);

struct Root {
    HKEY handle;
    const wchar_t *name; // the root's name in the compared trees
    HKEY parent;         // for a key that is a root of its own: its parent and its name there
    const wchar_t *sub;
};

// The roots that an import is compared below, in a view: HKEY_LOCAL_MACHINE (named BASE) and its
// SOFTWARE key, HKEY_CURRENT_USER and its Software key, HKEY_CLASSES_ROOT and its CLSID key, and
// HKEY_USERS.
const std::vector<Root> &roots(View view = 0);

// What each root holds before an import: its subkeys' and its own values' names.
struct Snapshot {
    std::vector<std::set<std::wstring>> subkeys, values;
};
Snapshot snapshot(View view = 0);

// What an import added to the roots since `before` (taken in the same view), as a tree; with
// `removing`, it is taken out of the registry again.
Tree added_since(const Snapshot &before, bool removing, View view = 0);

// Where an import by the entry API differs from the registry editor's by design: a text value
// (hex(1), hex(2), hex(7)) of a UTF-16LE file whose bytes hold no whole number of units. The
// editor writes a zero over the odd last byte, then a terminating zero unit and one byte more that
// it never set; the API hands out the bytes as written. Takes the API's value for each such value
// of `byEditor` that the editor stored by that rule, so that a comparison passes over those bytes.
void accept_odd_text_values(const Tree &byApi, Tree &byEditor);

// Whether an export file's bytes (8-bit, or UTF-16LE after FF FE) hold a zero character, after
// which the registry editor drops the text up to the end of the block it read the file in, so that
// its import of such a file is no reference.
bool holds_zero_character(const std::string &bytes);

// The fixture `name` of tests/data copied as "\u0444\u0430\u0439\u043b.reg" into a folder named in
// Cyrillic and Japanese with a blank, beside the test program (the temporary folder's name changes
// with the locale under Wine): a path outside every ANSI code page. Both go again with the object;
// `file` is empty where the copy could not be made.
struct CopyOutsideCodePage {
    explicit CopyOutsideCodePage(const std::string &name);
    ~CopyOutsideCodePage();
    CopyOutsideCodePage(const CopyOutsideCodePage &) = delete;
    CopyOutsideCodePage &operator=(const CopyOutsideCodePage &) = delete;
    std::wstring folder, file;
    std::string utf8() const; // the file's path in UTF-8
};

// A text or a value, printable in a test's message.
std::string printable(const std::wstring &text);
std::string printable(const Stored &value);

// Every key and value that is not the same in both trees, one a line, each side named.
std::string differences(const Tree &expected, const Tree &actual, const char *expectedName,
                        const char *actualName);

} // namespace registry
} // namespace kzq_test

#endif
