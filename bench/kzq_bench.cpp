// kzq_bench: how fast a host reads a registry export through the library, by its four exports
// and by its entry API, measured against a bare loop that reads the same file line by line, and
// how much memory each needs.
//
//   cmake --preset bench && cmake --build --preset bench
//   build/bench/bin/kzq_bench [--size MB] [--rounds N] [--memory MB[,MB...]] [--dir DIR]
//   sh bench/wine-bench.sh [the same options]      (the Windows builds under Wine)
//
// --size      the 8-bit text of each timed export, in megabytes (default 100)
// --rounds    how often each reader reads each export; all of them alternate, and the median
//             counts (default 5)
// --memory    the exports whose peak memory is measured (default 10,1024; 0 skips it)
// --dir       where the generated exports are written and deleted again (default /tmp, or the
//             temporary folder on Windows)
//
// The exports come from the tests' export generator (export_generator.h): the real-shaped one,
// whose entries are as many and as small as in a whole system's export, the typical one and the
// hex-heavy one, each in the 8-bit form and in the UTF-16LE form of the same content, which has
// twice the bytes. Reader (a) is the C library's line read with the 4095-byte limit and nothing
// else, over a stream opened in text mode: on Windows the C run-time's text mode turns CR LF
// into LF, as the library does, which is the loop a Windows host would otherwise write; this
// platform's C library has no text mode and leaves CR LF alone. Over a UTF-16LE file it splits
// the bytes at each 0x0A without converting anything. Reader (b) loads the library by name and
// takes every entry through the exports into buffers of the documented sizes. Reader (c) takes
// every entry through the entry API of the same library (KZQRegFileOpenUtf8, KZQRegFileNext),
// which hands each one in UTF-16 as the registry editor imports it. The ratios (b)/(a) and (c)/(a)
// are the cost of a full read in units of a bare line loop, (c)/(b) that of the entry API in
// units of the four exports; (a)'s MB/s on the real-shaped 8-bit export is printed as the
// machine's line loop, so that ratios from different processors can be read side by side. The
// UTF-16LE full read of (b) and of (c) is also set against the 8-bit full read of the same
// content. Times are CPU time, user and system, of the reading thread, so that other work on the
// machine lengthens none of them. Peak memory is each reader's, in a process of its own.
#include "bench_platform.h"
#include "export_generator.h"
#include "entry_reader.h"
#include "host_library.h"
#include "reg_file_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kzq_reference::Encoding;
using kzq_reference::Shape;

constexpr double kMegabyte = 1024.0 * 1024.0;

struct Form {
    const char *label;
    const char *tag; // names the form on a child's command line and in file names
    Shape shape;
    Encoding encoding;
};

const Form kForms[] = {
    {"real-shaped 8-bit", "real-bytes", Shape::RealShaped, Encoding::Bytes},
    {"real-shaped UTF-16LE", "real-utf16", Shape::RealShaped, Encoding::Utf16le},
    {"typical 8-bit", "bytes", Shape::Typical, Encoding::Bytes},
    {"typical UTF-16LE", "utf16", Shape::Typical, Encoding::Utf16le},
    {"hex-heavy 8-bit", "hex-bytes", Shape::HexHeavy, Encoding::Bytes},
    {"hex-heavy UTF-16LE", "hex-utf16", Shape::HexHeavy, Encoding::Utf16le},
};
constexpr std::size_t kFormCount = sizeof kForms / sizeof kForms[0];

// The forms whose peak memory is measured: one of each encoding.
const Form *const kMemoryForms[] = {&kForms[0], &kForms[1]};

struct Outcome {
    bool ok = false;
    std::uint64_t count = 0; // lines or entries, so that no work can be left out
    std::uint64_t digest = 0; // of every entry's outputs, when asked for
};

Outcome read_lines(const std::string &path) {
    Outcome o;
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (f == nullptr) {
        return o;
    }
    char line[KZQ_TEXT_BYTES];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        ++o.count;
    }
    o.ok = std::feof(f) != 0;
    std::fclose(f);
    return o;
}

void mix(std::uint64_t &digest, const void *bytes, std::size_t length) {
    const auto *b = static_cast<const unsigned char *>(bytes);
    for (std::size_t i = 0; i < length; ++i) {
        digest = (digest ^ b[i]) * 0x100000001B3ull;
    }
}

