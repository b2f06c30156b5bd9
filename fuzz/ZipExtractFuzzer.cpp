// Fuzz target: extracts every member (up to 8) that the walk of arbitrary
// bytes finds, whatever its method, into an in-memory file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtractor.h"

namespace {

// The full names of the members, as the extractor wants them.
class NameWalk : public ZipArchive {
public:
    using ZipArchive::ZipArchive;
    std::vector<std::string> names(size_t limit) {
        std::vector<std::string> out;
        if (openRead() != 0) return out;
        DynString name;
        int64_t offset = 0;
        while (out.size() < limit) {
            int64_t dataStart = 0, next = 0;
            if (readLocalHeader(offset, name, dataStart, next) != 0) break;
            out.push_back(name.str());
            if (next < 0) break;
            offset = next;
        }
        return out;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::MemoryFiles files;
    testsupport::ScopedPlatform use(files);
    files.addFile("fuzz.zip", data, size);

    std::vector<std::string> names;
    {
        NameWalk walk("fuzz.zip");
        names = walk.names(8);
    }
    for (const std::string& name : names) {
        ZipExtractor extractor("fuzz.zip");
        int rc = extractor.extractMember(nullptr, name.c_str(), "out.bin");
        if (rc != 0 && rc != 1) __builtin_trap();
        if (rc == 1 && extractor.errorText.ownsNothing()) __builtin_trap();
    }
    return 0;
}
