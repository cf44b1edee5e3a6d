// A reader of the headers and the import table of a Windows image (PE32 or PE32+), for the
// checks of the shipped binaries. It reads a file's bytes only, so it runs on the build machine.
#ifndef KZQ_TESTS_PE_IMAGE_H
#define KZQ_TESTS_PE_IMAGE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kzq_test {

struct PeSection {
    std::string name;
    std::uint32_t characteristics = 0; // IMAGE_SCN_* bits
};

struct PeImage {
    bool is64Bit = false;
    std::uint16_t fileCharacteristics = 0; // IMAGE_FILE_* bits of the COFF header
    std::uint16_t dllCharacteristics = 0;  // IMAGE_DLLCHARACTERISTICS_* bits
    std::uint16_t majorOsVersion = 0, minorOsVersion = 0;
    std::uint16_t majorSubsystemVersion = 0, minorSubsystemVersion = 0;
    std::uint32_t relocationsSize = 0; // the size of the base relocation directory
    // From the load configuration directory of a 32-bit image, when it has one.
    bool hasLoadConfig = false;
    std::uint64_t safeSehTable = 0, safeSehCount = 0;
    std::vector<PeSection> sections;
    // The imported functions by DLL, DLL names in capitals since the loader ignores their case;
    // a function imported by ordinal only is named "#ORDINAL".
    std::map<std::string, std::set<std::string>> imports;
    // The resources that have a number for their type and their name, by type and name: the
    // bytes of the first language of each.
    std::map<std::uint32_t, std::map<std::uint32_t, std::string>> resources;
};

// Reads the image in `bytes` into `image`; returns an empty text on success, otherwise what is
// wrong with the file.
std::string read_pe_image(const std::string &bytes, PeImage &image);

// The IMAGE_* values the checks ask about.
namespace pe {
constexpr std::uint16_t kFileRelocsStripped = 0x0001;
constexpr std::uint16_t kFileDll = 0x2000;
constexpr std::uint16_t kHighEntropyVa = 0x0020;
constexpr std::uint16_t kDynamicBase = 0x0040;
constexpr std::uint16_t kNxCompat = 0x0100;
constexpr std::uint16_t kNoSeh = 0x0400;
constexpr std::uint16_t kTerminalServerAware = 0x8000;
constexpr std::uint32_t kSectionShared = 0x10000000;
constexpr std::uint32_t kSectionExecute = 0x20000000;
constexpr std::uint32_t kSectionWrite = 0x80000000;
constexpr std::uint32_t kResourceManifest = 24; // RT_MANIFEST
// The manifest that the loader reads for a program when it creates its process.
constexpr std::uint32_t kProcessManifestId = 1;
} // namespace pe

} // namespace kzq_test

#endif
