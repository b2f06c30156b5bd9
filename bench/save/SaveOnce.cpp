// Saves one file once, as the window's Save Modifications does: loads it,
// replaces every 4096th line, writes the merged file and makes it the
// source with a backup. Prints "saving" (flushed) once the file is loaded,
// so that a script can kill the process at chosen moments of the save.
//
//   save_once PATH
//
// Exit status: 0 saved, 1 the save failed, 2 the file could not be loaded.
#include <cstdio>
#include <memory>

#include "engine/PairList.h"
#include "engine/SaveSession.h"
#include "engine/TextContent.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_once PATH\n");
        return 2;
    }
    TextContent content;
    if (content.loadFile(argv[1], CompareOptions(0u, 8), nullptr) != FileLineList::kLoaded) return 2;
    PairList rows;
    for (int32_t i = 0; i < content.lineCount(); ++i) {
        if (rows.appendPair(i, kNoLine) != 0) return 2;
        if (i % 4096 == 4095) {
            AlignedPair* pair = rows.getPair(i);
            pair->left = content.addInsertedLine("    edited = true;");
            pair->flags = kPairDiffers | kPairLeftEdited;
        }
    }
    std::printf("saving\n");
    std::fflush(stdout);
    std::unique_ptr<LineList> merged = content.writeMerged(rows.firstBlock.get(), kPairLeftEdited);
    if (!merged) return 1;
    SaveSession session;
    session.keep(content);
    return content.replaceSource(*merged, session) == 0 ? 0 : 1;
}
