// Loading and matching large text pairs. Five generated pairs of (by
// default) a million lines each are written to a temporary directory; each
// pair is then loaded and matched by a child process of this program, so
// that its peak memory is its own, and the same pair is given to GNU diff
// when it is installed. Reports the best of three runs: load, match and
// total time, and the peak resident memory.
//
//   bench_matcher [lines]            all pairs
//   bench_matcher run LEFT RIGHT     one load and match (used by the above)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/LineMatcher.h"
#include "engine/PairList.h"
#include "engine/TextContent.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Lines of C-like code: statements with identifiers and numbers (mostly
// unique), closing braces, blank lines and a few common short lines.
class CodeLines {
public:
    explicit CodeLines(unsigned seed) : random_(seed) {}
    // Each call first draws pick, then depth, even for a blank line that uses neither, so a seed
    // fixes the whole sequence. Of 100 lines, about 10 are blank, 8 are braces, 3 return, 2 break
    // and 2 comments; the other 75 are statements.
    std::string next() {
        const unsigned pick = random_() % 100;
        const int depth = static_cast<int>(random_() % 4);
        const std::string indent(static_cast<size_t>(depth) * 4, ' ');
        if (pick < 10) return "";
        if (pick < 18) return indent + "}";
        if (pick < 21) return indent + "return 0;";
        if (pick < 23) return indent + "break;";
        if (pick < 25) return "\t" + indent + "/* " + word() + " */";
        // Here pick is 25 to 99, so the four forms come up almost equally often: pick 27 gives 27
        // % 4 = 3, a for line.
        switch (pick % 4) {
        case 0: return indent + "int " + word() + " = " + word() + "(" + number() + ", " + word() + ");";
        case 1: return indent + "if (" + word() + " > " + number() + ") {";
        case 2: return indent + word() + "->" + word() + " = " + number() + ";";
        default: return indent + "for (" + word() + " = 0; " + word() + " < " + number() + "; ++i) {";
        }
    }

private:
    // Eight stems times 5000 numbers make 40000 names: single names recur all over a large file,
    // while whole lines built from several of them rarely do.
    std::string word() {
        static const char* stems[] = {"count", "index", "buffer", "node", "value", "length", "table", "entry"};
        return std::string(stems[random_() % 8]) + std::to_string(random_() % 5000);
    }
    std::string number() { return std::to_string(random_() % 100000); }
    std::mt19937 random_;
};

using Lines = std::vector<std::string>;

Lines codeFile(size_t n, unsigned seed) {
    CodeLines gen(seed);
    Lines lines;
    lines.reserve(n);
    for (size_t k = 0; k < n; ++k) lines.push_back(gen.next());
    return lines;
}

// About 1% of the lines changed, inserted or deleted, and a few blocks of
// a few hundred lines moved elsewhere.
Lines edited(const Lines& base, unsigned seed) {
    std::mt19937 random(seed);
    // The picks and the new text come from separate generators. With seed 2 from generate, the
    // picks run on seed 2 and the new lines on seed 3, while the base was made with seed 1.
    CodeLines gen(seed + 1);
    Lines out;
    out.reserve(base.size() + base.size() / 50);
    for (const std::string& line : base) {
        // Values 0, 1 and 2 each come up once in 300 lines, together the 1%: a million lines get
        // about 3333 deletions, 3333 insertions and 3333 changes, so the length hardly moves.
        const unsigned pick = random() % 300;
        if (pick == 0) continue;                          // deleted
        if (pick == 1) out.push_back(gen.next());         // inserted before
        out.push_back(pick == 2 ? gen.next() : line);     // changed or kept
    }
    for (int move = 0; move < 20; ++move) {
        const size_t length = 100 + random() % 400;
        // Keeps the whole block inside the list: with 1000 lines and a length of 300, from is at
        // most 699.
        const size_t from = random() % (out.size() - length);
        Lines block(out.begin() + static_cast<long>(from), out.begin() + static_cast<long>(from + length));
        out.erase(out.begin() + static_cast<long>(from), out.begin() + static_cast<long>(from + length));
        // Drawn after the erase, so it is a position in the shortened list. The block had to be
        // copied out before that, because erasing destroys its lines in out.
        const size_t to = random() % out.size();
        out.insert(out.begin() + static_cast<long>(to), block.begin(), block.end());
    }
    return out;
}

