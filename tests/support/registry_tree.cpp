/*
 * Reads, compares and removes the registry keys and values that an import adds, for tests that set
 * two imports side by side. snapshot records the names of each root's subkeys and values in a
 * view. added_since later reads into a Tree every value and subkey missing from that record,
 * through values_of, subkeys_of and read_tree, and can delete them again with delete_tree. Both
 * calls must use the same view, because the snapshot's sets are matched to roots by index. The
 * remaining functions smooth one known difference between two trees, print them and list where
 * they differ.
 */
#include "registry_tree.h"

#include "process.h"

#include <cstdio>
#include <sstream>

namespace kzq_test {
namespace registry {

// The name and data buffers are sized once, from the key's longest name and longest data, so that
// every RegEnumValueW call fits. The +1 leaves room for the name's terminating zero, which the
// returned nameLength does not count. A key whose info cannot be queried yields an empty map.
std::map<std::wstring, Stored> values_of(HKEY key) {
    std::map<std::wstring, Stored> values;
    DWORD longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
        return values;
    }
    std::vector<wchar_t> name(longestName + 1);
    std::string data(longestData, '\0');
    // Enumeration runs by index until the call fails, which happens at the end of the list or on
    // any other error.
    for (DWORD index = 0;; ++index) {
        // Both lengths are reset on each pass, because the call overwrites them with what it
        // wrote.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                          reinterpret_cast<BYTE *>(&data[0]), &size) != ERROR_SUCCESS) {
            break;
        }
        // substr keeps only the `size` bytes this value wrote, so a short value carries no bytes
        // left over from a longer value read before it.
        values[std::wstring(name.data(), nameLength)] = Stored{type, data.substr(0, size)};
    }
    return values;
}

// Uses the same index loop as values_of; the 256-unit buffer holds a key name of up to 255
// characters plus its terminating zero.
std::vector<std::wstring> subkeys_of(HKEY key) {
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    return names;
}

// Recurses depth-first, adding each key under its full path before its children. A key that cannot
// be opened is still recorded, as an empty entry whose path carries the marker, so a difference in
// access shows up in a comparison. The handle is closed only after the children, which are opened
// relative to it.
void read_tree(HKEY parent, const std::wstring &sub, const std::wstring &path, Tree &tree,
               View view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, sub.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        tree[path + L" (cannot be opened)"];
        return;
    }
    tree[path] = values_of(key);
    for (const std::wstring &child : subkeys_of(key)) {
        read_tree(key, child, path + L"\\" + child, tree, view);
    }
    RegCloseKey(key);
}

// Children are deleted before their parent, since RegDeleteKeyW does not remove a key that still
// has subkeys. The key's own deletion is attempted even when opening it failed. View 0 uses the
// plain call; any other view goes through RegDeleteKeyExW with that view.
void delete_tree(HKEY parent, const std::wstring &sub, View view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, sub.c_str(), 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
        for (const std::wstring &child : subkeys_of(key)) {
            delete_tree(key, child, view);
        }
        RegCloseKey(key);
    }
    if (view == 0) {
        RegDeleteKeyW(parent, sub.c_str());
    } else {
        RegDeleteKeyExW(parent, sub.c_str(), view, 0);
    }
}


