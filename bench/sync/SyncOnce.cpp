// Makes RIGHT like LEFT once, as Make Right Like Left does: the plan (from a
// whole-tree comparison by contents with --document, else from the two
// folders directly), then the operations. Prints "syncing" (flushed) once the
// plan is made, so that a script can kill the process in the middle, and the
// times on standard error.
//
//   sync_once [--document] LEFT RIGHT
//
// Exit status: 0 done, 1 the sync failed, 2 bad arguments or no plan.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/CompareDocument.h"
#include "document/FolderOperations.h"
#include "document/FolderPlan.h"
#include "engine/Settings.h"

namespace {

// A POSIX path in the core's DOS form, ending in a backslash.
std::string folderText(const char* path) {
    std::string text(path);
    for (char& c : text)
        if (c == '/') c = '\\';
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool viaDocument = argc == 4 && std::strcmp(argv[1], "--document") == 0;
    if (argc != 3 && !viaDocument) {
        std::fprintf(stderr, "usage: sync_once [--document] LEFT RIGHT\n");
        return 2;
    }
    const std::string left = folderText(argv[argc - 2]);
    const std::string right = folderText(argv[argc - 1]);
    const auto start = std::chrono::steady_clock::now();
    FolderPlan plan;
    int result;
    Settings record;
    setSettings(&record);
    CompareDocument document;
    if (viaDocument) {
        record.DirOptions = kDirLongNames | kDirWholeTree | kDirCompareContents;
        document.left.path.parse(left.c_str());
        document.right.path.parse(right.c_str());
        if (document.reloadAndCompare(nullptr) != 0) {
            std::fprintf(stderr, "sync_once: cannot compare the folders\n");
            return 2;
        }
        std::fprintf(stderr, "compared in %.3f s: %ld rows\n", since(start), static_cast<long>(document.pairs.pairCount));
        result = plan.build(document, 2, false, nullptr);
    } else {
        result = plan.buildForFolders(left, right, nullptr);
    }
    if (result != FolderPlan::kPlanned) {
        std::fprintf(stderr, "sync_once: %s\n", plan.errorText.c_str());
        return 2;
    }
    std::fprintf(stderr, "planned in %.3f s: %d copied, %d replaced, %d deleted\n", since(start),
                 plan.count(FolderAction::kCopy), plan.count(FolderAction::kReplace), plan.count(FolderAction::kDelete));
    std::printf("syncing\n");
    std::fflush(stdout);
    const auto run = std::chrono::steady_clock::now();
    FolderOperations operations(left, right);
    result = operations.run(plan, nullptr);
    std::fprintf(stderr, "synchronised in %.3f s (%ld actions)\n", since(run), static_cast<long>(operations.doneCount()));
    if (result != FolderOperations::kDone) {
        std::fprintf(stderr, "sync_once: %s\n", operations.errorText().c_str());
        return 1;
    }
    return 0;
}
