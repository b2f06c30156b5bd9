// zip_bench ARCHIVE MEMBER [REPEAT] [DESTINATION]
// Extracts one member REPEAT times (default 5) with ZipExtractor to
// DESTINATION (default /dev/null) and prints the best and the median speed
// in megabytes (10^6 bytes) of output per second, and the member's size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "zip/ZipExtractor.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zip_bench ARCHIVE MEMBER [REPEAT] [DESTINATION]\n");
        return 2;
    }
    const char* archive = argv[1];
    const char* member = argv[2];
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const char* destination = argc > 4 ? argv[4] : "/dev/null";

    std::vector<double> seconds;
    uint32_t size = 0;
    for (int i = 0; i < repeat; ++i) {
        auto start = std::chrono::steady_clock::now();
        ZipExtractor extractor(archive);
        if (extractor.extractMember(nullptr, member, destination) != 0) {
            std::fprintf(stderr, "zip_bench: %s\n", extractor.errorText.str());
            return 1;
        }
        size = extractor.header.uncompressedSize;
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double mb = size / 1e6;
    std::printf("talve %s: %.1f MB, best %.1f MB/s, median %.1f MB/s (%d runs)\n", member, mb,
                mb / seconds.front(), mb / seconds[seconds.size() / 2], repeat);
    return 0;
}