// Reads every entry; with `withDigest` also folds each one's outputs into a digest, so that
// two files of the same content can be shown to give the same entries.
Outcome read_entries(const kzq_host::Exports &library, const std::string &path,
                     bool withDigest = false) {
    Outcome o;
    o.digest = 0xCBF29CE484222325ull;
    if (library.open(path.c_str()) != KZQ_SUCCESS) {
        return o;
    }
    kzq_host::EntryReader reader(library);
    kzq_result_t result = kzq_host::read_entries(reader, [&](const kzq_host::Entry &entry) {
        ++o.count;
        if (withDigest) {
            mix(o.digest, &entry.isKey, sizeof entry.isKey);
            mix(o.digest, &entry.hasBytes, sizeof entry.hasBytes);
            mix(o.digest, entry.keyOrName, std::strlen(entry.keyOrName) + 1);
            mix(o.digest, entry.type, std::strlen(entry.type) + 1);
            std::size_t dataLength = entry.hasBytes ? entry.byteCount : std::strlen(entry.data);
            mix(o.digest, entry.data, dataLength + 1);
        }
    });
    o.ok = result == KZQ_END_OF_FILE;
    library.close();
    return o;
}

// Reads every entry through the entry API, with `withDigest` as read_entries does. Malformed
// lines are entries here too, so the count may exceed that of the four exports. The digest
// leaves out the data of the string types, KZQ_FLAG_ODD_TEXT and their KZQ_FLAG_EDITOR_STOPS: an
// 8-bit export's hex(1), hex(2) and hex(7) bytes arrive widened to UTF-16, a UTF-16LE export's as
// written (flagged where they are no whole units, and where they are one byte, at which the
// editor stops), so the two forms of one content differ there by design.
Outcome read_reg_entries(const kzq_host::EntryExports &library, const std::string &path,
                         bool withDigest = false) {
    Outcome o;
    o.digest = 0xCBF29CE484222325ull;
    kzq_host::RegFileReader reader(library);
    if (reader.open_utf8(path.c_str()) != KZQ_SUCCESS) {
        return o;
    }
    kzq_result_t result = kzq_host::read_reg_entries(reader, [&](const KZQRegEntry &entry) {
        ++o.count;
        if (withDigest) {
            mix(o.digest, &entry.kind, sizeof entry.kind);
            mix(o.digest, &entry.root, sizeof entry.root);
            mix(o.digest, entry.path, entry.pathLength * sizeof *entry.path);
            mix(o.digest, entry.name, entry.nameLength * sizeof *entry.name);
            mix(o.digest, &entry.type, sizeof entry.type);
            mix(o.digest, &entry.line, sizeof entry.line);
            bool text = entry.type == 1 || entry.type == 2 || entry.type == 7;
            if (!text) {
                mix(o.digest, entry.data, entry.dataBytes);
            }
            // A text value of one byte stops the editor in a UTF-16LE file only.
            std::uint32_t flags =
                entry.flags & ~(KZQ_FLAG_ODD_TEXT | (text ? KZQ_FLAG_EDITOR_STOPS : 0u));
            mix(o.digest, &flags, sizeof flags);
        }
    });
    o.ok = result == KZQ_END_OF_FILE && reader.close() == KZQ_SUCCESS;
    return o;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double file_megabytes(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr || std::fseek(f, 0, SEEK_END) != 0) {
        if (f != nullptr) {
            std::fclose(f);
        }
        return 0;
    }
    long size = std::ftell(f);
    std::fclose(f);
    return static_cast<double>(size) / kMegabyte;
}

// Reads the file one way: "lines" (a), "entries" (b) or "api" (c).
bool read_one_way(const std::string &how, const std::string &path) {
    if (how == "lines") {
        return read_lines(path).ok;
    }
    kzq_host::Library library;
    if (!library.loaded()) {
        return false;
    }
    if (how == "api") {
        return read_reg_entries(library.entryExports(), path).ok;
    }
    return read_entries(library.exports(), path).ok;
}

// The child's side of a memory measurement: reads the file one way, reports its peak where the
// platform needs that, and the outcome by exit status.
int run_child(const std::string &how, const std::string &path) {
    if (!read_one_way(how, path)) {
        return 1;
    }
    kzqbench::report_own_peak();
    return 0;
}

struct Options {
    std::uint64_t sizeMb = 100;
    int rounds = 5;
    std::vector<std::uint64_t> memoryMb{10, 1024};
    std::string dir = kzqbench::default_directory();
};

