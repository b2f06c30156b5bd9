// Lists a tar archive (plain or compressed) the way a side does, REPEATS
// times, and prints the best time and the member count:
//   archive_bench ARCHIVE [REPEATS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "archive/TarArchive.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: archive_bench ARCHIVE [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    double best = 1e30;
    size_t members = 0;
    for (int i = 0; i < repeats; ++i) {
        TarArchive::forgetListings();
        TarArchive archive(argv[1]);
        std::shared_ptr<const TarListing> listing;
        std::string reason;
        const auto start = std::chrono::steady_clock::now();
        if (archive.list(listing, nullptr, reason) != TarArchive::kOk) {
            std::fprintf(stderr, "archive_bench: %s %s\n", argv[1], reason.c_str());
            return 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
        members = listing->entries.size();
    }
    std::printf("%.3f s  %zu members  (best of %d)\n", best, members, repeats);
    return 0;
}
