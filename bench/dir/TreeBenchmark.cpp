// Whole-tree comparison of two large trees against diff -rq. Two generated
// trees of (by default) 100,000 files each in three levels of directories,
// the right one a copy of the left made later (so every date differs, as in
// two clones) with a few hundred changes: edits that keep the size, edits
// that change it, files added and files removed. Each round runs, in the
// same process and on the same warm trees:
//
//   talve, tree:          scan both trees + pairing, dates ignored (sizes only)
//   talve, tree+content:  the same with contents compared
//   diff -rq              (which also reads every pair of equal-sized files)
//
// and the best of three rounds is reported, with the heap each listed entry
// takes (scan + pairing, both sides, divided by the entries listed).
//
//   bench_tree [files] [changes]      e.g. bench_tree 100000 300
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "sides/CompareSide.h"
#include "sides/DirectoryContent.h"

namespace {

constexpr int kRounds = 3;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool writeFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return ok;
}

std::string contentOf(size_t index, size_t size) {
    std::string bytes(size, ' ');
    uint32_t x = uint32_t(index * 2654435761u + 12345);
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char('a' + (x >> 24) % 26);
    }
    return bytes;
}

std::string relativePath(size_t i) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "pkg%02zu/module%02zu/part%02zu/file%06zu.c", i % 50, (i / 50) % 20,
                  (i / 1000) % 10, i);
    return buffer;
}

void makeParents(const std::string& root, const std::string& relative) {
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        ::mkdir((root + "/" + relative.substr(0, slash)).c_str(), 0755);
}

// Removes a tree (the generated ones only hold files and directories).
void removeTree(const std::string& root) {
    const std::string command = "rm -rf '" + root + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root.c_str());
}

struct Trees {
    std::string base, left, right;
    size_t files = 0;
};

bool generate(Trees& t, size_t files, size_t changes) {
    char pattern[] = "/tmp/talve-tree-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    t.base = pattern;
    t.left = t.base + "/L";
    t.right = t.base + "/R";
    t.files = files;
    ::mkdir(t.left.c_str(), 0755);
    ::mkdir(t.right.c_str(), 0755);
    std::mt19937 random(42);
    std::vector<int> kind(files, 0);  // 0 same, 1 same-size edit, 2 size edit, 3 left only, 4 right only
    for (size_t k = 0; k < changes; ++k) kind[random() % files] = 1 + int(k % 4);
    for (size_t i = 0; i < files; ++i) {
        const std::string rel = relativePath(i);
        const size_t size = 200 + (i * 37) % 3800;
        const std::string bytes = contentOf(i, size);
        if (kind[i] != 4) {
            makeParents(t.left, rel);
            if (!writeFile(t.left + "/" + rel, bytes)) return false;
        }
        if (kind[i] == 3) continue;
        std::string other = bytes;
        if (kind[i] == 1) other[size / 2] = other[size / 2] == 'a' ? 'b' : 'a';
        if (kind[i] == 2) other += "tail";
        makeParents(t.right, rel);
        if (!writeFile(t.right + "/" + rel, other)) return false;
    }
    // The right tree is younger by a minute throughout, as a later clone.
    const std::string touch = "find '" + t.right + "' -type f -exec touch -d '+1 minute' {} +";
    return std::system(touch.c_str()) == 0;
}

// The DOS form of a path, as the core takes it.
std::string dosForm(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

struct TalveRun {
    double seconds = 0;
    int32_t rows = 0, differing = 0, entries = 0;
    size_t heap = 0;
};

TalveRun runTalve(const Trees& t, bool content) {
    Settings settings;
    settings.SortMode = kSortName;
    settings.DirOptions = uint16_t(kDirLongNames | kDirWholeTree | (content ? kDirCompareContents : kDirIgnoreDates));
    TalveRun run;
    const size_t before = mallinfo2().uordblks;
    const auto start = std::chrono::steady_clock::now();
    {
        CompareSide left(dosForm(t.left).c_str()), right(dosForm(t.right).c_str());
        PairList rows;
        if (left.open(settings, nullptr) != 0 || right.open(settings, nullptr) != 0 ||
            compareSides(left, right, rows, settings, nullptr) != 0) {
            std::fprintf(stderr, "comparison failed\n");
            std::exit(1);
        }
        run.seconds = seconds(std::chrono::steady_clock::now() - start);
        run.heap = mallinfo2().uordblks - before;
        run.rows = rows.pairCount;
        run.entries = left.lineCount() + right.lineCount();
        for (int32_t i = 0; i < rows.pairCount; ++i)
            if (rows.getPair(i)->flags & kPairDiffers) ++run.differing;
    }
    return run;
}

// diff -rq on the two trees; its output goes to /dev/null. Returns seconds.
double runDiff(const Trees& t, int& lines) {
    const std::string command = "diff -rq '" + t.left + "' '" + t.right + "' | wc -l > " + t.base + "/diff.count";
    const auto start = std::chrono::steady_clock::now();
    (void)std::system(command.c_str());
    const double elapsed = seconds(std::chrono::steady_clock::now() - start);
    FILE* f = std::fopen((t.base + "/diff.count").c_str(), "r");
    lines = 0;
    if (f) {
        if (std::fscanf(f, "%d", &lines) != 1) lines = -1;
        std::fclose(f);
    }
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t files = argc > 1 ? size_t(std::strtoul(argv[1], nullptr, 10)) : 100000;
    const size_t changes = argc > 2 ? size_t(std::strtoul(argv[2], nullptr, 10)) : 300;
    Trees trees;
    std::printf("generating two trees of %zu files with %zu changes...\n", files, changes);
    if (!generate(trees, files, changes)) {
        std::fprintf(stderr, "could not generate the trees\n");
        return 1;
    }
    double bestTree = 1e9, bestContent = 1e9, bestDiff = 1e9;
    TalveRun tree, content;
    int diffLines = 0;
    for (int round = 0; round < kRounds; ++round) {
        const TalveRun a = runTalve(trees, false);
        const TalveRun b = runTalve(trees, true);
        const double d = runDiff(trees, diffLines);
        if (a.seconds < bestTree) tree = a, bestTree = a.seconds;
        if (b.seconds < bestContent) content = b, bestContent = b.seconds;
        bestDiff = std::min(bestDiff, d);
    }
    std::printf("\n| run | best of %d | rows | differing | vs diff -rq |\n|---|---|---|---|---|\n", kRounds);
    std::printf("| talve, whole tree (sizes) | %.3f s | %d | %d | %.2f |\n", bestTree, tree.rows, tree.differing,
                bestTree / bestDiff);
    std::printf("| talve, whole tree + content | %.3f s | %d | %d | %.2f |\n", bestContent, content.rows,
                content.differing, bestContent / bestDiff);
    std::printf("| diff -rq | %.3f s | %d lines | | 1.00 |\n", bestDiff, diffLines);
    std::printf("\nheap per listed entry (scan + pairing, both sides): %.1f bytes (%d entries)\n",
                double(content.heap) / double(std::max(content.entries, 1)), content.entries);
    removeTree(trees.base);
    return 0;
}
