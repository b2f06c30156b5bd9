// Fuzz target: reads arbitrary bytes as a saved directory listing. The first
// byte chooses the section: bit 0 set, the line after it names the wanted
// folder; clear, the first section will do. Every entry read must carry a
// short upper-case name, a valid time of day and a valid date.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sides/ListingReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool withFolder = data[0] & 1;
    ++data;
    --size;
    std::string folder;
    if (withFolder) {
        size_t n = 0;
        while (n < size && data[n] != '\n' && data[n] != 0) ++n;
        folder.assign(reinterpret_cast<const char*>(data), n);
        n = n < size ? n + 1 : n;
        data += n;
        size -= n;
    }

    fuzzsupport::MemoryFiles files;
    testsupport::ScopedPlatform use(files);
    files.addFile("fuzz.dir", data, size);

    ListingReader reader("fuzz.dir", withFolder ? folder.c_str() : nullptr);
    if (reader.openRead() != 0) __builtin_trap();
    while (std::unique_ptr<DirEntry> entry = reader.nextListedEntry()) {
        const char* name = entry->name.str();
        for (const char* p = name; *p; ++p)
            if (*p >= 'a' && *p <= 'z') __builtin_trap();
        const unsigned hour = entry->time >> 24, minute = (entry->time >> 16) & 0xFF;
        if (hour > 23 || minute > 59) __builtin_trap();
        const unsigned day = entry->date & 0xFF, month = (entry->date >> 8) & 0xFF;
        if (day < 1 || day > 31 || month < 1 || month > 12) __builtin_trap();
    }
    return 0;
}
