// Fuzz target: arbitrary bytes as an archive whose central directory is
// read. Checks: a directory that loads lies inside the file, every member's
// local header lies before it (or is marked as pointing nowhere), and the
// listing through it ends; extracting the first member ends cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "zip/CentralDirectory.h"
#include "zip/ZipArchive.h"
#include "zip/ZipExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::MemoryFiles files;
    testsupport::ScopedPlatform use(files);
    files.addFile("fuzz.zip", data, size);

    std::string first;
    {
        FileStream f("fuzz.zip");
        if (f.openFile(0) != 0) __builtin_trap();
        CentralDirectory directory;
        const bool loaded = directory.load(f);
        if (directory.load(f) != loaded) __builtin_trap();
        if (loaded) {
            if (directory.start() < 0 || uint64_t(directory.start()) > size || directory.shift() < 0)
                __builtin_trap();
            if (directory.members().size() > CentralDirectory::kMaxMembers) __builtin_trap();
            for (const ZipMember& m : directory.members()) {
                if (m.localOffset < -1) __builtin_trap();
                if (m.localOffset >= 0 && m.localOffset + 30 > directory.start()) __builtin_trap();
                if (m.name.find('/') != std::string::npos) __builtin_trap();
            }
            if (!directory.members().empty()) first = directory.members()[0].name;
        }
    }
    {
        ZipArchive archive("fuzz.zip");
        if (archive.openRead() != 0) __builtin_trap();
        while (auto entry = archive.readNextEntry("")) {
        }
        if (archive.walkOffset != -1) __builtin_trap();
    }
    if (!first.empty()) {
        ZipExtractor extractor("fuzz.zip");
        extractor.setSizeLimit(1 << 20);
        (void)extractor.extractMember(nullptr, first.c_str(), "out.bin");
        if (files.bytesWritten() > (1u << 20)) __builtin_trap();
    }
    return 0;
}
