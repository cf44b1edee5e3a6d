#include "pe_image.h"

#include <algorithm>
#include <cctype>

namespace kzq_test {
namespace {

// Little-endian fields at offsets of the file or of a virtual address mapped onto it; each
// read is checked against the file's end, so a short or damaged file gives a message, not a
// read beyond the bytes.
class Bytes {
public:
    explicit Bytes(const std::string &bytes) : bytes_(bytes) {}

    bool has(std::uint64_t offset, std::uint64_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    std::uint64_t read(std::uint64_t offset, unsigned size) const {
        std::uint64_t value = 0;
        for (unsigned i = size; i-- > 0;) {
            value = (value << 8) | static_cast<unsigned char>(bytes_[offset + i]);
        }
        return value;
    }
    // A zero-terminated name, or nothing when it runs past the end.
    bool name(std::uint64_t offset, std::string &out) const {
        if (offset >= bytes_.size()) {
            return false;
        }
        std::size_t end = bytes_.find('\0', offset);
        if (end == std::string::npos) {
            return false;
        }
        out = bytes_.substr(offset, end - offset);
        return true;
    }

private:
    const std::string &bytes_;
};

struct SectionMap {
    std::uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// The file offset of a relative virtual address, or false when no section holds it in the file.
bool file_offset(const std::vector<SectionMap> &map, std::uint64_t rva, std::uint64_t &offset) {
    for (const SectionMap &s : map) {
        std::uint64_t size = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && rva < s.virtualAddress + size &&
            rva - s.virtualAddress < s.rawSize) {
            offset = s.rawOffset + (rva - s.virtualAddress);
            return true;
        }
    }
    return false;
}

std::string read_imports(const Bytes &file, const std::vector<SectionMap> &map,
                         std::uint64_t directory, bool is64Bit, PeImage &image) {
    const unsigned thunkSize = is64Bit ? 8 : 4;
    const std::uint64_t ordinalFlag = std::uint64_t{1} << (thunkSize * 8 - 1);
    std::uint64_t at = 0;
    if (!file_offset(map, directory, at)) {
        return "the import directory lies outside the sections";
    }
    // One 20-byte descriptor a DLL, ended by one of zeros.
    for (;; at += 20) {
        if (!file.has(at, 20)) {
            return "the import directory runs past the end of the file";
        }
        std::uint64_t lookup = file.read(at, 4);
        std::uint64_t nameRva = file.read(at + 12, 4);
        std::uint64_t firstThunk = file.read(at + 16, 4);
        if (lookup == 0 && nameRva == 0 && firstThunk == 0) {
            return "";
        }
        std::uint64_t nameAt = 0;
        std::string dll;
        if (!file_offset(map, nameRva, nameAt) || !file.name(nameAt, dll)) {
            return "an imported DLL's name cannot be read";
        }
        std::transform(dll.begin(), dll.end(), dll.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        std::set<std::string> &functions = image.imports[dll];
        std::uint64_t thunkAt = 0;
        if (!file_offset(map, lookup != 0 ? lookup : firstThunk, thunkAt)) {
            return dll + "'s import lookup table lies outside the sections";
        }
        for (;; thunkAt += thunkSize) {
            if (!file.has(thunkAt, thunkSize)) {
                return dll + "'s import lookup table runs past the end of the file";
            }
            std::uint64_t thunk = file.read(thunkAt, thunkSize);
            if (thunk == 0) {
                break;
            }
            if (thunk & ordinalFlag) {
                functions.insert("#" + std::to_string(thunk & 0xFFFF));
                continue;
            }
            std::uint64_t hintAt = 0;
            std::string function;
            // The name follows a two-byte hint.
            if (!file_offset(map, thunk & 0x7FFFFFFF, hintAt) || !file.name(hintAt + 2, function)) {
                return "a function imported from " + dll + " has no readable name";
            }
            functions.insert(function);
        }
    }
}

// One entry of a resource directory: a number or a name, and a subdirectory or the data.
struct ResourceEntry {
    bool named;
    std::uint32_t id;
    bool directory;
    std::uint64_t offset; // from the start of the resource directory
};

// The entries of the resource directory `at` bytes into the file, where the root directory
// starts at `root`; false when it runs past the end of the file.
bool resource_entries(const Bytes &file, std::uint64_t root, std::uint64_t at,
                      std::vector<ResourceEntry> &entries) {
    if (!file.has(at, 16)) {
        return false;
    }
    std::uint64_t count = file.read(at + 12, 2) + file.read(at + 14, 2);
    if (!file.has(at + 16, count * 8)) {
        return false;
    }
    entries.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t name = file.read(at + 16 + i * 8, 4);
        std::uint64_t data = file.read(at + 16 + i * 8 + 4, 4);
        entries.push_back({(name & 0x80000000u) != 0, static_cast<std::uint32_t>(name & 0xFFFF),
                           (data & 0x80000000u) != 0, root + (data & 0x7FFFFFFF)});
    }
    return true;
}

// Three levels: the type, the name, the language; a data entry then gives the address and size
// of the bytes.
std::string read_resources(const Bytes &file, const std::string &bytes,
                           const std::vector<SectionMap> &map, std::uint64_t directory,
                           PeImage &image) {
    const std::string damaged = "the resource directory runs past the end of the file";
    std::uint64_t root = 0;
    if (!file_offset(map, directory, root)) {
        return "the resource directory lies outside the sections";
    }
    std::vector<ResourceEntry> types, names, languages;
    if (!resource_entries(file, root, root, types)) {
        return damaged;
    }
    for (const ResourceEntry &type : types) {
        if (type.named || !type.directory) {
            continue;
        }
        if (!resource_entries(file, root, type.offset, names)) {
            return damaged;
        }
        for (const ResourceEntry &name : names) {
            if (name.named || !name.directory) {
                continue;
            }
            if (!resource_entries(file, root, name.offset, languages)) {
                return damaged;
            }
            if (languages.empty() || languages.front().directory ||
                !file.has(languages.front().offset, 16)) {
                return damaged;
            }
            std::uint64_t dataRva = file.read(languages.front().offset, 4);
            std::uint64_t size = file.read(languages.front().offset + 4, 4);
            std::uint64_t at = 0;
            if (!file_offset(map, dataRva, at) || !file.has(at, size)) {
                return "a resource's bytes lie outside the file";
            }
            image.resources[type.id][name.id] = bytes.substr(at, size);
        }
    }
    return "";
}

} // namespace

std::string read_pe_image(const std::string &bytes, PeImage &image) {
    Bytes file(bytes);
    if (!file.has(0, 0x40) || bytes.compare(0, 2, "MZ") != 0) {
        return "not a Windows image: no MZ header";
    }
    std::uint64_t pe = file.read(0x3C, 4);
    if (!file.has(pe, 24) || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        return "not a Windows image: no PE signature";
    }
    std::uint64_t sectionCount = file.read(pe + 6, 2);
    std::uint64_t optionalSize = file.read(pe + 20, 2);
    image.fileCharacteristics = static_cast<std::uint16_t>(file.read(pe + 22, 2));
    std::uint64_t optional = pe + 24;
    if (!file.has(optional, optionalSize) || optionalSize < 2) {
        return "the optional header runs past the end of the file";
    }
    std::uint64_t magic = file.read(optional, 2);
    if (magic != 0x10B && magic != 0x20B) {
        return "the optional header is neither PE32 nor PE32+";
    }
    image.is64Bit = magic == 0x20B;
    // Where the data directories start and the load configuration's safe handler fields lie.
    const std::uint64_t directories = optional + (image.is64Bit ? 112 : 96);
    if (optionalSize < directories - optional + 16 * 8) {
        return "the optional header is too short for its data directories";
    }
    image.majorOsVersion = static_cast<std::uint16_t>(file.read(optional + 40, 2));
    image.minorOsVersion = static_cast<std::uint16_t>(file.read(optional + 42, 2));
    image.majorSubsystemVersion = static_cast<std::uint16_t>(file.read(optional + 48, 2));
    image.minorSubsystemVersion = static_cast<std::uint16_t>(file.read(optional + 50, 2));
    image.dllCharacteristics = static_cast<std::uint16_t>(file.read(optional + 70, 2));
    std::uint64_t importRva = file.read(directories + 1 * 8, 4);
    std::uint64_t resourceRva = file.read(directories + 2 * 8, 4);
    image.relocationsSize = static_cast<std::uint32_t>(file.read(directories + 5 * 8 + 4, 4));
    std::uint64_t loadConfigRva = file.read(directories + 10 * 8, 4);

    std::vector<SectionMap> map;
    std::uint64_t table = optional + optionalSize;
    if (!file.has(table, sectionCount * 40)) {
        return "the section table runs past the end of the file";
    }
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        std::uint64_t at = table + i * 40;
        std::string name = bytes.substr(at, 8);
        name = name.substr(0, name.find('\0'));
        image.sections.push_back({name, static_cast<std::uint32_t>(file.read(at + 36, 4))});
        map.push_back({static_cast<std::uint32_t>(file.read(at + 12, 4)),
                       static_cast<std::uint32_t>(file.read(at + 8, 4)),
                       static_cast<std::uint32_t>(file.read(at + 20, 4)),
                       static_cast<std::uint32_t>(file.read(at + 16, 4))});
    }

    if (loadConfigRva != 0 && !image.is64Bit) {
        std::uint64_t at = 0;
        // SEHandlerTable and SEHandlerCount, at 64 and 68 of a 32-bit load configuration.
        if (!file_offset(map, loadConfigRva, at) || !file.has(at, 72)) {
            return "the load configuration lies outside the file";
        }
        image.hasLoadConfig = true;
        if (file.read(at, 4) >= 72) {
            image.safeSehTable = file.read(at + 64, 4);
            image.safeSehCount = file.read(at + 68, 4);
        }
    }
    if (resourceRva != 0) {
        std::string problem = read_resources(file, bytes, map, resourceRva, image);
        if (!problem.empty()) {
            return problem;
        }
    }
    if (importRva == 0) {
        return "";
    }
    return read_imports(file, map, importRva, image.is64Bit, image);
}

} // namespace kzq_test