bool parse(int argc, char **argv, Options &options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        const char *value = argv[i + 1];
        if (flag == "--size") {
            options.sizeMb = std::strtoull(value, nullptr, 10);
        } else if (flag == "--rounds") {
            options.rounds = std::atoi(value);
        } else if (flag == "--dir") {
            options.dir = value;
        } else if (flag == "--memory") {
            options.memoryMb.clear();
            for (const char *p = value; *p != '\0';) {
                char *end = nullptr;
                std::uint64_t mb = std::strtoull(p, &end, 10);
                if (end == p) {
                    return false;
                }
                if (mb > 0) {
                    options.memoryMb.push_back(mb);
                }
                p = *end == ',' ? end + 1 : end;
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.sizeMb > 0 && options.rounds > 0;
}

std::string export_path(const Options &options, const Form &form, std::uint64_t mb) {
    return options.dir + "/kzq-bench-" + std::to_string(kzqbench::process_id()) + "-" + form.tag + "-" +
           std::to_string(mb) + "mb.reg";
}

bool generate(const std::string &path, const Form &form, std::uint64_t mb) {
    if (kzq_reference::write_export(path, form.shape, form.encoding, 1, mb * 1024 * 1024)) {
        return true;
    }
    std::fprintf(stderr, "kzq_bench: cannot write %s\n", path.c_str());
    return false;
}

struct Timing {
    std::string path;
    double megabytes = 0;
    Outcome lines, entries, apiEntries, checked, apiChecked;
    std::vector<double> lineSeconds, entrySeconds, apiSeconds;
};

void remove_all(const std::vector<Timing> &timings) {
    for (const Timing &t : timings) {
        std::remove(t.path.c_str());
    }
}

// The forms come in pairs of one content, 8-bit first: each pair must give the same entries,
// through either way in. The 8-bit form is UTF-8, so its texts equal those made of the UTF-16LE
// form only where the code page is UTF-8; elsewhere the number of entries must still agree.
bool same_entries(const std::vector<Timing> &timings) {
    bool same = true;
    bool sameTexts = kzqbench::narrow_text_is_utf8();
    for (std::size_t i = 0; i + 1 < timings.size(); i += 2) {
        const Outcome *pairs[][2] = {{&timings[i].checked, &timings[i + 1].checked},
                                     {&timings[i].apiChecked, &timings[i + 1].apiChecked}};
        for (const auto &pair : pairs) {
            const Outcome &bytes = *pair[0];
            const Outcome &utf16 = *pair[1];
            if (bytes.count != utf16.count || (sameTexts && bytes.digest != utf16.digest)) {
                std::fprintf(stderr, "kzq_bench: the %s and %s exports give different entries%s\n",
                             kForms[i].label, kForms[i + 1].label,
                             pair[0] == &timings[i].apiChecked ? " through the entry API" : "");
                same = false;
            }
        }
    }
    return same;
}

void print_timings(const std::vector<Timing> &timings) {
    std::printf("%-37s  %s  %s  %s\n", "", "--------------- MB/s --------------",
                "----- time ratios -----", "---- entries ----");
    std::printf("%-21s %7s %7s  %11s %11s %11s  %7s %7s %7s  %8s %8s\n", "export", "file MB",
                "B/entry", "(a) lines", "(b) exports", "(c) API", "(b)/(a)", "(c)/(a)",
                "(c)/(b)", "(b)", "(c)");
    for (std::size_t i = 0; i < kFormCount; ++i) {
        const Timing &t = timings[i];
        double a = median(t.lineSeconds);
        double b = median(t.entrySeconds);
        double c = median(t.apiSeconds);
        double bytesPerEntry = t.megabytes * kMegabyte / static_cast<double>(t.entries.count);
        std::printf("%-21s %7.1f %7.1f  %11.1f %11.1f %11.1f  %7.2f %7.2f %7.2f  %8llu %8llu\n",
                    kForms[i].label, t.megabytes, bytesPerEntry, t.megabytes / a,
                    t.megabytes / b, t.megabytes / c, b / a, c / a, c / b,
                    static_cast<unsigned long long>(t.entries.count),
                    static_cast<unsigned long long>(t.apiEntries.count));
    }
    for (std::size_t i = 0; i + 1 < kFormCount; i += 2) {
        std::printf("full read, %s against %s, same content: (b) %.2f, (c) %.2f times the time\n",
                    kForms[i + 1].label, kForms[i].label,
                    median(timings[i + 1].entrySeconds) / median(timings[i].entrySeconds),
                    median(timings[i + 1].apiSeconds) / median(timings[i].apiSeconds));
    }
    std::printf("this machine's line loop: %.1f MB/s (%s)\n",
                timings[0].megabytes / median(timings[0].lineSeconds), kForms[0].label);
    std::printf("goals: 8-bit (b)/(a) at most 1.20 natively and 1.00 on Windows; UTF-16LE "
                "against 8-bit at most 1.30\n");
}

int time_readers(const Options &options) {
    std::vector<Timing> timings(kFormCount);
    for (std::size_t i = 0; i < kFormCount; ++i) {
        timings[i].path = export_path(options, kForms[i], options.sizeMb);
        if (!generate(timings[i].path, kForms[i], options.sizeMb)) {
            remove_all(timings);
            return 1;
        }
        timings[i].megabytes = file_megabytes(timings[i].path);
    }
    kzq_host::Library library;
    if (!library.loaded()) {
        std::fprintf(stderr, "kzq_bench: %s\n", library.problem().c_str());
        remove_all(timings);
        return 1;
    }
    std::printf("exports of %llu MB of 8-bit text each, %d rounds, all readers alternating\n",
                static_cast<unsigned long long>(options.sizeMb), options.rounds);
    // One untimed read of each warms the page cache and the library, and checks that both
    // encodings of one content give the same entries.
    for (Timing &t : timings) {
        read_lines(t.path);
        t.checked = read_entries(library.exports(), t.path, true);
        t.apiChecked = read_reg_entries(library.entryExports(), t.path, true);
    }
    for (int round = 0; round < options.rounds; ++round) {
        for (Timing &t : timings) {
            double start = kzqbench::thread_cpu_seconds();
            t.lines = read_lines(t.path);
            t.lineSeconds.push_back(kzqbench::thread_cpu_seconds() - start);
            start = kzqbench::thread_cpu_seconds();
            t.entries = read_entries(library.exports(), t.path);
            t.entrySeconds.push_back(kzqbench::thread_cpu_seconds() - start);
            start = kzqbench::thread_cpu_seconds();
            t.apiEntries = read_reg_entries(library.entryExports(), t.path);
            t.apiSeconds.push_back(kzqbench::thread_cpu_seconds() - start);
        }
    }
    library.unload();
    remove_all(timings);
    for (const Timing &t : timings) {
        if (!t.lines.ok || !t.entries.ok || !t.apiEntries.ok || !t.checked.ok ||
            !t.apiChecked.ok) {
            std::fprintf(stderr, "kzq_bench: a read did not reach the end of %s\n",
                         t.path.c_str());
            return 1;
        }
    }
    if (!same_entries(timings)) {
        return 1;
    }
    print_timings(timings);
    return 0;
}

int measure_memory(const Options &options) {
    for (std::uint64_t mb : options.memoryMb) {
        for (const Form *form : kMemoryForms) {
            std::string path = export_path(options, *form, mb);
            if (!generate(path, *form, mb)) {
                std::remove(path.c_str());
                return 1;
            }
            long lines = kzqbench::peak_kilobytes_of_child("lines", path);
            long entries = kzqbench::peak_kilobytes_of_child("entries", path);
            long api = kzqbench::peak_kilobytes_of_child("api", path);
            std::remove(path.c_str());
            if (lines < 0 || entries < 0 || api < 0) {
                std::fprintf(stderr, "kzq_bench: a reader of the %llu MB %s export failed\n",
                             static_cast<unsigned long long>(mb), form->label);
                return 1;
            }
            std::printf("peak memory, %5llu MB %-20s export: (a) %6.1f MB  (b) %6.1f MB  "
                        "(c) %6.1f MB\n",
                        static_cast<unsigned long long>(mb), form->label,
                        static_cast<double>(lines) / 1024, static_cast<double>(entries) / 1024,
                        static_cast<double>(api) / 1024);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        return run_child(argv[2], argv[3]);
    }
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs("usage: kzq_bench [--size MB] [--rounds N] [--memory MB[,MB...]] [--dir DIR]\n",
                   stderr);
        return 2;
    }
    if (time_readers(options) != 0) {
        return 1;
    }
    std::fflush(stdout);
    return measure_memory(options) == 0 ? 0 : 1;
}