// Hard input for a matcher: about one line in 2000 is unique, some 500 in a million, and the rest
// are five distinct texts, with the blank one listed twice and so twice as frequent. The unique
// lines carry their index, so two files share one only where both picked the same k.
Lines bracesAndBlanks(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    static const char* kinds[] = {"{", "}", "", "    }", "        }", ""};
    Lines lines;
    for (size_t k = 0; k < n; ++k) lines.push_back(random() % 2000 == 0 ? "x" + std::to_string(k) : kinds[random() % 6]);
    return lines;
}

// The last block may be short: 2500 lines give blocks of 1000, 1000 and 500. Lines keep their
// order within a block; only the blocks change places.
Lines shuffledBlocks(const Lines& base, unsigned seed) {
    std::vector<Lines> blocks;
    for (size_t k = 0; k < base.size(); k += 1000)
        blocks.emplace_back(base.begin() + static_cast<long>(k),
                            base.begin() + static_cast<long>(std::min(base.size(), k + 1000)));
    std::mt19937 random(seed);
    std::shuffle(blocks.begin(), blocks.end(), random);
    Lines out;
    for (const Lines& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}

bool writeLines(const std::string& path, const Lines& lines) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fwrite("\r\n", 1, 2, f);
    }
    // Closing writes out what is still buffered, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

// One load and match, timed; prints "load match total" in seconds.
int runOnce(const char* left, const char* right) {
    const auto start = Clock::now();
    TextContent a, b;
    if (a.loadFile(left, CompareOptions(0x66, 8), nullptr) != 0 || b.loadFile(right, CompareOptions(0x66, 8), nullptr) != 0) {
        std::fprintf(stderr, "cannot load %s or %s\n", left, right);
        return 1;
    }
    const auto loaded = Clock::now();
    PairList rows;
    if (compareLists(a, b, rows, nullptr, 0) != 0) return 1;
    const auto matched = Clock::now();
    // main reads these four fields back with sscanf, so their order and number must stay in step
    // with the format there.
    std::printf("%.4f %.4f %.4f %d\n", seconds(loaded - start), seconds(matched - loaded),
                seconds(matched - start), rows.pairCount);
    return 0;
}

// ok stays false when any step of spawn fails, so the other fields count only when it is true.
struct Child {
    bool ok = false;
    double wall = 0;
    long peakKiB = 0;
    std::string output;
};

