// Directory comparison of large directories. Two generated directories of
// (by default) 20,000 and 100,000 files each, differing in a few hundred
// entries (files only on one side, other sizes, other dates), are opened as
// sides and compared; the best and the median of three rounds of
// scan + pairing are reported for the sort keys name and date.
//
// A second part pairs, in memory, two lists that share no name at all, where
// every entry of the secondary list is placed without partner: once with the
// library's arrangement and once with the placement rule walked literally
// (a pass over the placed entries per entry), to show what the blocked
// arrangement saves.
//
//   bench_dir [sizes...]      e.g. bench_dir 20000 100000
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "platform/Platform.h"
#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"
#include "sides/DirectoryMatch.h"

namespace {

constexpr int kRounds = 3;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool writeFile(const std::string& path, size_t size, time_t stamp) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::string bytes(size, 'x');
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    struct utimbuf times = {stamp, stamp};
    return ok && ::utime(path.c_str(), &times) == 0;
}

// Two directories of n files: file k has size k % 997 and a date k minutes
// after a fixed start. The right side lacks every n/100-th file of the left,
// has as many files of its own, and differs in size or date in as many again.
bool generate(const std::string& base, long n, long& differences) {
    const std::string left = base + "/L", right = base + "/R";
    if (::mkdir(base.c_str(), 0755) != 0 || ::mkdir(left.c_str(), 0755) != 0 ||
        ::mkdir(right.c_str(), 0755) != 0)
        return false;
    const time_t start = 946684800;  // 1 January 2000
    const long every = std::max(1L, n / 100);
    differences = 0;
    char name[64];
    for (long k = 0; k < n; ++k) {
        std::snprintf(name, sizeof name, "/F%07ld.DAT", k);
        const size_t size = size_t(k % 997);
        const time_t stamp = start + k * 60;
        if (!writeFile(left + name, size, stamp)) return false;
        if (k % every == 0) {  // only on the left
            ++differences;
            continue;
        }
        if (k % every == 1) {  // another size
            ++differences;
            if (!writeFile(right + name, size + 1, stamp)) return false;
        } else if (k % every == 2) {  // another date
            ++differences;
            if (!writeFile(right + name, size, stamp + 3600)) return false;
        } else if (!writeFile(right + name, size, stamp)) {
            return false;
        }
        if (k % every == 3) {  // only on the right
            ++differences;
            std::snprintf(name, sizeof name, "/G%07ld.DAT", k);
            if (!writeFile(right + name, 10, stamp)) return false;
        }
    }
    return true;
}

void removeTree(const std::string& base) {
    const std::string command = "rm -rf '" + base + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", base.c_str());
}

// One refresh of the two sides: scan both, then pair them.
bool compareOnce(const std::string& base, int sortMode, int32_t& rows, int32_t& differing, double& scan,
                 double& pairing) {
    Settings settings;
    settings.SortMode = sortMode;
    settings.DirOptions = kDirLongNames;
    CompareSide left((base + "/L").c_str()), right((base + "/R").c_str());
    PairList pairs;
    const auto t0 = std::chrono::steady_clock::now();
    if (left.open(settings, nullptr) != 0 || right.open(settings, nullptr) != 0) return false;
    const auto t1 = std::chrono::steady_clock::now();
    auto& l = static_cast<DirectoryContent&>(*left.content);
    auto& r = static_cast<DirectoryContent&>(*right.content);
    if (compareDirectories(l, r, pairs, settings, nullptr) != 0) return false;
    scan = seconds(t1 - t0);
    pairing = seconds(std::chrono::steady_clock::now() - t1);
    rows = pairs.pairCount;
    differing = 0;
    for (int32_t i = 0; i < pairs.pairCount; ++i) differing += (pairs.getPair(i)->flags & kPairDiffers) ? 1 : 0;
    return true;
}

// The placement of entries without partner as the rule reads, for
// comparison: for each such entry a walk over the primary and over the
// placed entries, and an insertion that moves the later ones.
std::vector<DirEntry*> literalPlacement(DirectoryContent& S, DirectoryContent& P) {
    const int mode = P.sortMode;
    std::vector<DirEntry*> placed;
    for (DirEntry* e = S.entries; e; e = e->nextEntry) {
        int32_t k = 0;
        while (k < P.entryCount && compareEntries(*e, *P.order[k], mode) >= 0) ++k;
        const DirEntry* successor = k < P.entryCount ? P.order[k] : nullptr;
        size_t at = 0;
        while (at < placed.size() && !(successor && sameName(*placed[at], successor)) &&
               compareEntries(*e, *placed[at], mode) >= 0)
            ++at;
        placed.insert(placed.begin() + long(at), e);
    }
    return placed;
}

void disjointLists(long n) {
    DirectoryContent P, S;
    char name[64];
    for (long k = 0; k < n; ++k) {
        std::snprintf(name, sizeof name, "P%07ld.DAT", (k * 7919) % n);
        P.appendEntry(std::make_unique<DirEntry>(0, 0, DirEntry::packDate(2000, 1, 1), uint32_t(k), name));
        std::snprintf(name, sizeof name, "S%07ld.DAT", (k * 104729) % n);
        S.appendEntry(std::make_unique<DirEntry>(0, 0, DirEntry::packDate(2000, 1, 1), uint32_t(k), name));
    }
    sortList(P, kSortName);
    auto t0 = std::chrono::steady_clock::now();
    if (arrangeAgainst(S, P, nullptr) != 0) return;
    const double ours = seconds(std::chrono::steady_clock::now() - t0);
    t0 = std::chrono::steady_clock::now();
    const std::vector<DirEntry*> literal = literalPlacement(S, P);
    const double walked = seconds(std::chrono::steady_clock::now() - t0);
    const bool same = std::equal(literal.begin(), literal.end(), S.order.get());
    std::printf("disjoint %7ld entries: arrangement %8.3f s, literal walk %8.3f s, ratio %6.1f, same order: %s\n",
                n, ours, walked, walked / std::max(ours, 1e-9), same ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {20000, 100000};

    char tmp[1024];
    if (!platform::os().temporaryDirectory(tmp, sizeof tmp)) return 1;
    std::string temp = tmp;
    std::replace(temp.begin(), temp.end(), '\\', '/');

    for (long n : sizes) {
        const std::string base = temp + "talve-bench-dir-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        long differences = 0;
        std::printf("generating two directories of %ld files...\n", n);
        std::fflush(stdout);
        if (!generate(base, n, differences)) {
            std::fprintf(stderr, "could not generate %s\n", base.c_str());
            removeTree(base);
            return 1;
        }
        for (int mode : {kSortName, kSortDate}) {
            std::vector<double> totals, scans, pairings;
            int32_t rows = 0, differing = 0;
            for (int round = 0; round < kRounds; ++round) {
                double scan = 0, pairing = 0;
                if (!compareOnce(base, mode, rows, differing, scan, pairing)) {
                    std::fprintf(stderr, "comparison failed\n");
                    removeTree(base);
                    return 1;
                }
                totals.push_back(scan + pairing);
                scans.push_back(scan);
                pairings.push_back(pairing);
            }
            std::printf("%7ld files, %ld differences, sort by %-4s: %7d rows, %5d differing; "
                        "scan + pairing best %.3f s, median %.3f s (median scan %.3f s, pairing %.3f s)\n",
                        n, differences, mode == kSortName ? "name" : "date", rows, differing,
                        *std::min_element(totals.begin(), totals.end()), median(totals), median(scans),
                        median(pairings));
        }
        removeTree(base);
    }
    disjointLists(20000);
    return 0;
}
