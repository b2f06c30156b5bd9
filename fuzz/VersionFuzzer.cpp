// Fuzz target: reads arbitrary bytes as a program file's version resource
// (PE or NE), and also takes them as a version block as they are; each
// block is looked up the way the listing and the properties do and printed
// as the version listing. A value found must lie inside its block, its
// stored length included.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/VersionResource.h"
#include "sides/VersionInfoContent.h"

namespace {

void lookUp(const std::vector<uint8_t>& block) {
    static const char* const kPaths[] = {
        "\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\ProductName",
        "\\StringFileInfo\\040904E4\\FileVersion", "\\StringFileInfo", "\\\\", "", "\\StringFileInfo\\\\x",
    };
    const uint8_t* begin = block.data();
    const uint8_t* end = begin + block.size();
    for (const char* path : kPaths) {
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        if (platform::queryVersionValue(begin, block.size(), path, &value, &length)) {
            if (!value || value < begin || value > end || length > size_t(end - value)) __builtin_trap();
        }
    }
    const long fixed = platform::fixedInfoOffset(begin, block.size());
    if (fixed >= 0 && static_cast<size_t>(fixed) + 52 > block.size()) __builtin_trap();
    VersionInfoContent content;
    content.printListing(block);
    for (int32_t i = 0; i < content.entryCount; ++i)
        if (!content.lineText(i)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::MemoryByteSource file(data, size);
    std::vector<uint8_t> block;
    if (platform::readVersionBlock(file, block)) lookUp(block);
    else if (!block.empty()) __builtin_trap();
    lookUp(std::vector<uint8_t>(data, data + size));
    return 0;
}
