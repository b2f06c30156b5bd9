// Fuzz target: lists arbitrary bytes as an archive, at the top level and
// inside the first folder it reports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "zip/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::MemoryFiles files;
    testsupport::ScopedPlatform use(files);
    files.addFile("fuzz.zip", data, size);

    std::string folder;
    {
        ZipArchive archive("fuzz.zip");
        if (archive.openRead() != 0) __builtin_trap();
        while (auto entry = archive.readNextEntry("")) {
            if (folder.empty() && (entry->attributes & kAttrDirectory)) folder = std::string(entry->name.str()) + "\\";
        }
        if (archive.walkOffset != -1) __builtin_trap();
    }
    if (!folder.empty()) {
        ZipArchive archive("fuzz.zip");
        if (archive.openRead() != 0) __builtin_trap();
        while (auto entry = archive.readNextEntry(folder.c_str())) {
        }
    }
    return 0;
}
