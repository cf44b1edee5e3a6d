#include "memory_exports.h"

#include "core_exports.h"
#include "fake_code_page.h"
#include "fake_file_api.h"
#include "fake_recycling_memory.h"
#include "reference_check.h"

namespace kzq_fuzz {
namespace {

const char kPath[] = "input.reg";

// The lead bytes of a code page as the library and as the reference take them, made once.
struct CodePageLeads {
    explicit CodePageLeads(int codePage)
        : library(kzq_test::fake_lead_bytes(codePage)),
          reference(kzq_test::fake_lead_set(codePage)) {}
    kzq::LeadBytes library;
    kzq_reference::LeadSet reference;
};

const CodePageLeads &leads_of(int codePage) {
    static const CodePageLeads none(0), japanese(932), chinese(936), traditional(950);
    switch (codePage) {
    case 932:
        return japanese;
    case 936:
        return chinese;
    case 950:
        return traditional;
    default:
        return none;
    }
}

} // namespace

std::string compare_in_memory(const std::string &fileBytes, std::size_t chunk, int codePage) {
    // The heap is kept for the whole run: its blocks are what make it cheap.
    static kzq_test::FakeRecyclingMemory memory;
    kzq_test::FakeFileApi files;
    files.files[kPath] = fileBytes;
    files.chunk = chunk;

    std::string difference;
    {
        const CodePageLeads &leads = leads_of(codePage);
        kzq_test::CoreExports core(files, memory, leads.library);
        difference = kzq_reference::compare_with_reference(core.exports(), kPath, fileBytes, 0,
                                                           leads.reference);
        if (difference.empty() && core.slot().open_streams() != 0) {
            difference = "a stream is still open after the close";
        }
    }
    if (difference.empty() && !files.open.empty()) {
        difference = "the slot's end left a file open";
    }
    if (difference.empty() && memory.outstanding() != 0) {
        difference = "the slot's end left a block unreleased";
    }
    return difference;
}

} // namespace kzq_fuzz