namespace {

// Opens with full access so that added_since can delete values and subkeys through the handle; if
// the open fails, the handle is left null.
HKEY opened(HKEY parent, const wchar_t *sub, View view) {
    HKEY key = nullptr;
    RegOpenKeyExW(parent, sub, 0, KEY_ALL_ACCESS | view, &key);
    return key;
}

// The order matters, because snapshot and added_since pair these entries with the snapshot's sets
// by index. Predefined roots have no parent; each subkey root carries its parent and its name
// there, so that is_root can skip it while walking that parent.
std::vector<Root> roots_in(View view) {
    return {{HKEY_LOCAL_MACHINE, L"BASE", nullptr, nullptr},
            {opened(HKEY_LOCAL_MACHINE, L"SOFTWARE", view), L"BASE\\SOFTWARE", HKEY_LOCAL_MACHINE,
             L"SOFTWARE"},
            {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", nullptr, nullptr},
            {opened(HKEY_CURRENT_USER, L"Software", view), L"HKEY_CURRENT_USER\\Software",
             HKEY_CURRENT_USER, L"Software"},
            {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", nullptr, nullptr},
            {opened(HKEY_CLASSES_ROOT, L"CLSID", view), L"HKEY_CLASSES_ROOT\\CLSID",
             HKEY_CLASSES_ROOT, L"CLSID"},
            {HKEY_USERS, L"HKEY_USERS", nullptr, nullptr}};
}

} // namespace

// Where an export's keys land: HKEY_LOCAL_MACHINE's keys are named BASE, so that an import that
// puts them below a key of its choosing can name that key BASE too. The machine's and the user's
// SOFTWARE keys, which most exports' keys are below, and the classes' CLSID key are roots of their
// own, as they exist before any import. Each view has its own handles of them: the machine's
// SOFTWARE and the CLSID keys differ between the views of a 64-bit system.
const std::vector<Root> &roots(View view) {
    // Each view's list is built once, on first use, with its subkey roots opened in that view; any
    // flag other than the two WOW64 ones gets the process's own list.
    static const std::vector<Root> own = roots_in(0);
    static const std::vector<Root> view64 = roots_in(KEY_WOW64_64KEY);
    static const std::vector<Root> view32 = roots_in(KEY_WOW64_32KEY);
    return view == KEY_WOW64_64KEY ? view64 : view == KEY_WOW64_32KEY ? view32 : own;
}

namespace {

// Whether `parent`'s subkey `child` is a root of its own.
bool is_root(HKEY parent, const std::wstring &child, View view) {
    for (const Root &root : roots(view)) {
        // Names are compared without regard to case, as registry names are.
        if (root.parent == parent && _wcsicmp(root.sub, child.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// Records names only, not data, so a value that an import changes in place, rather than adds,
// never shows up in added_since.
Snapshot snapshot(View view) {
    Snapshot s;
    for (const Root &root : roots(view)) {
        std::vector<std::wstring> keys = subkeys_of(root.handle);
        s.subkeys.emplace_back(keys.begin(), keys.end());
        std::set<std::wstring> names;
        for (const auto &value : values_of(root.handle)) {
            names.insert(value.first);
        }
        s.values.push_back(names);
    }
    return s;
}

// What an import added to the roots since `before`, as a tree; with `removing`, it is taken out
// of the registry again.
Tree added_since(const Snapshot &before, bool removing, View view) {
    Tree tree;
    // `before` must come from the same view, since before.values[r] and before.subkeys[r] are
    // looked up by index.
    for (std::size_t r = 0; r < roots(view).size(); ++r) {
        const Root &root = roots(view)[r];
        std::map<std::wstring, Stored> rootValues;
        for (const auto &value : values_of(root.handle)) {
            if (before.values[r].count(value.first) == 0) {
                rootValues.insert(value);
                if (removing) {
                    // The loop runs over a map that was already read, so deleting values from the
                    // registry does not disturb it.
                    RegDeleteValueW(root.handle, value.first.c_str());
                }
            }
        }
        if (!rootValues.empty()) {
            tree[root.name] = rootValues;
        }
        for (const std::wstring &child : subkeys_of(root.handle)) {
            // A subkey that is a root of its own is handled as a root in its turn, so it is never
            // read or deleted as an addition of its parent.
            if (!is_root(root.handle, child, view) && before.subkeys[r].count(child) == 0) {
                // The tree is read before deletion, so it holds what was removed.
                read_tree(root.handle, child, std::wstring(root.name) + L"\\" + child, tree, view);
                if (removing) {
                    delete_tree(root.handle, child, view);
                }
            }
        }
    }
    return tree;
}

// Only odd-length text values present in both trees are considered; all others still show up as
// differences. Example: API bytes 41 00 42 give whole = 41 00. Editor bytes of length 5 that begin
// 41 00 00 00 are replaced by the API's three bytes. The editor's fifth byte is never compared.
void accept_odd_text_values(const Tree &byApi, Tree &byEditor) {
    for (const auto &key : byApi) {
        for (const auto &value : key.second) {
            const Stored &api = value.second;
            bool text = api.type == REG_SZ || api.type == REG_EXPAND_SZ || api.type == REG_MULTI_SZ;
            auto e = byEditor.find(key.first);
            if (!text || api.bytes.size() % 2 == 0 || e == byEditor.end() ||
                e->second.count(value.first) == 0) {
                continue;
            }
            Stored &editor = e->second[value.first];
            std::string whole = api.bytes.substr(0, api.bytes.size() - 1);
            if (editor.bytes.size() == api.bytes.size() + 2 &&
                editor.bytes.compare(0, whole.size() + 2, whole + std::string(2, '\0')) == 0) {
                editor.bytes = api.bytes;
            }
        }
    }
}

bool holds_zero_character(const std::string &bytes) {
    // After an FF FE mark, only whole units at even offsets from the mark are checked, so the zero
    // high byte of an ASCII character does not count and an odd trailing byte is ignored; without
    // the mark, any zero byte counts.
    bool utf16 = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    if (!utf16) {
        return bytes.find('\0') != std::string::npos;
    }
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
            return true;
        }
    }
    return false;
}

CopyOutsideCodePage::CopyOutsideCodePage(const std::string &name) {
    wchar_t program[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // GetModuleFileNameW returns MAX_PATH when it had to cut the path short, so a cut path is
    // never used; `folder` keeps the program's directory and its trailing backslash.
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    folder.assign(program, length);
    folder = folder.substr(0, folder.rfind(L'\\') + 1) + L"\u041f\u0430\u043f\u043a\u0430 \u540d\u524d";
    // A folder that already exists is used as it is.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return;
    }
    std::wstring copy = folder + L"\\\u0444\u0430\u0439\u043b.reg";
    std::string source = kzq_test::data_file(name); // an ASCII path
    // Because the source path is ASCII, widening each byte to one wchar_t gives the same path;
    // `file` is set only when the copy succeeded.
    if (CopyFileW(std::wstring(source.begin(), source.end()).c_str(), copy.c_str(), FALSE)) {
        file = copy;
    }
}

// The file is deleted first, since RemoveDirectoryW removes only an empty folder.
CopyOutsideCodePage::~CopyOutsideCodePage() {
    if (!file.empty()) {
        DeleteFileW(file.c_str());
    }
    if (!folder.empty()) {
        RemoveDirectoryW(folder.c_str());
    }
}

// Measuring with -1 counts the terminating zero, which resize then drops. If the measure returns
// 0, a one-byte buffer is kept so that the result is an empty string.
std::string CopyOutsideCodePage::utf8() const {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, file.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? static_cast<std::size_t>(bytes) : 1u, '\0');
    WideCharToMultiByte(CP_UTF8, 0, file.c_str(), -1, &text[0], bytes, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

std::string printable(const std::wstring &text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[12];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out.size() > 120 ? out.substr(0, 120) + "..." : out;
}

// Shows at most the first 40 bytes, e.g. a REG_DWORD of 26 prints as "type 4, 4 bytes: 1a 00 00
// 00".
std::string printable(const Stored &value) {
    std::string out = "type " + std::to_string(value.type) + ", " +
                      std::to_string(value.bytes.size()) + " bytes:";
    for (std::size_t i = 0; i < value.bytes.size() && i < 40; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(value.bytes[i]));
        out += hex;
    }
    return out;
}

// Every key and value that is not the same in both trees, one a line.
std::string differences(const Tree &expected, const Tree &actual, const char *expectedName,
                        const char *actualName) {
    std::ostringstream out;
    // Walks the sorted union of both trees' paths.
    std::set<std::wstring> paths;
    for (const auto &key : expected) {
        paths.insert(key.first);
    }
    for (const auto &key : actual) {
        paths.insert(key.first);
    }
    for (const std::wstring &path : paths) {
        auto e = expected.find(path);
        auto a = actual.find(path);
        // A key present on one side only gets one line, without its values.
        if (e == expected.end() || a == actual.end()) {
            out << "only " << (e == expected.end() ? actualName : expectedName) << ": "
                << "key " << printable(path) << "\n";
            continue;
        }
        std::set<std::wstring> names;
        for (const auto &value : e->second) {
            names.insert(value.first);
        }
        for (const auto &value : a->second) {
            names.insert(value.first);
        }
        for (const std::wstring &name : names) {
            auto ev = e->second.find(name);
            auto av = a->second.find(name);
            // A value missing on either side, or differing in type or bytes, gets a line that
            // shows both sides, with "none" for the missing one.
            if (ev != e->second.end() && av != a->second.end() && ev->second == av->second) {
                continue;
            }
            out << "key " << printable(path) << ", value \"" << printable(name) << "\": " << expectedName << " "
                << (ev == e->second.end() ? "none" : printable(ev->second)) << "; " << actualName << " "
                << (av == a->second.end() ? "none" : printable(av->second)) << "\n";
        }
    }
    return out.str();
}

} // namespace registry
} // namespace kzq_test
