// zip_bench ARCHIVE MEMBER [REPEAT] [DESTINATION]
// zip_bench --list ARCHIVE [REPEAT]
// Extracts one member REPEAT times (default 5) with ZipExtractor to
// DESTINATION (default /dev/null) and prints the best and the median speed
// in megabytes (10^6 bytes) of output per second, and the member's size.
// With --list, lists every member at the top level and in the first folder
// with ZipArchive REPEAT times and prints the best and median time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zip/ZipArchive.h"
#include "zip/ZipExtractor.h"

namespace {

int listArchive(const char* archive, int repeat) {
    std::vector<double> seconds;
    size_t members = 0, entries = 0;
    for (int i = 0; i < repeat; ++i) {
        auto start = std::chrono::steady_clock::now();
        ZipArchive listing(archive);
        if (listing.openRead() != 0) {
            std::fprintf(stderr, "zip_bench: cannot open %s\n", archive);
            return 1;
        }
        entries = 0;
        while (auto e = listing.readNextEntry("")) ++entries;
        members = listing.centralDirectory().members().size();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("talve list: %zu members (%zu top-level entries), best %.1f ms, median %.1f ms (%d runs)\n", members,
                entries, seconds.front() * 1e3, seconds[seconds.size() / 2] * 1e3, repeat);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--list") == 0)
        return listArchive(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
    if (argc < 3) {
        std::fprintf(stderr, "usage: zip_bench ARCHIVE MEMBER [REPEAT] [DESTINATION]\n"
                             "       zip_bench --list ARCHIVE [REPEAT]\n");
        return 2;
    }
    const char* archive = argv[1];
    const char* member = argv[2];
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const char* destination = argc > 4 ? argv[4] : "/dev/null";

    std::vector<double> seconds;
    uint64_t size = 0;
    for (int i = 0; i < repeat; ++i) {
        auto start = std::chrono::steady_clock::now();
        ZipExtractor extractor(archive);
        extractor.setSizeLimit(UINT64_MAX);
        if (extractor.extractMember(nullptr, member, destination) != 0) {
            std::fprintf(stderr, "zip_bench: %s\n", extractor.errorText.str());
            return 1;
        }
        const ZipMember* m = extractor.centralDirectory().find(member);
        size = m ? m->uncompressedSize : extractor.header.uncompressedSize;
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double mb = static_cast<double>(size) / 1e6;
    std::printf("talve %s: %.1f MB, best %.1f MB/s, median %.1f MB/s (%d runs)\n", member, mb,
                mb / seconds.front(), mb / seconds[seconds.size() / 2], repeat);
    return 0;
}