// Runs argv in a child, its output captured; wall time and peak memory.
Child spawn(const std::vector<std::string>& args) {
    Child result;
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFd[1]);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the call; the cast only satisfies
    // the char* signature.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    // A name without a slash, such as diff, is looked up in PATH; the benchmark's own path
    // contains slashes and is used as it is.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFd[1]);
    if (spawned != 0) {
        ::close(pipeFd[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    // The read reports the end only when no write end is open any more, which is why the parent
    // closes its own copy before this loop.
    while ((n = ::read(pipeFd[0], buffer, sizeof buffer)) > 0) {
        // Reading goes on after the kept text is full. If it stopped, a diff with much output
        // would block on the full pipe and never exit. The size is tested before appending, so at
        // most 8191 bytes are kept.
        if (result.output.size() < 4096) result.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFd[0]);
    int status = 0;
    struct rusage usage;
    // wait4 returns the usage of this one child, whereas getrusage for children would give the
    // largest peak of all those waited for so far.
    if (::wait4(pid, &status, 0, &usage) != pid) return result;
    result.wall = seconds(Clock::now() - start);
    result.peakKiB = usage.ru_maxrss;
    // diff answers 1 for files that differ.
    result.ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
    return result;
}

bool haveDiff() { return std::system("diff --version > /dev/null 2>&1") == 0; }

const char* const kPairNames[] = {
    "code-like, ~1% changed, 20 blocks moved", "two unrelated files", "almost every line the same",
    "a file against itself reversed",          "blocks of 1000 lines shuffled",
};
// The names set the number of pairs; lefts and the switch in generate follow the same order and
// must grow with them.
constexpr size_t kPairs = sizeof kPairNames / sizeof kPairNames[0];

std::string fileName(const std::string& dir, const char* side, size_t k) {
    return dir + "/" + side + std::to_string(k) + ".TXT";
}

// Writes the pairs (in a process of its own, so that the measuring parent
// stays small).
int generate(const std::string& dir, size_t n) {
    const Lines code = codeFile(n, 1);
    const Lines reversed(code.rbegin(), code.rend());
    // A null entry means the pair makes its own left side; the others share code without copying
    // it.
    const Lines* lefts[kPairs] = {&code, &code, nullptr, &code, &code};
    for (size_t k = 0; k < kPairs; ++k) {
        Lines left, right;
        switch (k) {
        case 0: right = edited(code, 2); break;
        case 1: right = codeFile(n, 3); break;
        case 2: left = bracesAndBlanks(n, 4); right = bracesAndBlanks(n, 5); break;
        case 3: right = reversed; break;
        default: right = shuffledBlocks(code, 6);
        }
        if (!writeLines(fileName(dir, "L", k), lefts[k] ? *lefts[k] : left) ||
            !writeLines(fileName(dir, "R", k), right))
            return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The program starts itself again with these two forms, so both must be handled before the
    // argument is taken as a line count.
    if (argc == 4 && std::strcmp(argv[1], "run") == 0) return runOnce(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "generate") == 0)
        return generate(argv[2], std::strtoul(argv[3], nullptr, 10));
    const size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;

    char exe[4096];
    // readlink adds no terminating zero, so one byte is held back for it.
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return 1;
    exe[len] = 0;
    // An array, not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char dirTemplate[] = "/tmp/talve-bench-matcher-XXXXXX";
    if (!::mkdtemp(dirTemplate)) return 1;
    const std::string dir = dirTemplate;
    if (!spawn({exe, "generate", dir, std::to_string(n)}).ok) {
        std::fprintf(stderr, "cannot generate the pairs in %s\n", dir.c_str());
        return 1;
    }
    const bool diff = haveDiff();

    std::printf("%zu lines per side, options 0x66, best of 3\n", n);
    std::printf("%-42s %8s %8s %8s %9s %10s %9s %9s\n", "pair", "load s", "match s", "total s", "peak MB",
                "rows", "diff s", "diff MB");
    for (size_t k = 0; k < kPairs; ++k) {
        const std::string left = fileName(dir, "L", k), right = fileName(dir, "R", k);
        // Each column takes its own minimum, so the total need not be the sum of the other two:
        // runs of 0.30 + 0.50 and 0.40 + 0.35 report 0.30, 0.35 and 0.75.
        double bestLoad = 1e9, bestMatch = 1e9, bestTotal = 1e9;
        long peak = 0;
        long rows = 0;
        for (int round = 0; round < 3; ++round) {
            Child c = spawn({exe, "run", left, right});
            double load, match, total;
            // A run that cannot load its files exits with 1, which spawn accepts for the sake of
            // diff; it is caught here because it printed no numbers.
            if (!c.ok || std::sscanf(c.output.c_str(), "%lf %lf %lf %ld", &load, &match, &total, &rows) != 4) {
                std::printf("%s: run failed\n", kPairNames[k]);
                break;
            }
            bestLoad = std::min(bestLoad, load);
            bestMatch = std::min(bestMatch, match);
            bestTotal = std::min(bestTotal, total);
            peak = std::max(peak, c.peakKiB);
        }
        double diffTime = 0;
        long diffPeak = 0;
        if (diff) {
            diffTime = 1e9;
            for (int round = 0; round < 3; ++round) {
                Child c = spawn({"diff", left, right});
                if (!c.ok) break;
                // The wall time includes starting the process, unlike the times that a run child
                // measures inside itself.
                diffTime = std::min(diffTime, c.wall);
                diffPeak = std::max(diffPeak, c.peakKiB);
            }
        }
        std::printf("%-42s %8.3f %8.3f %8.3f %9.1f %10ld", kPairNames[k], bestLoad, bestMatch, bestTotal,
                    peak / 1024.0, rows);
        if (diff) std::printf(" %9.3f %9.1f", diffTime, diffPeak / 1024.0);
        std::printf("\n");
        // Shows each row as soon as its pair is done, even when the output goes to a pipe or a
        // file.
        std::fflush(stdout);
        ::unlink(left.c_str());
        ::unlink(right.c_str());
    }
    ::rmdir(dir.c_str());
    return 0;
}
