// The comparison text of two unrelated generated files of (by default) one
// million lines each, two million differing rows: the buffered text against
// the streamed one, both written to /dev/null as the console program would.
//
//   bench_row_text [lines] [directory]
//
// Each form and width runs in its own child process, so that the peak
// resident memory it reports (VmHWM) is its own; the text's share is the
// peak minus the resident size after loading. Times are the best and the
// median of three rounds.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/CompareDocument.h"
#include "engine/Settings.h"
#include "engine/TextContent.h"

namespace {

constexpr int kRounds = 3;

bool generate(const std::string& path, long lines, int seed) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    for (long i = 0; i < lines; ++i) {
        const long k = (i * 7919 + seed) % 100003;
        if (i % 5 == 0)
            std::fprintf(out, "\tif (state_%ld > limit)\treturn %ld;\r\n", k % 613, k);
        else
            std::fprintf(out, "    value_%d_%ld = lookup(table_%ld, %ld) + offset;\r\n", seed, k % 977, k % 131, k);
    }
    return std::fclose(out) == 0;
}

// A field of /proc/self/status in KiB, or -1.
long statusKiB(const char* field) {
    std::FILE* in = std::fopen("/proc/self/status", "r");
    if (!in) return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, in))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
    std::fclose(in);
    return value;
}

bool writeAll(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, bytes, n);
        if (k <= 0) return false;
        bytes += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Runs in the child: loads the pair, times the text, prints one line.
int measure(const std::string& left, const std::string& right, long lines, bool streamed, int32_t width) {
    Settings record;
    setSettings(&record);
    CompareDocument document;
    auto leftContent = std::make_unique<TextContent>();
    auto rightContent = std::make_unique<TextContent>();
    if (leftContent->loadFile(left.c_str(), record, nullptr) != FileLineList::kLoaded ||
        rightContent->loadFile(right.c_str(), record, nullptr) != FileLineList::kLoaded)
        return 2;
    document.left.content = std::move(leftContent);
    document.right.content = std::move(rightContent);
    document.left.displayName.assign(left.c_str());
    document.right.displayName.assign(right.c_str());
    // Unrelated files: every left line alone, then every right line alone.
    document.pairs.rowKind = 1;
    for (int32_t i = 0; i < lines; ++i)
        if (document.pairs.appendPair(i, kNoLine) != 0) return 2;
    for (int32_t i = 0; i < lines; ++i)
        if (document.pairs.appendPair(kNoLine, i) != 0) return 2;
    const int sink = ::open("/dev/null", O_WRONLY);
    if (sink < 0) return 2;

    const long loadedKiB = statusKiB("VmRSS");
    std::vector<double> times;
    size_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        if (streamed) {
            const int status = document.textOfRows(width, [&](const char* p, size_t n) {
                bytes += n;
                return writeAll(sink, p, n);
            });
            if (status != 0) return 2;
        } else {
            const DynStringPtr text = document.textOfRows(width);
            if (!text) return 2;
            bytes = static_cast<size_t>(text->length());
            if (!writeAll(sink, text->str(), bytes)) return 2;
        }
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const long peakKiB = statusKiB("VmHWM");
    const double goalMiB = (16.0 * 2 * static_cast<double>(lines)) / (1024 * 1024) + 4;
    std::printf("%-9s width %-4d %8.3f s best %8.3f s median %8.1f MB text   peak %7.1f MiB  "
                "(loaded %6.1f MiB, text +%6.1f MiB; the console goal is %.1f MiB)\n",
                streamed ? "streamed" : "buffered", width, times.front(), times[times.size() / 2],
                static_cast<double>(bytes) / 1e6, peakKiB / 1024.0, loadedKiB / 1024.0,
                (peakKiB - loadedKiB) / 1024.0, goalMiB);
    ::close(sink);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string directory = argc > 2 ? argv[2] : "/tmp";
    if (lines <= 0 || lines > 0x3FFFFFFF) {
        std::fprintf(stderr, "usage: bench_row_text [lines] [directory]\n");
        return 2;
    }
    const std::string left = directory + "/talve-rowtext-L.txt";
    const std::string right = directory + "/talve-rowtext-R.txt";
    if (!generate(left, lines, 1) || !generate(right, lines, 2)) {
        std::fprintf(stderr, "cannot write the files in %s\n", directory.c_str());
        return 2;
    }
    std::printf("two unrelated files of %ld lines, %ld rows\n", lines, 2 * lines);
    std::fflush(stdout);
    int failures = 0;
    const int32_t widths[] = {0, 80};
    for (int32_t width : widths) {
        for (bool streamed : {false, true}) {
            const pid_t child = ::fork();
            if (child == 0) {
                const int status = measure(left, right, lines, streamed, width);
                std::fflush(stdout);
                _exit(status);
            }
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "the %s run failed\n", streamed ? "streamed" : "buffered");
                ++failures;
            }
        }
    }
    std::remove(left.c_str());
    std::remove(right.c_str());
    return failures ? 1 : 0;
}
