// Fuzz target: two sides opened from the halves of the input as the program
// opens what a user names: either half may read like a pipe (no size, no
// seek: it is copied to a temporary file first) and may be named as a
// program file (its version resource read by our reader, as on every
// system), then the two are compared. Byte 0: bit 0 left reads like a pipe,
// bit 1 the right, bit 2 left named .EXE, bit 3 the right. A pipe's lines
// must be those of the same bytes as a plain file; a binary comparison is
// one row, identical exactly when the bytes are; a listing without version
// information is one line with the file's size; rows hold every line of
// each side once, in order; no temporary file outlives the sides.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/PairList.h"
#include "engine/Settings.h"
#include "fuzz/FuzzSupport.h"
#include "sides/BinaryContent.h"
#include "sides/CompareSide.h"
#include "sides/VersionInfoContent.h"

namespace {

void checkRows(PairList& rows, int32_t leftCount, int32_t rightCount) {
    int32_t nextLeft = 0, nextRight = 0;
    for (int32_t i = 0; i < rows.pairCount; ++i) {
        const AlignedPair* p = rows.getPair(i);
        if (!p) __builtin_trap();
        if (p->left != kNoLine && p->left != nextLeft++) __builtin_trap();
        if (p->right != kNoLine && p->right != nextRight++) __builtin_trap();
    }
    if (nextLeft != leftCount || nextRight != rightCount) __builtin_trap();
}

std::string textOf(CompareSide& side, int32_t i) {
    DynStringPtr line = side.lineText(i);
    return line ? line->str() : std::string("<none>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const uint8_t* rest = data + 1;
    const size_t half = (size - 1) / 2;
    const std::string left(reinterpret_cast<const char*>(rest), half);
    const std::string right(reinterpret_cast<const char*>(rest + half), size - 1 - half);
    const std::string leftName = (mode & 4) ? "L.EXE" : "L.TXT";
    const std::string rightName = (mode & 8) ? "R.EXE" : "R.TXT";

    fuzzsupport::MemoryFiles files;
    files.keepWrites();
    files.addFile(leftName, reinterpret_cast<const uint8_t*>(left.data()), left.size());
    files.addFile(rightName, reinterpret_cast<const uint8_t*>(right.data()), right.size());
    files.addFile("PLAIN.TXT", reinterpret_cast<const uint8_t*>(left.data()), left.size());
    if (mode & 1) files.markSpecial(leftName);
    if (mode & 2) files.markSpecial(rightName);
    testsupport::ScopedPlatform use(files);
    Settings settings;
    {
        CompareSide a(leftName.c_str()), b(rightName.c_str()), plain("PLAIN.TXT");
        if (a.open(settings, nullptr) != CompareSide::kOk || b.open(settings, nullptr) != CompareSide::kOk)
            __builtin_trap();  // neither reading a pipe nor the listing can fail on these bytes
        if (((mode & 1) != 0) != (a.isTemporary != 0)) __builtin_trap();
        if (a.shownName() != leftName) __builtin_trap();
        if (!(mode & 4)) {
            // The copy of a pipe reads as the same bytes in a plain file do.
            if (plain.open(settings, nullptr) != CompareSide::kOk) __builtin_trap();
            if (plain.lineCount() != a.lineCount()) __builtin_trap();
            for (int32_t i = 0; i < a.lineCount() && i < 64; ++i)
                if (textOf(plain, i) != textOf(a, i)) __builtin_trap();
        } else if (auto* listing = dynamic_cast<VersionInfoContent*>(a.content.get())) {
            if (listing->lineCount() < 1) __builtin_trap();
            const std::string first = textOf(a, 0);
            if (first.rfind("NO VERSION INFORMATION ", 0) == 0 &&
                first.rfind("NO VERSION INFORMATION " + std::to_string(left.size()) + " bytes", 0) != 0)
                __builtin_trap();
        } else {
            __builtin_trap();
        }
        PairList rows;
        if (compareSides(a, b, rows, settings, nullptr) != 0) __builtin_trap();
        if (dynamic_cast<BinaryContent*>(a.content.get())) {
            if (rows.pairCount != 1) __builtin_trap();
            const bool identical = textOf(a, 0) == "Binary files are identical";
            if (identical != (left == right) || textOf(a, 0) != textOf(b, 0)) __builtin_trap();
            if (((rows.getPair(0)->flags & kPairDiffers) == 0) != identical) __builtin_trap();
        } else {
            checkRows(rows, a.lineCount(), b.lineCount());
        }
    }
    if (files.filesUnder("T:\\") != 0) __builtin_trap();
    return 0;
}
