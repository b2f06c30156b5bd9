// Saving a side of a comparison costs about one read and one write of the
// file when it has few edits: unchanged stretches are copied as byte ranges.
// This program saves a generated file of (by default) one million lines with
// ten edited lines and compares the time with `cp` of the same file.
//
//   bench_save [lines] [directory]
//
// Each round copies the generated file into place (not timed), loads it,
// applies the edits to the rows, then times writeMerged + replaceSource; the
// best and the median of five rounds are reported, beside the same for cp.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/MergedFile.h"
#include "engine/PairList.h"
#include "engine/TextContent.h"
#include "platform/Platform.h"

extern char** environ;

namespace {

constexpr int kRounds = 5;
constexpr int kEdits = 10;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs /bin/cp without a shell; true on success.
bool copyWithCp(const std::string& from, const std::string& to) {
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    pid_t child;
    if (posix_spawn(&child, "/bin/cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool generate(const std::string& path, long lines) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    for (long i = 0; i < lines; ++i)
        std::fprintf(out, "    result = combine(value_%ld, table[%ld] + offset);  // step %ld\r\n", i % 977,
                     i % 131, i);
    return std::fclose(out) == 0;
}

long fileSize(const std::string& path) {
    platform::FileStatus status;
    return platform::os().fileStatus(path.c_str(), status) ? static_cast<long>(status.size) : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string dir;
    if (argc > 2) {
        dir = argv[2];
        if (dir.back() != '/') dir += '/';
    } else {
        char temp[1024];
        if (!platform::os().temporaryDirectory(temp, sizeof temp)) return 2;
        dir = temp;
        for (char& c : dir)
            if (c == '\\') c = '/';
    }
    const std::string master = dir + "talve-bench-save.master";
    const std::string source = dir + "TALVEBEN.TXT";
    const std::string copy = dir + "talve-bench-save.copy";
    if (!generate(master, lines)) {
        std::fprintf(stderr, "cannot write %s\n", master.c_str());
        return 2;
    }
    const long size = fileSize(master);

    std::vector<double> saveTimes;
    std::vector<double> cpTimes;
    std::vector<double> loadTimes;
    for (int round = 0; round < kRounds; ++round) {
        if (!copyWithCp(master, source)) return 2;
        const auto cpStart = std::chrono::steady_clock::now();
        if (!copyWithCp(master, copy)) return 2;
        cpTimes.push_back(seconds(std::chrono::steady_clock::now() - cpStart));

        const auto loadStart = std::chrono::steady_clock::now();
        TextContent content;
        if (content.loadFile(source.c_str(), CompareOptions(0u, 8), nullptr) != FileLineList::kLoaded) return 2;
        loadTimes.push_back(seconds(std::chrono::steady_clock::now() - loadStart));
        PairList rows;
        for (int32_t i = 0; i < content.lineCount(); ++i)
            if (rows.appendPair(i, kNoLine) != 0) return 2;
        for (int e = 0; e < kEdits; ++e) {
            AlignedPair* pair = rows.getPair(static_cast<int32_t>((e * 2 + 1) * (content.lineCount() / (2 * kEdits))));
            pair->left = content.addInsertedLine("    edited = true;");
            pair->flags = kPairDiffers | kPairLeftEdited;
        }

        const auto saveStart = std::chrono::steady_clock::now();
        std::unique_ptr<LineList> merged = content.writeMerged(rows.firstBlock.get(), kPairLeftEdited);
        if (!merged || content.replaceSource(*merged) != 0) {
            std::fprintf(stderr, "saving failed\n");
            return 1;
        }
        saveTimes.push_back(seconds(std::chrono::steady_clock::now() - saveStart));
        merged.reset();
        platform::os().removeFile((dir + "TALVEBEN.BAK").c_str());
    }
    const long saved = fileSize(source);
    for (const std::string& path : {master, source, copy}) platform::os().removeFile(path.c_str());

    std::printf("file: %ld lines, %ld bytes; %d lines edited; saved %ld bytes\n", lines, size, kEdits, saved);
    std::printf("load (not part of saving): best %.3f s, median %.3f s\n",
                *std::min_element(loadTimes.begin(), loadTimes.end()), median(loadTimes));
    std::printf("save: best %.3f s, median %.3f s\n", *std::min_element(saveTimes.begin(), saveTimes.end()),
                median(saveTimes));
    std::printf("cp:   best %.3f s, median %.3f s\n", *std::min_element(cpTimes.begin(), cpTimes.end()),
                median(cpTimes));
    std::printf("save / cp (medians): %.2f\n", median(saveTimes) / median(cpTimes));
    return 0;
}
